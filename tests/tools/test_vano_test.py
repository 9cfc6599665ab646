#!/usr/bin/env python3
"""vano-test as an author uses it: a passing and a failing case (the failure
shown as a diff of the screen rows, exit code 1), --update writing the
actual screens into the case and nothing else, --svg writing a case's
images, "=== expect check" and its update, a script copied from beside
the case, and bad use (exit code 2), a mistyped section head among it."""
import argparse
import os
import subprocess
import sys
import tempfile

from outcome import report

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "vano_test.py")

SCRIPT = """\
/GETS NAME D "Name:" 10
.C 14 1
Hello %NAME!
/SET X %UNSET
"""

CASE = """\
A greeting; this comment stays.
=== copy greet.scr TEST.SCR
=== env
VANO_KEYS=<snap>Ann<Enter>
=== expect screen snap 1
Name:{snap}
=== expect screen
Name: Ann
Hello {name}!

=== expect attrs 2 1
{attrs}
=== expect cursor
1,3
=== expect exit
0
=== expect check{check}
"""


def tool(vano, *args, cwd=None, check=None):
    extra = ["--check", check] if check else []
    r = subprocess.run([sys.executable, TOOL, "--vano", vano] + extra + list(args), cwd=cwd,
                       capture_output=True, text=True, timeout=120)
    return r.returncode, r.stdout, r.stderr


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    a, _ = ap.parse_known_args()
    vano = os.path.abspath(a.vano)
    failures = []

    def expect(cond, what):
        if not cond:
            failures.append(what)

    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "greet.scr"), "w") as f:
            f.write(SCRIPT)
        good = CASE.format(snap=" N/A!", name="Ann", attrs="1e 1e", check="\n1 unset-default\n4 unset-variable")
        bad = CASE.format(snap="", name="Bob", attrs="07 07", check="")
        for name, text in (("good.case", good), ("bad.case", bad)):
            with open(os.path.join(d, name), "w") as f:
                f.write(text)

        code, out, err = tool(vano, "good.case", cwd=d)
        expect(code == 0 and "ok   good.case" in out, "a passing case: %d %r %r" % (code, out, err))

        code, out, err = tool(vano, "good.case", "bad.case", cwd=d)
        expect(code == 1, "a failing case gives exit code 1, got %d" % code)
        expect("FAIL bad.case" in out and "1 passed, 1 failed" in out, "the summary: %r" % out)
        expect("-Hello Bob!\n+Hello Ann!" in out, "the end screen's diff: %r" % out)
        expect("-Name:\n+Name: N/A!" in out, "the snapshot's diff: %r" % out)
        expect("expected 0707, got 1e1e" in out, "the attributes: %r" % out)
        expect("vano-check reports differ" in out and "[unset-variable]" in out, "the checker's findings: %r" % out)

        code, out, err = tool(vano, "--update", "--svg", "shots", "bad.case", cwd=d)
        expect(code == 0 and "updated bad.case" in out, "--update: %d %r %r" % (code, out, err))
        expect(open(os.path.join(d, "bad.case")).read() == good,
               "--update writes the actual screens and nothing else:\n" + open(os.path.join(d, "bad.case")).read())
        shots = os.path.join(d, "shots", "bad")
        names = sorted(os.listdir(shots)) if os.path.isdir(shots) else []
        expect(names == ["001-snap.svg", "002-end.svg", "003-exit.svg"], "--svg images: %r" % names)
        expect(names and "Hello" in open(os.path.join(shots, "002-end.svg"), encoding="utf-8").read(),
               "the end image shows the greeting")

        # --update writes the exit code, standard output and the files a
        # case expects too; a stderr it must contain is left as written.
        with open(os.path.join(d, "exit.case"), "w") as f:
            f.write(good.replace("=== expect exit\n0", "=== expect exit\n3"))
        code, out, err = tool(vano, "--update", "exit.case", cwd=d)
        expect(code == 0 and open(os.path.join(d, "exit.case")).read() == good,
               "--update of a wrong exit code: %r\n%s" % (out, open(os.path.join(d, "exit.case")).read()))
        outputs = ("=== script\n/OPEN 1 OUT.TXT W\n/WRITE 1 caf\u00e9\n/WRITE 1 two\n/CLOSE 1\n"
                   "/OPEN 2 RAW.BIN W\n/WRITE 2 a~200b\\c\n/CLOSE 2\n/RETURNCODE 4\n"
                   "=== expect stdout\nnothing\n=== expect file OUT.TXT\nwrong\n=== expect file RAW.BIN bytes\nwrong\n")
        with open(os.path.join(d, "out.case"), "w") as f:
            f.write(outputs)
        code, out, err = tool(vano, "--update", "out.case", cwd=d)
        got = open(os.path.join(d, "out.case")).read()
        expect("=== expect stdout\n=== expect file OUT.TXT\ncaf\u00e9\ntwo\n" in got and
               "=== expect file RAW.BIN bytes\na\\xe2\\x95\\x9ab\\x5cc\n" in got and
               got.endswith("=== expect exit\n4\n"), "the updated outputs:\n" + got)
        expect(code == 0 and "updated out.case" in out, "--update of outputs: %d %r %r\n%s" % (code, out, err, got))

        # A section head of no known form is refused with its line, not
        # passed over (its expectation would never be checked).
        for typo, said in (("=== expect sreen", "unknown expectation 'sreen'"),
                           ("=== expct screen", "unknown section 'expct'"),
                           ("===expect screen", "no blank after"),
                           ("=== expect screen ned", "unknown snapshot 'ned'"),
                           ("=== expect attrs 2", '"=== expect attrs" ends in ROW COL'),
                           ("=== script TEST.SCR crfl", "unknown option 'crfl'"),
                           ("=== expect exit 0", '"=== expect exit" takes no words')):
            with open(os.path.join(d, "typo.case"), "w") as f:
                f.write(good + typo + "\nHello Ann!\n")
            code, out, err = tool(vano, "typo.case", cwd=d)
            line = good.count("\n") + 1
            expect(code == 2 and ("typo.case:%d: %s" % (line, said)) in err and typo in err,
                   "%r refused: %d %r %r" % (typo, code, out, err))

        code, out, err = tool(vano, "missing.case", cwd=d)
        expect(code == 2 and "missing.case" in err, "a missing case: %d %r" % (code, err))
        code, out, err = tool(vano, cwd=d)
        expect(code == 2, "no case at all: %d" % code)
        code, out, err = tool(os.path.join(d, "no-such-vano"), "good.case", cwd=d)
        expect(code == 2 and "interpreter" in err, "no interpreter: %d %r" % (code, err))

    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
