#!/usr/bin/env python3
"""Loop lines run again by their operation records end exactly as the
general road ends them. With the trace on, every record hands its line back
to its handler (substitutions are watched), so each of many random loop
scripts runs both ways: the screens, exit code and output must agree.

The scripts mix "/INC", "/DEC", "/IF", "/UNTIL" and "/GOTO" lines with
what may change under them between two runs of the same line: variables
removed, cleared or made again of text kind, decimals, numbers beyond the
whole digits of the default form, a delimiter set by "/PARSE", labels that
occur twice. Every label and loop start counts a guard that ends the run
(its variable is never removed)."""
import argparse
import os
import random
import subprocess
import sys
import tempfile

LINES = [
    "/INC N", "/INC N", "/INC N", "/DEC N", "/INC M", "/DEC,N", "/INC,N", "/INC N 2",
    "/SET N abc", "/SET N 5", "/MATH N 2.5", "/MATH N -3", "/MATH N 999999999999998",
    "/MATH N 99999999999998", "/MATH N 0-99999999999998", "/MATH M 2147483648", "/MATH M 9007199254740992",
    "/CLEAR N", "/CLEAR M", "/SET A x", "/CLEAR A", "/PARSE ,", "/PARSE",
    "/IF (%N LT 5) L{k}", "/IF (%N GE %M) L{k}", "/IF (%N EQ 2) L{k} ASIS", "/IF,(%N,EQ,2),L{k}",
    "/IF (%N NE 3)", "/IF (%N LT 4) l{k}", "/IF (%N LT 4) \"L{k} X\"", "/IF (%N LE 7) %T",
    "/IF (1 EQ %N) L{k}", "/IF (%N > 0) L{k}", "/IF (%M != 2) L{k}", "/IF (%N EQ 2147483648) L{k}",
    "/UNTIL (%N EQ 3)", "/UNTIL (%N GE 4)", "/UNTIL (%N,GE,4)",
    "/GOTO L{k}", "/GOTO L{k}", "/GOTO l{k}", "/GOTO %T", "/GOTO L{k} L2", "/GOTO L{k} ASIS", "/GOTO,L{k}",
    "/SET T L{k}", "N=%N M=%M", ":L{k}", ":L{k}", ":ENDIF", "/REPEAT",
]
GUARD = ["/INC G", "/IF (%G LT 150) END"]


def script(rng):
    lines = []
    for _ in range(rng.randint(4, 20)):
        line = rng.choice(LINES).replace("{k}", str(rng.randint(1, 3)))
        lines.append(line)
        if line.startswith(":") or line == "/REPEAT":
            lines += GUARD
    lines += [":END", "/PARSE", "end %N %M %G"]
    return "\r\n".join(lines) + "\r\n"


def run(exe, d, trace):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_SCREEN_DUMP="dump", VANO_KEYS=" " * 40,
               VANO_CLOCK="1994-12-25 10:00:00")
    if trace:
        env["VANO_TRACE"] = "trace.log"
    for name in ("dump", "trace.log"):
        if os.path.exists(os.path.join(d, name)):
            os.remove(os.path.join(d, name))
    r = subprocess.run([exe], cwd=d, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
    with open(os.path.join(d, "dump"), "rb") as f:
        return r.returncode, r.stdout, r.stderr, f.read()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    ap.add_argument("--scripts", type=int, default=150)
    a = ap.parse_args()
    failures = 0
    with tempfile.TemporaryDirectory() as d:
        exe = os.path.join(d, "test")
        os.symlink(os.path.abspath(a.vano), exe)
        for i in range(a.scripts):
            text = script(random.Random(i))
            with open(os.path.join(d, "TEST.SCR"), "w") as f:
                f.write(text)
            plain, traced = run(exe, d, False), run(exe, d, True)
            if plain != traced:
                failures += 1
                print(f"script {i} ends otherwise with the trace on:\n{text}", file=sys.stderr)
    if failures:
        print(f"{failures} of {a.scripts} scripts differ", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
