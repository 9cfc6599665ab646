#!/usr/bin/env python3
"""Runs one script test case: the real interpreter on the headless screen.

A case file is a list of sections, each starting with a line "=== KIND ...":

  === script NAME [crlf] [noeol] [bytes]   a script file (default NAME: TEST.SCR)
  === file NAME [crlf] [noeol] [bytes] [size=N] [mode=OCTAL] [mtime=YYYY-MM-DDTHH:MM:SS]
                                           any other file to create first, with
                                           that size (a sparse tail or cut),
                                           permission mode and local
                                           modification time if given
  === dir NAME [mtime=YYYY-MM-DDTHH:MM:SS] a directory to create first, with
                                           that local modification time if given
                                           (times are set once everything exists)
  === link NAME TARGET                     a symbolic link to create first
  === example NAME [AS]                    a copy of examples/NAME (named AS)
  === scramble IN OUT                      vano-scramble IN OUT before the run
  === program NAME                         the program's name (default "test")
  === cwd DIR                              the directory to run in (default: the case's)
  === args                                 command-line words (shell quoting)
  === env                                  NAME=VALUE lines for the run
  === expect exit                          the exit code (default 0)
  === expect screen [KIND [N]]             rows of snapshot KIND (end, exit, snap;
                                           default end), trailing blanks and
                                           trailing empty rows dropped
  === expect attrs [KIND [N]] ROW COL      hex attribute bytes from ROW, COL
  === expect cursor [KIND [N]]             COL,ROW of the snapshot
  === expect bells [KIND [N]]              the snapshot's bell count
  === expect stdout                        standard output, exactly
  === expect stderr                        a text standard error must contain
  === expect file NAME [crlf] [noeol] [bytes]  a file's content after the run
  === expect nofile NAME                   a file that must not exist
  === expect snaps                         the number of "snap" snapshots

Lines before the first section are comments. In every section "{tmp}" stands
for the case's host directory and "{dostmp}" for its DOS form. "bytes" reads
\\xHH escapes in the content (for code page 437 bytes); without it the
content is written as UTF-8, which the interpreter reads as such.
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

DEFAULT_CLOCK = "1994-12-25 10:00:00"


def parse_case(path):
    sections = []
    current = None
    with open(path, encoding="utf-8") as f:
        for raw in f.read().split("\n"):
            if raw.startswith("=== "):
                current = {"head": raw[4:].split(), "lines": []}
                sections.append(current)
            elif current is not None:
                current["lines"].append(raw)
    for s in sections:
        # Trailing empty lines of a section are layout, not content.
        while s["lines"] and s["lines"][-1] == "":
            s["lines"].pop()
    return sections


def content_bytes(lines, opts, subst):
    eol = "\r\n" if "crlf" in opts else "\n"
    text = eol.join(subst(l) for l in lines)
    if lines and "noeol" not in opts:
        text += eol
    if "bytes" in opts:
        return re.sub(r"\\x([0-9a-fA-F]{2})", lambda m: chr(int(m.group(1), 16)), text).encode("latin-1")
    return text.encode("utf-8")


def read_dump(path):
    """Snapshots of the dump file: a list of dicts kind, cursor, bells, rows, attrs."""
    snaps = []
    if not os.path.exists(path):
        return snaps
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = re.match(r"=== screen (\w+) cursor=(\d+),(\d+) bells=(\d+)$", lines[i])
        if not m:
            i += 1
            continue
        rows = lines[i + 1:i + 26]
        assert lines[i + 26] == "=== attributes", "malformed dump"
        attrs = lines[i + 27:i + 52]
        snaps.append({"kind": m.group(1), "cursor": (int(m.group(2)), int(m.group(3))),
                      "bells": int(m.group(4)), "rows": rows, "attrs": attrs})
        i += 52
    return snaps


def pick(snaps, words):
    kind = words[0] if words and not words[0].isdigit() else "end"
    rest = words[1:] if words and not words[0].isdigit() else words
    n = int(rest[0]) if rest else 1
    found = [s for s in snaps if s["kind"] == kind]
    if len(found) < n:
        return None, "%s snapshot %d not in the dump (%d found)" % (kind, n, len(found))
    return found[n - 1], None


def trimmed(rows):
    out = [r.rstrip(" ") for r in rows]
    while out and out[-1] == "":
        out.pop()
    return out


def mtime_of(opts):
    for o in opts:
        if o.startswith("mtime="):
            return time.mktime(time.strptime(o[6:], "%Y-%m-%dT%H:%M:%S"))
    return None


def dos_form(path):
    return "C:" + path.upper().replace("/", "\\")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    ap.add_argument("--scramble")
    ap.add_argument("case")
    a = ap.parse_args()

    sections = parse_case(a.case)
    tmp = tempfile.mkdtemp(prefix="vano-case-")
    tmp = os.path.realpath(tmp)
    subst = lambda s: s.replace("{tmp}", tmp).replace("{dostmp}", dos_form(tmp))
    failures = []
    try:
        program = "test"
        cwd = tmp
        args = []
        env = dict(os.environ)
        for k in list(env):
            if k.startswith("VANO_"):
                del env[k]
        env["VANO_TERM"] = "headless"
        env["VANO_CLOCK"] = DEFAULT_CLOCK
        dump = os.path.join(tmp, ".dump")
        env["VANO_SCREEN_DUMP"] = dump
        stamps = []
        for s in sections:
            head = s["head"]
            kind = head[0]
            if kind in ("script", "file"):
                name = head[1] if len(head) > 1 and head[1] not in ("crlf", "noeol", "bytes") else "TEST.SCR"
                p = os.path.join(tmp, subst(name))
                os.makedirs(os.path.dirname(p), exist_ok=True)
                with open(p, "wb") as f:
                    f.write(content_bytes(s["lines"], head[1:], subst))
                for opt in head[1:]:
                    if opt.startswith("size="):
                        os.truncate(p, int(opt[5:]))
                    if opt.startswith("mode="):
                        os.chmod(p, int(opt[5:], 8))
                stamps.append((p, mtime_of(head[1:])))
            elif kind == "dir":
                p = os.path.join(tmp, subst(head[1]))
                os.makedirs(p, exist_ok=True)
                stamps.append((p, mtime_of(head[2:])))
            elif kind == "example":
                src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", head[1])
                shutil.copy(src, os.path.join(tmp, head[2] if len(head) > 2 else head[1]))
            elif kind == "link":
                os.symlink(subst(head[2]), os.path.join(tmp, subst(head[1])))
            elif kind == "scramble":
                subprocess.run([os.path.abspath(a.scramble), os.path.join(tmp, head[1]),
                                os.path.join(tmp, head[2])], check=True)
            elif kind == "program":
                program = head[1]
            elif kind == "cwd":
                cwd = os.path.join(tmp, subst(head[1]))
            elif kind == "args":
                args = shlex.split(subst(" ".join(s["lines"])))
            elif kind == "env":
                for l in s["lines"]:
                    if "=" in l:
                        k, v = l.split("=", 1)
                        if v == "<unset>":
                            env.pop(k, None)
                        else:
                            env[k] = subst(v)
        exe = os.path.join(tmp, program)
        os.symlink(os.path.abspath(a.vano), exe)
        for p, t in stamps:
            if t is not None:
                os.utime(p, (t, t))
        try:
            r = subprocess.run([exe] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            print("FAIL: the run took longer than 60 s")
            return 1
        stdout = r.stdout.decode("utf-8", "replace")
        stderr = r.stderr.decode("utf-8", "replace")
        snaps = read_dump(dump)

        expected_exit = 0
        for s in sections:
            head = s["head"]
            if head[0] != "expect":
                continue
            what, words = head[1], head[2:]
            lines = [subst(l) for l in s["lines"]]
            if what == "exit":
                expected_exit = int(lines[0])
            elif what == "screen":
                snap, err = pick(snaps, words)
                if err:
                    failures.append(err)
                    continue
                got = trimmed(snap["rows"])
                if got != trimmed(lines):
                    failures.append("screen (%s) differs:\n--- expected\n%s\n--- got\n%s" %
                                    (" ".join(words) or "end", "\n".join(trimmed(lines)), "\n".join(got)))
            elif what == "attrs":
                row, col = int(words[-2]), int(words[-1])
                snap, err = pick(snaps, words[:-2])
                if err:
                    failures.append(err)
                    continue
                want = "".join(lines).replace(" ", "").lower()
                line = snap["attrs"][row - 1]
                got = line[(col - 1) * 2:(col - 1) * 2 + len(want)]
                if got != want:
                    failures.append("attributes at row %d col %d: expected %s, got %s" % (row, col, want, got))
            elif what == "cursor":
                snap, err = pick(snaps, words)
                if err:
                    failures.append(err)
                    continue
                want = tuple(int(x) for x in lines[0].split(","))
                if snap["cursor"] != want:
                    failures.append("cursor: expected %s, got %s" % (want, snap["cursor"]))
            elif what == "bells":
                snap, err = pick(snaps, words)
                if err:
                    failures.append(err)
                    continue
                if snap["bells"] != int(lines[0]):
                    failures.append("bells: expected %s, got %d" % (lines[0], snap["bells"]))
            elif what == "snaps":
                n = len([s2 for s2 in snaps if s2["kind"] == "snap"])
                if n != int(lines[0]):
                    failures.append("snap snapshots: expected %s, got %d" % (lines[0], n))
            elif what == "stdout":
                want = "\n".join(lines) + ("\n" if lines else "")
                if stdout != want:
                    failures.append("stdout differs:\n--- expected\n%s--- got\n%s" % (want, stdout))
            elif what == "stderr":
                want = "\n".join(lines)
                if want not in stderr:
                    failures.append("stderr lacks %r; got %r" % (want, stderr))
            elif what == "file":
                p = os.path.join(tmp, subst(words[0]))
                want = content_bytes(s["lines"], words[1:], subst)
                if not os.path.exists(p):
                    failures.append("file %s does not exist" % words[0])
                else:
                    got = open(p, "rb").read()
                    if got != want:
                        failures.append("file %s differs: expected %r, got %r" % (words[0], want, got))
            elif what == "nofile":
                if os.path.exists(os.path.join(tmp, subst(words[0]))):
                    failures.append("file %s exists" % words[0])
            else:
                failures.append("unknown expectation %r" % what)
        if r.returncode != expected_exit:
            failures.append("exit code: expected %d, got %d (stderr: %s)" % (expected_exit, r.returncode, stderr.strip()))
        if failures:
            print("FAIL %s" % a.case)
            for f in failures:
                print(f)
            if snaps:
                last = snaps[-1]
                print("--- last snapshot (%s), cursor %s:" % (last["kind"], last["cursor"]))
                print("\n".join(trimmed(last["rows"])))
            return 1
        return 0
    finally:
        if not os.environ.get("VANO_KEEP_CASE"):
            shutil.rmtree(tmp, ignore_errors=True)
        else:
            print("kept", tmp)


if __name__ == "__main__":
    sys.exit(main())
