#!/usr/bin/env python3
"""vano-test: golden-screen tests of VANO scripts.

    vano-test [--vano PROGRAM] [--update] [--svg DIR] CASE...
    vano-test --help | --version

Runs each case file: its script on the real interpreter, headless, with the
keys, clock, files and command line the case gives, then compares the
screens, attributes, cursor, exit code, output and files with what the case
expects. A failing screen is shown as a diff of the expected and the actual
rows. Exit code 0 when every case passed, 1 when one failed, 2 on bad use.

  --vano PROGRAM   the interpreter to run (default: "vano" beside this tool,
                   else the one on PATH)
  --scramble PROG  the scrambler for "=== scramble" (default: "vano-scramble"
                   beside the interpreter, else on PATH)
  --check PROG     the checker for "=== expect check" (default: "vano-check"
                   beside the interpreter, else on PATH)
  --update         write the actual screens, attributes, cursors, bell
                   counts, checker findings, exit code, standard output and
                   expected files into the case files in place of the
                   expected ones (a case without "=== expect exit" gets one
                   when the run ends with another code than 0)
  --svg DIR        write every snapshot of a case as an SVG image into
                   DIR/CASENAME/ (001-snap.svg, 002-end.svg, ...)
  --keep           keep each case's directory and name it
  --quiet          print only the failures and the summary
  --format         print this description and exit
  --version        print the version and exit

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
  === copy PATH [AS]                       a copy of a file, PATH relative to the
                                           case file (named AS; default its name)
  === example NAME [AS]                    a copy of the bundled example NAME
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
  === expect check                         what vano-check reports for the script
                                           before it runs: "LINE CODE" lines (none:
                                           a clean script)

The snapshots are those of VANO_SCREEN_DUMP: "snap" for each <snap> of the
keys, "end" when the script ends, "exit" as the process exits; N counts
snapshots of one kind from 1. Without "=== env" the clock is %s and no
keys are typed.

Lines before the first section are comments. A head of none of these
forms (an unknown kind or option, "===" joined to its word) is bad use:
the tool names its line and stops with exit code 2. In every section
"{tmp}" stands for the case's host directory and "{dostmp}" for its DOS
form. "bytes" reads \\xHH escapes in the content (for code page 437
bytes); without it the content is written as UTF-8, which the interpreter
reads as such.
"""
import argparse
import errno
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

DEFAULT_CLOCK = "1994-12-25 10:00:00"
VERSION = "@VANO_VERSION@"  # filled in by the build, which makes build/vano-test of this file
__doc__ = __doc__ % DEFAULT_CLOCK
HERE = os.path.dirname(os.path.realpath(__file__))


def parse_case(text):
    """The sections of a case; each knows the range of its content lines in
    the file (first, end), so that --update can replace them."""
    sections = []
    current = None
    for i, raw in enumerate(text.split("\n")):
        if raw.startswith("=== ") or re.match(r"===[a-z]", raw):
            current = {"head": raw[3:].split(), "raw": raw, "lines": [], "first": i + 1,
                       "joined": raw[3] != " "}
            sections.append(current)
        elif current is not None:
            current["lines"].append(raw)
    for s in sections:
        # Trailing empty lines of a section are layout, not content.
        while s["lines"] and s["lines"][-1] == "":
            s["lines"].pop()
        s["end"] = s["first"] + len(s["lines"])
    return sections


FILE_OPTIONS = ("crlf", "noeol", "bytes")
SNAPSHOT_KINDS = ("end", "exit", "snap")


def head_fault(head):
    """What is wrong with a section's head line (its words after "==="),
    or None when it is one of the forms above."""
    if not head:
        return "a section without a kind"
    kind, words = head[0], head[1:]

    def options(ws, allowed):
        for w in ws:
            if w not in allowed and w.split("=", 1)[0] + "=" not in allowed:
                return "unknown option %r" % w
        return None

    def snapshot(ws):
        if ws and not ws[0].isdigit():
            if ws[0] not in SNAPSHOT_KINDS:
                return "unknown snapshot %r (end, exit or snap)" % ws[0]
            ws = ws[1:]
        if len(ws) > 1 or (ws and not ws[0].isdigit()):
            return "a snapshot is KIND and N, not %r" % " ".join(ws)
        return None

    if kind == "script":
        return options(words[1:] if words and words[0] not in FILE_OPTIONS else words, FILE_OPTIONS)
    if kind == "file":
        return ("no file name" if not words else
                options(words[1:], FILE_OPTIONS + ("size=", "mode=", "mtime=")))
    if kind == "dir":
        return "no directory name" if not words else options(words[1:], ("mtime=",))
    counts = {"link": (2, 2), "copy": (1, 2), "example": (1, 2), "scramble": (2, 2),
              "program": (1, 1), "cwd": (1, 1), "args": (0, 0), "env": (0, 0)}
    if kind in counts:
        least, most = counts[kind]
        if not least <= len(words) <= most:
            return "\"=== %s\" takes %s" % (kind, "no words" if most == 0 else
                                              "%d to %d words" % (least, most) if least < most else
                                              "%d word%s" % (least, "s" if least > 1 else ""))
        return None
    if kind != "expect":
        return "unknown section %r" % kind
    if not words:
        return "\"=== expect\" without what is expected"
    what, rest = words[0], words[1:]
    if what in ("exit", "snaps", "stdout", "stderr", "check"):
        return "\"=== expect %s\" takes no words" % what if rest else None
    if what in ("screen", "cursor", "bells"):
        return snapshot(rest)
    if what == "attrs":
        if len(rest) < 2 or not (rest[-2].isdigit() and rest[-1].isdigit()):
            return "\"=== expect attrs\" ends in ROW COL"
        return snapshot(rest[:-2])
    if what == "file":
        return "no file name" if not rest else options(rest[1:], FILE_OPTIONS)
    if what == "nofile":
        return None if len(rest) == 1 else "\"=== expect nofile\" takes one file name"
    return "unknown expectation %r" % what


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


def find_program(name, beside):
    """name in the directory beside, else along PATH; None when neither has it."""
    p = os.path.join(beside, name)
    if os.path.isfile(p) and os.access(p, os.X_OK):
        return p
    return shutil.which(name)


def examples_dir():
    """The bundled examples: beside the tool in the source tree, or where
    they are installed."""
    for d in (os.path.join(HERE, "..", "examples"), os.path.join(HERE, "..", "share", "doc", "vano", "examples")):
        if os.path.isdir(d):
            return os.path.realpath(d)
    return None


def prepare(case_path, sections, tmp, subst, opts):
    """Creates the case's files in tmp; answers the program name, the
    directory to run in, the command line and the environment."""
    program = "test"
    cwd = tmp
    args = []
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env["VANO_TERM"] = "headless"
    env["VANO_CLOCK"] = DEFAULT_CLOCK
    env["VANO_SCREEN_DUMP"] = os.path.join(tmp, ".dump")
    if opts.svg:
        name = os.path.splitext(os.path.basename(case_path))[0]
        env["VANO_SCREEN_SVG"] = os.path.join(os.path.abspath(opts.svg), name)
        os.makedirs(env["VANO_SCREEN_SVG"], exist_ok=True)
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
        elif kind in ("example", "copy"):
            base = examples_dir() if kind == "example" else os.path.dirname(os.path.abspath(case_path))
            if base is None:
                raise UsageError("no bundled examples found for \"=== example\"")
            src = os.path.join(base, head[1])
            if not os.path.isfile(src):
                raise UsageError("%s: \"=== %s\" names no file %s" % (case_path, kind, src))
            shutil.copy(src, os.path.join(tmp, head[2] if len(head) > 2 else os.path.basename(head[1])))
        elif kind == "link":
            os.symlink(subst(head[2]), os.path.join(tmp, subst(head[1])))
        elif kind == "scramble":
            if not opts.scramble:
                raise UsageError("no vano-scramble found for \"=== scramble\" (give --scramble)")
            subprocess.run([os.path.abspath(opts.scramble), os.path.join(tmp, head[1]),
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
    for p, t in stamps:
        if t is not None:
            os.utime(p, (t, t))
    return program, cwd, args, env


def screen_diff(words, want, got):
    diff = difflib.unified_diff(want, got, "expected", "actual", lineterm="", n=2)
    return "screen (%s) differs:\n%s" % (" ".join(words) or "end", "\n".join(diff))


def check(sections, r, snaps, tmp, subst):
    """The failures of one run against the case's expectations."""
    failures = []
    stdout = r.stdout.decode("utf-8", "replace")
    stderr = r.stderr.decode("utf-8", "replace")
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
                failures.append(screen_diff(words, trimmed(lines), got))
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
        elif what == "check":
            pass  # run before the script: check_findings
        elif what == "nofile":
            if os.path.exists(os.path.join(tmp, subst(words[0]))):
                failures.append("file %s exists" % words[0])
    if r.returncode != expected_exit:
        failures.append("exit code: expected %d, got %d (stderr: %s)" % (expected_exit, r.returncode, stderr.strip()))
    return failures


def file_lines(data, opts):
    """The content of an "=== expect file" section that content_bytes turns
    into these bytes; None when its options cannot say so (a last line
    without its line end where "noeol" is not given, or the other way)."""
    eol = b"\r\n" if "crlf" in opts else b"\n"
    if data and data.endswith(eol) == ("noeol" in opts):
        return None
    if data.endswith(eol):
        data = data[:-len(eol)]
    if "bytes" in opts:
        text = "".join(chr(b) if 32 <= b < 127 and b != 92 or b in (10, 13) else "\\x%02x" % b for b in data)
    else:
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            return None
    return text.split(eol.decode()) if data else []


def updated(text, sections, snaps, tmp, findings, r):
    """The case text with the actual screens, attributes, cursors, bell
    counts, checker findings, exit code, standard output and files in place
    of the expected ones; a {tmp} in them is kept."""
    lines = text.split("\n")
    unsubst = lambda l: l.replace(dos_form(tmp), "{dostmp}").replace(tmp, "{tmp}")
    for s in reversed(sections):
        head = s["head"]
        if head[0] != "expect" or len(head) < 2:
            continue
        what, words = head[1], head[2:]
        new = None
        if what == "screen":
            snap, _ = pick(snaps, words)
            if snap:
                new = [unsubst(l) for l in trimmed(snap["rows"])]
        elif what == "attrs" and len(words) >= 2:
            snap, _ = pick(snaps, words[:-2])
            if snap:
                row, col = int(words[-2]), int(words[-1])
                n = len("".join(s["lines"]).replace(" ", "")) // 2
                got = snap["attrs"][row - 1][(col - 1) * 2:(col - 1 + n) * 2]
                new = [" ".join(got[i:i + 2] for i in range(0, len(got), 2))]
        elif what == "cursor":
            snap, _ = pick(snaps, words)
            if snap:
                new = ["%d,%d" % snap["cursor"]]
        elif what == "bells":
            snap, _ = pick(snaps, words)
            if snap:
                new = [str(snap["bells"])]
        elif what == "check" and findings is not None:
            first = next(x for x in sections if x["head"][:2] == ["expect", "check"])
            new = findings if s is first else []
        elif what == "exit":
            new = [str(r.returncode)]
        elif what == "stdout":
            out = r.stdout.decode("utf-8", "replace")
            if out == "" or out.endswith("\n"):
                new = [unsubst(l) for l in out.split("\n")[:-1]]
        elif what == "file" and words:
            p = os.path.join(tmp, words[0].replace("{tmp}", tmp).replace("{dostmp}", dos_form(tmp)))
            if os.path.isfile(p):
                got = file_lines(open(p, "rb").read(), words[1:])
                if got is not None:
                    new = [unsubst(l) for l in got]
        if new is not None:
            lines[s["first"]:s["end"]] = new
    if r.returncode != 0 and not any(x["head"][:2] == ["expect", "exit"] for x in sections):
        at = len(lines) - 1 if lines and lines[-1] == "" else len(lines)
        lines[at:at] = ["=== expect exit", str(r.returncode)]
    return "\n".join(lines)


class UsageError(Exception):
    pass


def check_findings(sections, tmp, cwd, program, opts):
    """What vano-check reports for the case's script, as "LINE CODE" lines,
    and its whole output; (None, None) when the case expects nothing of it."""
    if not any(s["head"][:2] == ["expect", "check"] for s in sections):
        return None, None
    if not opts.check:
        raise UsageError("no vano-check found for \"=== expect check\" (give --check)")
    # The script the run starts: the program's name with ".SCR", in any case.
    wanted_name = (program + ".SCR").upper()
    script = None
    for d in (cwd, tmp):
        for name in sorted(os.listdir(d)):
            if name.upper() == wanted_name and os.path.isfile(os.path.join(d, name)):
                script = os.path.join(d, name)
                break
        if script:
            break
    if script is None:
        return None, "\"=== expect check\": no script %s to check" % wanted_name
    r = subprocess.run([os.path.abspath(opts.check), os.path.basename(script)], cwd=os.path.dirname(script),
                       capture_output=True, text=True, timeout=60)
    if r.returncode == 2:
        return None, "vano-check failed: %s" % r.stderr.strip()
    got = []
    for line in r.stdout.splitlines():
        # The findings of the script itself, not of the scripts it calls.
        if not line.startswith(os.path.basename(script) + ":"):
            continue
        m = re.match(r".*?:(\d+):\d+: \w+: .* \[([\w-]+)\]$", line)
        if m:
            got.append("%s %s" % (m.group(1), m.group(2)))
    return got, r.stdout.rstrip()


def check_failures(sections, got, output):
    """The failures of "=== expect check": vano-check must report exactly
    the findings listed, by line and code."""
    wanted = [s for s in sections if s["head"][:2] == ["expect", "check"]]
    if not wanted:
        return []
    if got is None:
        return [output]
    want = [l.strip() for s in wanted for l in s["lines"] if l.strip()]
    if sorted(got) != sorted(want):
        return ["vano-check reports differ:\n--- expected\n%s\n--- got\n%s" % ("\n".join(want), output)]
    return []


def run_case(case_path, opts):
    """Runs one case; answers its failures (empty when it passed)."""
    try:
        text = open(case_path, encoding="utf-8").read()
    except OSError as e:
        raise UsageError("%s: %s" % (case_path, e.strerror))
    sections = parse_case(text)
    for sec in sections:
        fault = "no blank after \"===\"" if sec["joined"] else head_fault(sec["head"])
        if fault:
            raise UsageError("%s:%d: %s: %s" % (case_path, sec["first"], fault, sec["raw"]))
    tmp = os.path.realpath(tempfile.mkdtemp(prefix="vano-case-"))
    subst = lambda s: s.replace("{tmp}", tmp).replace("{dostmp}", dos_form(tmp))
    try:
        program, cwd, args, env = prepare(case_path, sections, tmp, subst, opts)
        findings, check_output = check_findings(sections, tmp, cwd, program, opts)
        exe = os.path.join(tmp, program)
        os.symlink(os.path.abspath(opts.vano), exe)
        try:
            r = subprocess.run([exe] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            return ["the run took longer than 60 s"]
        snaps = read_dump(os.path.join(tmp, ".dump"))
        failures = check(sections, r, snaps, tmp, subst) + check_failures(sections, findings, check_output)
        if failures and opts.update:
            new = updated(text, sections, snaps, tmp, findings, r)
            if new != text:
                with open(case_path, "w", encoding="utf-8") as f:
                    f.write(new)
                new_sections = parse_case(new)
                failures = (check(new_sections, r, snaps, tmp, subst) +
                            check_failures(new_sections, findings, check_output))
                if not failures:
                    print("updated %s" % case_path)
        if failures and snaps:
            last = snaps[-1]
            failures.append("--- last snapshot (%s), cursor %s:\n%s" %
                            (last["kind"], last["cursor"], "\n".join(trimmed(last["rows"]))))
        return failures
    finally:
        if opts.keep:
            print("kept %s" % tmp)
        else:
            shutil.rmtree(tmp, ignore_errors=True)


def main(argv=None):
    ap = argparse.ArgumentParser(prog="vano-test", usage=argparse.SUPPRESS, description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter, add_help=False)
    ap.add_argument("-h", "--help", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--vano", help=argparse.SUPPRESS)
    ap.add_argument("--scramble", help=argparse.SUPPRESS)
    ap.add_argument("--check", help=argparse.SUPPRESS)
    ap.add_argument("--update", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--svg", metavar="DIR", help=argparse.SUPPRESS)
    ap.add_argument("--keep", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--quiet", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--format", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--version", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("cases", nargs="*", metavar="CASE", help=argparse.SUPPRESS)
    try:
        opts = ap.parse_args(argv)
    except SystemExit as e:
        return 2 if e.code else 0
    if opts.help:
        # Printed here, not by argparse, which would drop a failed write.
        print(ap.format_help(), end="")
        return 0
    if opts.format:
        print(__doc__)
        return 0
    if opts.version:
        version = VERSION
        if version.startswith("@"):
            # Run from the source tree: the version of the interpreter it runs.
            vano = opts.vano or find_program("vano", HERE)
            r = subprocess.run([vano, "--version"], capture_output=True, text=True) if vano else None
            version = r.stdout.split()[-1] if r and r.returncode == 0 and r.stdout.strip() else "unknown"
        print("vano-test " + version)
        return 0
    if not opts.cases:
        ap.print_usage(sys.stderr)
        print("vano-test: no case files given", file=sys.stderr)
        return 2
    opts.vano = opts.vano or find_program("vano", HERE)
    if not opts.vano or not os.path.isfile(opts.vano):
        print("vano-test: no interpreter found (give --vano)", file=sys.stderr)
        return 2
    beside = os.path.dirname(os.path.abspath(opts.vano))
    opts.scramble = opts.scramble or find_program("vano-scramble", beside)
    opts.check = opts.check or find_program("vano-check", beside)
    passed = failed = 0
    for case in opts.cases:
        try:
            failures = run_case(case, opts)
        except UsageError as e:
            print("vano-test: %s" % e, file=sys.stderr)
            return 2
        if failures:
            failed += 1
            print("FAIL %s" % case)
            for f in failures:
                print(f)
        else:
            passed += 1
            if not opts.quiet:
                print("ok   %s" % case)
    if len(opts.cases) > 1 or not opts.quiet:
        print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    try:
        code = main()
        sys.stdout.flush()
    except OSError as e:  # standard output cannot be written: a full disk, a closed pipe
        if e.errno not in (errno.ENOSPC, errno.EPIPE, errno.EIO, errno.EDQUOT):
            raise
        code = 1
    try:
        sys.stdout.close()
    except OSError:
        pass
    sys.exit(code)
