#!/usr/bin/env python3
"""Scripts larger than the window the interpreter reads a large script
through (256 KiB): jumps to labels far behind and far ahead, subroutines and
loops across window edges, calls from such a script and the return into it,
scrambled and UTF-8 scripts, and a script file cut short or erased while it
runs (read as the file now is: where the position cannot be set, the code of
the command that sets it)."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

WINDOW = 256 * 1024
KEY = 0xA5


def filler(size, seed):
    """Comment lines of many lengths (some longer than 255), so that lines,
    CR LF pairs and 255-byte cuts fall across window edges."""
    lengths = [1, 7, 40, 253, 254, 255, 256, 257, 300, 1000, 4000]
    out, total, i = [], 0, seed
    while total < size:
        n = lengths[i % len(lengths)]
        out.append("*" + "f" * (n - 1))
        total += n + 2
        i += 1
    return out


def scramble(line):
    out = bytearray()
    for c in line:
        s = c ^ KEY
        if s in (13, 10, 26, 0x5C):
            out += b"\\" + bytes([c])
        else:
            out.append(s)
    assert bytes(out) != b"/VANO"
    return bytes(out)


def encode(lines, eol=b"\r\n", form="cp437"):
    data = [l.encode("utf-8" if form == "utf8" else "latin-1") for l in lines]
    if form == "scrambled":
        data = [b"/VANO"] + [scramble(d) for d in data]
    return eol.join(data) + eol


# The tour: segments far apart, visited out of file order (jumps forward and
# backward past the window), a subroutine at the far end, a loop whose body
# spans windows, a call of another script from the middle of the big one.
ORDER = [0, 7, 2, 9, 4, 1, 8, 3, 6, 5]


def tour(text="Visited"):
    lines = ["/GOTO S0"]
    for i in range(len(ORDER)):
        lines += filler(WINDOW // 2, i)
        lines += [":S%d" % i, "/INC C", "/SET V%d %%C" % i]
        if i == 3:
            lines += ["/REPEAT"] + filler(WINDOW + 1000, 99) + ["/INC R", "/UNTIL (%R EQ 3)"]
        if i == 5:
            lines += ["/GOSUB FAR", "/SUB one 'two three'"]
        k = ORDER.index(i)
        lines.append("/GOTO S%d" % ORDER[k + 1] if k + 1 < len(ORDER) else "/GOTO DONE")
    lines += filler(WINDOW, 50)
    lines += [":FAR", "/INC G", "/RETURN"]
    lines += filler(WINDOW, 60)
    lines += [":DONE", text + " " + " ".join("%%V%d" % i for i in range(len(ORDER))) + " R%R G%G %SUBWAS"]
    return lines


def tour_expected(text="Visited", sub="one/two three"):
    return "%s %s R3 G1 %s" % (text, " ".join(str(ORDER.index(i) + 1) for i in range(len(ORDER))), sub)


SUB = b"/SET SUBWAS %SUB01/%SUB02\r\n"
CUT_SELF = ["/OPEN 1 BIG.SCR W", "/WRITE 1 x", "/CLOSE 1"]
MESSAGES = b"".join(b'%d "code %d"\r\n' % (c, c) for c in (5, 7, 14, 18, 30))


def far(before, after, gap=2 * WINDOW):
    """Lines before, a gap wider than the window, lines after."""
    return before + filler(gap, 3) + after


# A called script as large, which jumps back past its window.
BIG_SUB = encode(far([":TOP", "/INC K"], ["/IF (%K EQ 2) TOP", "/SET SUBWAS %SUB01/%SUB02/%K"]))


CASES = [
    # name, big script, its line end and form, SUB.SCR, exit code, what the screen shows
    ("tour, CR LF", tour(), b"\r\n", "cp437", SUB, 0, tour_expected()),
    ("tour, LF", tour(), b"\n", "cp437", SUB, 0, tour_expected()),
    ("tour, CR", tour(), b"\r", "cp437", SUB, 0, tour_expected()),
    ("tour, scrambled", tour(), b"\r\n", "scrambled", SUB, 0, tour_expected()),
    ("tour, UTF-8", tour("Visité"), b"\n", "utf8", SUB, 0, tour_expected("Visité")),
    ("tour, the called script large too", tour(), b"\r\n", "cp437", BIG_SUB, 0,
     tour_expected(sub="one/two three/2")),
    # A line longer than the window is cut at 255, the rest skipped.
    ("long line", far(["L" * 100 + "é" * 155 + "x" * (WINDOW + 10), "after"], ["end"]), b"\r\n", "utf8",
     SUB, 0, "L" * 20 + "é" * 60),
    # Cut short while it runs: the position cannot be set where it was.
    ("cut, then /UNTIL", far(["/REPEAT", "/INC N"], CUT_SELF + ["/UNTIL (%N EQ 3)", "not shown"]),
     b"\r\n", "cp437", SUB, 1, "*** ABORT: code 18"),
    ("cut, then /RETURN", far(["/GOSUB ON", "not shown"], [":ON"] + CUT_SELF + ["/RETURN"]),
     b"\r\n", "cp437", SUB, 1, "*** ABORT: code 7"),
    ("cut, then a jump", far(["/GOTO ON", ":BACK", "not shown"], [":ON"] + CUT_SELF + ["/GOTO BACK"]),
     b"\r\n", "cp437", SUB, 1, "*** ABORT: code 5"),
    ("cut by the called script", far([], ["/SUB", "not shown"]), b"\r\n", "cp437",
     b"\r\n".join(c.encode() for c in CUT_SELF) + b"\r\n", 1, "*** ABORT: code 30"),
    # Erased while it runs: its open file is still read, a jump far back too;
    # only a return, which opens the caller by name, finds it gone.
    ("erased", far([":BACK", "/INC N", "/IF (%N EQ 1) OUT"], ["/ERASE BIG.SCR N", "/GOTO BACK", ":OUT", "still here %N"]),
     b"\r\n", "cp437", SUB, 0, "still here 2"),
    # Grown while it runs: its end is found anew when it is reached.
    ("grown", far([], ["/OPEN 1 BIG.SCR A", "/WRITE 1 grown", "/CLOSE 1"]), b"\r\n", "cp437", SUB, 0,
     "grown"),
    ("erased, then a call", far([], ["/ERASE BIG.SCR N", "/SUB", "not shown"]), b"\r\n", "cp437", SUB, 1,
     "*** ABORT: code 14"),
]


def run(vano, case):
    name, lines, eol, form, sub, want_code, want_screen = case
    d = tempfile.mkdtemp()
    try:
        with open(os.path.join(d, "BIG.SCR"), "wb") as f:
            f.write(encode(lines, eol, form))
        assert os.path.getsize(os.path.join(d, "BIG.SCR")) > WINDOW
        with open(os.path.join(d, "SUB.SCR"), "wb") as f:
            f.write(sub)
        with open(os.path.join(d, "VANO.ERR"), "wb") as f:
            f.write(MESSAGES)
        exe = os.path.join(d, "big")
        os.symlink(os.path.abspath(vano), exe)
        env = dict(os.environ, VANO_TERM="headless")
        env.pop("VANO_SCREEN_DUMP", None)
        p = subprocess.run([exe], cwd=d, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=100)
        screen = p.stdout.decode("utf-8", "replace")
        problems = []
        if p.returncode != want_code:
            problems.append("exit code %d, not %d" % (p.returncode, want_code))
        if want_screen not in screen:
            problems.append("the screen lacks %r" % want_screen)
        if "not shown" in screen:
            problems.append("a line after the failure ran")
        if problems:
            return "%s: %s\nscreen:\n%s\nstderr: %s" % (name, "; ".join(problems), screen[:2000], p.stderr[:500])
        return None
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    a = ap.parse_args()
    failures = [f for f in (run(a.vano, c) for c in CASES) if f]
    for f in failures:
        print("FAIL", f)
    print("%d passed, %d failed" % (len(CASES) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
