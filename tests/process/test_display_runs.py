#!/usr/bin/env python3
"""A display line without a typing delay or a click writes its text up to
each mark-up at once; with a click (or a delay) it writes character by
character. Both must leave the same screen: random display lines with
mark-up, character codes, wrapping, scrolling, windows, cursor moves and
continued lines run once plainly and once with a click in force from the
first line (the clock is fixed, so the clicks take no time); the screens,
their colours and the output must agree. Some lines switch the click on or
off in the middle, so that one line takes both roads."""
import argparse
import os
import random
import subprocess
import sys
import tempfile

OPEN, CLOSE = "»", "«"
WORDS = ["word", "Längere", "x", "a long stretch of text to wrap", "~065~066", "~007", "~009tab", "~008",
         "50%", "»»", "é", "~013~010", "%V", "%V(R6)"]
CODES = ["YE", "NO", "C 15 4", "+RE", "GO 5 3", "GO 70 2", "EOL", "WI 10 4 40 9", "WI FULL", "BO", "UL",
         "CLR", "FA", "QU", "CLICK", "GY"]


def line(rng):
    parts = []
    for _ in range(rng.randint(1, 8)):
        r = rng.random()
        if r < 0.55:
            parts.append(rng.choice(WORDS) * rng.randint(1, 3))
        elif r < 0.9:
            parts.append(OPEN + rng.choice(CODES) + CLOSE)
        elif r < 0.95:
            parts.append(OPEN)  # without its close: the rest is plain text
        else:
            parts.append(" " * rng.randint(1, 90))
    if rng.random() < 0.15:
        # A "»" that no "«" follows: what is behind it, other "»" too, is text.
        parts += [OPEN, rng.choice(WORDS), OPEN * rng.randint(1, 2), rng.choice(WORDS)]
    text = "".join(parts)
    return text + ("&" if rng.random() < 0.15 else "")


def script(rng, click):
    lines = ["/SET V val", "/PAGE 25"] if rng.random() < 0.5 else ["/SET V val"]
    if click:
        lines.insert(0, ".CLICK")
    for _ in range(rng.randint(1, 40)):
        lines.append(line(rng))
    return "\r\n".join(lines) + "\r\n"


def run(exe, d, text):
    with open(os.path.join(d, "TEST.SCR"), "wb") as f:
        f.write(text.encode("cp437", errors="replace"))
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_SCREEN_DUMP="dump", VANO_KEYS=" " * 200,
               VANO_CLOCK="1994-12-25 10:00:00")
    r = subprocess.run([exe], cwd=d, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
    with open(os.path.join(d, "dump"), "rb") as f:
        return r.returncode, r.stdout, r.stderr, f.read()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    ap.add_argument("--scripts", type=int, default=150)
    ap.add_argument("--seed", type=int, default=0)
    a = ap.parse_args()
    failures = 0
    with tempfile.TemporaryDirectory() as d:
        exe = os.path.join(d, "test")
        os.symlink(os.path.abspath(a.vano), exe)
        for i in range(a.scripts):
            plain = script(random.Random(a.seed + i), False)
            clicked = script(random.Random(a.seed + i), True)
            if run(exe, d, plain) != run(exe, d, clicked):
                failures += 1
                print(f"script {a.seed + i} ends otherwise with a click:\n{clicked}", file=sys.stderr)
    if failures:
        print(f"{failures} of {a.scripts} scripts differ", file=sys.stderr)
        return 1
    print(f"{a.scripts} scripts end alike written at once and character by character")
    return 0


if __name__ == "__main__":
    sys.exit(main())
