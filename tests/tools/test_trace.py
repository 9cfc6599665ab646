#!/usr/bin/env python3
"""VANO_TRACE appends every processed line (as read, after unscrambling,
and where it differs as substituted) and every jump, loop, call, return, subroutine and abort to
a file; the run's screens, files and exit code are the same without it. A
trace file that cannot be written is refused before the screen opens."""
import argparse
import os
import subprocess
import sys
import tempfile

from outcome import report

SCRIPT = """\
* greeting
/SET NAME Bob
/GETS NAME D "Name:" 10
Hello %NAME!
/GOSUB SUB x
/REPEAT
/INC N
/UNTIL (%N EQ 2)
/MENU 'a b'
/GOTO END
never shown
:SUB
/RETURN
:END
/(%N EQ 2) /GOTO DONE
:DONE
/OPEN 1 OUT.TXT W
/WRITE 1 "%NAME was here"
/CLOSE 1
/SET OTHER FALLBACK
/ASK ANSWER OTHER "Where?" 10
:FALLBACK
/GOTO NOWHERE
"""

MENU = "In the menu with %MENU01\n"

# (record, at least how often) for the run above.
EXPECTED = [
    "=== run TEST.SCR",
    "TEST.SCR:1 [0] * greeting",
    "TEST.SCR:4 [0] Hello %NAME!",
    "TEST.SCR:4 [0] = Hello Ann!",
    "TEST.SCR:5 [0] > gosub to TEST.SCR:12 :SUB (depth 1)",
    "TEST.SCR:13 [0] > return to TEST.SCR:6 (depth 0)",
    "TEST.SCR:8 [0] = /UNTIL (1 EQ 2)",
    "TEST.SCR:8 [0] > loop to TEST.SCR:7",
    "TEST.SCR:8 [0] = /UNTIL (2 EQ 2)",
    "TEST.SCR:9 [0] /MENU 'a b'",
    "TEST.SCR:9 [0] > call C:%s\\MENU.SCR (level 1)",
    "MENU.SCR:1 [1] = In the menu with a b",
    "MENU.SCR:1 [1] > return to TEST.SCR:10 (level 0)",
    "TEST.SCR:10 [0] > jump to TEST.SCR:14 :END",
    "TEST.SCR:15 [0] /GOTO DONE",
    "TEST.SCR:15 [0] > jump to TEST.SCR:16 :DONE",
    "TEST.SCR:18 [0] = /WRITE 1 \"Ann was here\"",
    "TEST.SCR:21 [0] > jump to TEST.SCR:22 :FALLBACK",
    "TEST.SCR:23 [0] > abort 5",
]


def run(vano, d, extra):
    for name, text in (("TEST.SCR", SCRIPT), ("MENU.SCR", MENU)):
        with open(os.path.join(d, name), "w") as f:
            f.write(text)
    for name in ("dump", "OUT.TXT"):
        if os.path.exists(os.path.join(d, name)):
            os.remove(os.path.join(d, name))
    exe = os.path.join(d, "test")
    if not os.path.exists(exe):
        os.symlink(os.path.abspath(vano), exe)
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_KEYS="<snap>Ann<Enter>nowhere<Enter><snap>x",
               VANO_CLOCK="1994-12-25 10:00:00", VANO_SCREEN_DUMP="dump", **extra)
    r = subprocess.run([exe], cwd=d, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    dump = open(os.path.join(d, "dump"), "rb").read() if os.path.exists(os.path.join(d, "dump")) else b""
    out = open(os.path.join(d, "OUT.TXT"), "rb").read() if os.path.exists(os.path.join(d, "OUT.TXT")) else b""
    return r, dump, out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    a, _ = ap.parse_known_args()
    failures = []
    with tempfile.TemporaryDirectory() as d:
        d = os.path.realpath(d)
        plain, plain_dump, plain_out = run(a.vano, d, {})
        traced, traced_dump, traced_out = run(a.vano, d, {"VANO_TRACE": "trace.txt"})
        if plain.returncode != 1:
            failures.append("the run should end in an abort, exit %d" % plain.returncode)
        if (plain.returncode, plain.stdout, plain.stderr) != (traced.returncode, traced.stdout, traced.stderr):
            failures.append("exit code or output differ with the trace")
        if not plain_dump or plain_dump != traced_dump:
            failures.append("the screens differ with the trace")
        if plain_out != traced_out or b"Ann was here" not in traced_out:
            failures.append("the written file differs with the trace: %r" % traced_out)
        trace = open(os.path.join(d, "trace.txt"), encoding="utf-8").read().split("\n")
        for want in EXPECTED:
            if "%s" in want:
                want = want % d.upper().replace("/", "\\")
            if want not in trace:
                failures.append("the trace lacks %r" % want)
        if "never shown" in "\n".join(trace):
            failures.append("the trace holds a line the run skipped")
        # A second run appends to the same file.
        run(a.vano, d, {"VANO_TRACE": "trace.txt"})
        again = open(os.path.join(d, "trace.txt"), encoding="utf-8").read().split("\n")
        if again.count("=== run TEST.SCR") != 2:
            failures.append("a second run does not append its trace")
        # A scrambled script is traced as read, after unscrambling.
        scramble = os.path.join(os.path.dirname(os.path.abspath(a.vano)), "vano-scramble")
        if os.path.exists(scramble):
            with tempfile.TemporaryDirectory() as s:
                with open(os.path.join(s, "PLAIN.SCR"), "w") as f:
                    f.write("/SET WHO world\nHello %WHO\n")
                subprocess.run([scramble, os.path.join(s, "PLAIN.SCR"), os.path.join(s, "TEST.SCR")], check=True)
                os.symlink(os.path.abspath(a.vano), os.path.join(s, "test"))
                env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
                env.update(VANO_TERM="headless", VANO_TRACE="trace.txt")
                subprocess.run([os.path.join(s, "test")], cwd=s, env=env, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=60)
                lines = open(os.path.join(s, "trace.txt"), encoding="utf-8").read().split("\n")
                for want in ("TEST.SCR:2 [0] /SET WHO world", "TEST.SCR:3 [0] = Hello world"):
                    if want not in lines:
                        failures.append("the scrambled script's trace lacks %r: %r" % (want, lines))
        refused, dump, _ = run(a.vano, d, {"VANO_TRACE": d})
        if refused.returncode != 2 or b"VANO_TRACE" not in refused.stderr or dump:
            failures.append("an unwritable trace is not refused: exit %d %r" % (refused.returncode, refused.stderr))
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
