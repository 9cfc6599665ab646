#!/usr/bin/env python3
"""vano-check from outside: every shipped example comes out clean; findings
are printed as FILE:LINE:COLUMN: severity: message [code] or as JSON; exit
code 0 with warnings only, 1 with an error, 2 on bad use; a called script
beside the checked one quiets the unknown-command warning; scrambled and
UTF-8 scripts are read as the interpreter reads them."""
import argparse
import glob
import json
import os
import subprocess
import sys
import tempfile

from outcome import report

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def run(check, *args, cwd=None):
    r = subprocess.run([check] + list(args), cwd=cwd, capture_output=True, timeout=60)
    return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")


# The scripts of tests/tools/calls checked from the one named, from another
# directory: the findings of each script of the call tree, once each, under
# its own name (LINE CODE). GREET.SCR and RING.SCR call each other.
CALL_TREES = [
    ("MAIN.SCR", ["MAIN.SCR:4 label-in-other-script", "MAIN.SCR:5 unknown-command",
                  "GREET.SCR:1 unpassed-argument", "GREET.SCR:3 label-in-other-script",
                  "RING.SCR:2 unset-variable"]),
    # A computed call may pass anything: no argument is judged; MAIN.SCR is
    # no script of this tree, so its label is none either.
    ("COMPUTED.SCR", ["GREET.SCR:3 unknown-label", "RING.SCR:2 unset-variable"]),
    # A script given twice, or given after a script that calls it, is reported once.
    ("MAIN.SCR GREET.SCR MAIN.SCR", None),
]


def check_call_trees(check, expect):
    calls = os.path.join(ROOT, "tests", "tools", "calls")
    for given, want in CALL_TREES:
        names = given.split()
        code, out, err = run(check, *[os.path.join(calls, n) for n in names], cwd=ROOT)
        got = []
        for line in out.splitlines():
            path, number = line.split(":")[:2]
            expect(path.startswith(calls + "/"), "%s: a finding under the path as found: %r" % (given, line))
            got.append("%s:%s %s" % (os.path.basename(path), number, line.rsplit("[", 1)[1].rstrip("]")))
        if want is None:
            want = CALL_TREES[0][1]
        expect(got == want and code == 1 and not err, "%s: %d %r\n%s" % (given, code, got, out + err))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", required=True)
    ap.add_argument("--vano")
    a, _ = ap.parse_known_args()
    check = os.path.abspath(a.check)
    failures = []

    def expect(cond, what):
        if not cond:
            failures.append(what)

    examples = sorted(glob.glob(os.path.join(ROOT, "examples", "*.SCR")))
    code, out, err = run(check, *examples)
    expect(examples and code == 0 and out == "" and err == "", "the examples are not clean:\n" + out + err)

    with tempfile.TemporaryDirectory() as d:
        def write(name, data):
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)

        write("MAIN.SCR", b"/MENU a\n/NOSUCH\n/GOTO END\n:END\n")
        write("menu.scr", b"In the menu\n")
        code, out, err = run(check, "MAIN.SCR", cwd=d)
        expect(code == 1, "a script found nowhere is an error, got %d" % code)
        expect(out == "MAIN.SCR:2:1: error: /NOSUCH is no command: it calls the script NOSUCH.SCR, "
                      "which is neither in the current directory nor beside the script the run starts nor "
                      "along PATH (abort 31) [unknown-command]\n", "text findings: %r" % out)
        write("WARN.SCR", b"/MENU a\nHello %NAME\n")
        code, out, err = run(check, "WARN.SCR", cwd=d)
        expect(code == 0 and "[unset-variable]" in out, "warnings only give exit code 0: %d %r" % (code, out))

        write("BAD.SCR", "/SET MSG it's\n/GOTO NÖWHERE\n:BACK\nWörd »QQ« @CPY(x\n".encode("utf-8"))
        code, out, err = run(check, "BAD.SCR", cwd=d)
        expect(code == 1, "an error gives exit code 1, got %d" % code)
        lines = out.splitlines()
        expect(len(lines) == 4, "four findings: %r" % out)
        expect(lines and lines[0].startswith("BAD.SCR:1:12: error: ") and lines[0].endswith("[unclosed-quote]"),
               "the quote: %r" % lines[:1])
        expect("BAD.SCR:2:7: error: no label :NÖWHERE" in out, "the label in UTF-8: %r" % out)
        expect("BAD.SCR:4:7: warning: QQ is no display code" in out, "columns count characters: %r" % out)

        # Near misses name the spelling meant; an abort of /GETN is an error.
        write("HINTS.SCR", "»RED«red »GREEN«\n/MATH X 10/4/2\n/GETN N \"n?\" 1\n".encode("utf-8"))
        code, out, err = run(check, "HINTS.SCR", cwd=d)
        expect(code == 1, "the /GETN abort gives exit code 1, got %d" % code)
        for want in ("HINTS.SCR:1:2: warning: RED is read as a word beginning with RE, which resets the line "
                     "counter and sets no colour: the code for red is RE [near-miss]",
                     "HINTS.SCR:1:11: warning: GREEN is no display code: it is ignored (the code for green is GR)",
                     "write 10/(4*2) to divide [math-date]",
                     "HINTS.SCR:3:14: error: /GETN has a lowest value and no highest one (abort 58)"):
            expect(want in out, "%r in the findings: %r" % (want, out))

        code, out, err = run(check, "--format=json", "BAD.SCR", "MAIN.SCR", cwd=d)
        try:
            found = json.loads(out)
        except ValueError:
            found = None
        expect(isinstance(found, list) and len(found) == 5, "JSON findings: %r" % out)
        if found:
            expect(set(found[0]) == {"file", "line", "column", "severity", "message", "code"}, "JSON fields")
            expect([f["code"] for f in found][-1] == "unknown-command" and found[-1]["file"] == "MAIN.SCR",
                   "JSON in file order: %r" % found)
        code, out, err = run(check, "--format=json", "menu.scr", cwd=d)
        expect(code == 0 and json.loads(out) == [], "a clean script in JSON: %r" % out)

        # A scrambled script reads as its plain text; its marker is a comment.
        scramble = os.path.join(os.path.dirname(check), "vano-scramble")
        if os.path.exists(scramble):
            write("PLAIN.SCR", b"/GOTO THERE\n:HERE\n")
            subprocess.run([scramble, os.path.join(d, "PLAIN.SCR"), os.path.join(d, "SECRET.SCR")], check=True)
            code, out, err = run(check, "SECRET.SCR", cwd=d)
            expect(code == 1 and "no label :THERE" in out, "a scrambled script: %r" % out)

        code, out, err = run(check, cwd=d)
        expect(code == 2 and "usage" in err, "no file: %d %r" % (code, err))
        code, out, err = run(check, "--bogus", "MAIN.SCR", cwd=d)
        expect(code == 2, "an unknown option: %d" % code)
        code, out, err = run(check, "MISSING.SCR", cwd=d)
        expect(code == 1 and "MISSING.SCR:1:1: error:" in out and "[unreadable]" in out, "a missing file: %r" % out)

        # The command line: "-" is standard input, "--format json" is
        # "--format=json", a directory and a binary file are findings in the
        # checker's own form (not the interpreter's messages, not clean).
        r = subprocess.run([check, "-"], cwd=d, input=b"/GOTO NOWHERE\n", capture_output=True, timeout=60)
        expect(r.returncode == 1 and r.stdout.decode().startswith("-:1:7: error: no label :NOWHERE"),
               "standard input: %r" % r.stdout)
        code, out, err = run(check, "--format", "json", "BAD.SCR", cwd=d)
        expect(code == 1 and json.loads(out) and not err, "--format json: %d %r %r" % (code, out, err))
        code, out, err = run(check, "--format", "xml", "BAD.SCR", cwd=d)
        expect(code == 2 and "--format=xml" in err, "--format xml: %d %r" % (code, err))
        os.mkdir(os.path.join(d, "FOLDER.SCR"))
        with open(os.path.join(d, "BINARY.SCR"), "wb") as f:
            f.write(b"\x7fELF\x02\x01\x01\x00\x00\x00\x00\n\x00\x00")
        # A call finds regular files only: a directory or a FIFO of the name
        # is passed over (and never opened), as the run passes it over.
        os.mkfifo(os.path.join(d, "PIPE.SCR"))
        write("CALLS.SCR", b"/FOLDER\n/PIPE\n")
        code, out, err = run(check, "CALLS.SCR", cwd=d)
        expect(code == 1 and [l.split(": ")[0] for l in out.splitlines()] == ["CALLS.SCR:1:1", "CALLS.SCR:2:1"]
               and out.count("[unknown-command]") == 2, "calls of a directory and a FIFO: %d %r" % (code, out))
        # Given by name, only a regular file is a script, as the run takes
        # one: a FIFO or a device is never read (a device may never end).
        for name, want in (("FOLDER.SCR", "FOLDER.SCR:1:1: error: the script cannot be read: it is a directory"),
                           ("PIPE.SCR", "PIPE.SCR:1:1: error: the script cannot be read: it is a FIFO, not a script file"),
                           ("/dev/null", "/dev/null:1:1: error: the script cannot be read: it is a character device"),
                           ("BINARY.SCR", "BINARY.SCR:1:1: error: this is no script")):
            code, out, err = run(check, name, cwd=d)
            expect(code == 1 and out.startswith(want) and not err, "%s: %d %r %r" % (name, code, out, err))

    check_call_trees(check, expect)
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
