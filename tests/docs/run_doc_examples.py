#!/usr/bin/env python3
"""Runs every script example of a Markdown page and checks the screen it shows.

An example is a fenced block marked "vano" (the script) followed, before the
next such block, by a fenced block marked "screen" (the screen the script
leaves when it ends, trailing blanks and empty rows dropped). An HTML
comment that starts with "<!-- case" just before the script holds further
sections in the case format of vano-test (tools/vano_test.py: keys, files, the
exit code, more expectations). Every example must come out of vano-check
clean, unless its comment lists what vano-check reports ("=== expect check"):

    <!-- case
    === env
    VANO_KEYS=Anna<Enter>
    -->
    ```vano
    /GETS NAME NAME "Your name?"
    ```
    ```screen
    Your name? Anna
    ```

Every example runs with drive C: mapped to its own empty directory, so paths
on its screen read C:\\..., and with the clock at 1994-12-25 10:00:00.
A "vano" block without a "screen" block is an error: every example on the
page is checked.
"""
import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile


def parse_examples(path):
    """A list of dicts: line (of the script block), script, screen, extra,
    end (the line that closes the screen block)."""
    examples = []
    pending_case = None
    current = None
    block = None   # (kind, lines) while inside a fence
    comment = None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines, 1):
        if comment is not None:
            if line.strip() == "-->":
                pending_case = comment
                comment = None
            else:
                comment.append(line)
            continue
        if block is not None:
            if line.startswith("```"):
                kind, body, start = block
                block = None
                if kind == "vano":
                    current = {"line": start, "script": body, "screen": None,
                               "extra": pending_case or []}
                    pending_case = None
                    examples.append(current)
                elif kind == "screen":
                    if current is None or current["screen"] is not None:
                        raise SystemExit("%s:%d: a screen block without its script" % (path, start))
                    current["screen"] = body
                    current["end"] = number
            else:
                block[1].append(line)
            continue
        if line.startswith("<!-- case"):
            comment = []
        elif line.startswith("```"):
            info = line[3:].strip()
            block = (info, [], number)
    return examples


def case_text(example):
    out = ["=== script TEST.SCR"] + example["script"]
    out += ["=== env", "VANO_DRIVES=C={tmp}"]
    out += example["extra"]
    out += ["=== expect screen"] + example["screen"]
    # The reference's scripts are clean for vano-check, unless the example
    # shows a mistake on purpose and lists what the checker reports.
    if "=== expect check" not in example["extra"]:
        out += ["=== expect check"]
    return "\n".join(out) + "\n"


def run_one(args, path, example, tmpdir):
    case = os.path.join(tmpdir, "line%d.case" % example["line"])
    with open(case, "w", encoding="utf-8") as f:
        f.write(case_text(example))
    cmd = [sys.executable, args.runner, "--vano", args.vano]
    if args.scramble:
        cmd += ["--scramble", args.scramble]
    if args.check:
        cmd += ["--check", args.check]
    r = subprocess.run(cmd + [case], capture_output=True, text=True)
    return example, r.returncode, r.stdout + r.stderr


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    ap.add_argument("--scramble")
    ap.add_argument("--check", help="vano-check, run over every example")
    ap.add_argument("--runner", required=True, help="the script-case runner")
    ap.add_argument("pages", nargs="+")
    args = ap.parse_args()

    failed = 0
    total = 0
    with tempfile.TemporaryDirectory(prefix="vano-doc-") as tmpdir:
        for path in args.pages:
            examples = parse_examples(path)
            if not examples:
                print("%s: no examples found" % path)
                failed += 1
                continue
            for e in examples:
                if e["screen"] is None:
                    print("FAIL %s:%d: an example without its screen block" % (path, e["line"]))
                    failed += 1
            runnable = [e for e in examples if e["screen"] is not None]
            total += len(examples)
            with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
                results = pool.map(lambda e: run_one(args, path, e, tmpdir), runnable)
                for e, rc, out in results:
                    if rc != 0:
                        failed += 1
                        print("FAIL %s:%d" % (path, e["line"]))
                        print(out)
    print("%d passed, %d failed" % (total - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
