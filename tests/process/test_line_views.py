#!/usr/bin/env python3
"""The run loop hands a handler its line where the line lies: in the
script's bytes, or in the "/GOTO" line a false "/IF" keeps in its fast
form. An abort shows the current line, also when the bytes it lay in are
gone by then: Esc at a page prompt of a display line in a loop of a called
script too large to be kept ends that script, and the stop label its
caller named does not exist; a false "/IF" jumps by its fast form to a
label that does not exist. Each case runs with and without the trace
(which runs no fast form): the screens, exit code and standard error must
agree, and the screen must show the line. Under the address sanitizer
the first case also shows that the line's bytes outlive their script."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, main, tests_of  # noqa: E402


def lines(*ls):
    return "".join(line + "\r\n" for line in ls)


# More than the 64 KiB a script ended may keep of its bytes.
PADDING = [f"* padding line {i:05d}, so that the script is too large to be kept" for i in range(1200)]

CASES = [
    # name, files, the line the abort shows
    ("a display line of a called script ended by Esc", {
        "TEST.SCR": lines("/STOP NOWHERE", "/SHOWER"),
        "SHOWER.SCR": lines("/REPEAT", "/INC J", "Shown line %J", "/UNTIL (%J EQ 100)", *PADDING),
    }, "Shown line %J"),
    ("the jump of a false /IF to a missing label", {
        "TEST.SCR": lines(":TOP", "/INC N", "/IF (%N EQ 1) NOWHERE", "/GOTO TOP"),
    }, "/GOTO NOWHERE"),
]


def run(exe, d, files, trace):
    for name in os.listdir(d):
        os.remove(os.path.join(d, name))
    for name, content in files.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(content if isinstance(content, bytes) else content.encode("latin-1"))
    os.symlink(exe, os.path.join(d, "test"))
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_SCREEN_DUMP="dump", VANO_KEYS="<Esc>")
    if trace:
        env["VANO_TRACE"] = "trace.log"
    r = subprocess.run(["./test"], cwd=d, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
    with open(os.path.join(d, "dump"), encoding="utf-8", errors="replace") as f:
        return r.returncode, r.stderr, f.read()


def test_abort_shows_the_line(exe):
    for name, files, shown in CASES:
        with tempfile.TemporaryDirectory() as d:
            fast = run(exe, d, files, False)
            general = run(exe, d, files, True)
        check(name, fast == general, f"with the trace {general[:2]}, without {fast[:2]}")
        check(name, fast[0] == 1, f"exit code {fast[0]}")
        check(name, ("*** LINE : " + shown) in fast[2], "the screen does not show " + shown)


def test_lines_after_vano_are_read_unscrambled(exe):
    """A loop's lines prepared before a "/VANO" are read unscrambled after
    it: the loop's "/UNTIL" reads as another text, and a scrambled line
    after the loop shows how far it counted."""
    shown = "".join(chr(ord(c) ^ 0xA5) for c in "RESULT %I").encode("latin-1")
    files = {"TEST.SCR": lines("/REPEAT", "/INC I", "/(%I EQ 3) /VANO", "/UNTIL (%I EQ 5)").encode() + shown + b"\r\n"}
    with tempfile.TemporaryDirectory() as d:
        code, _, screen = run(exe, d, files, False)
    check("/VANO in a loop", code == 0, f"exit code {code}")
    check("/VANO in a loop", "RESULT 3" in screen, "the screen does not show RESULT 3")


if __name__ == "__main__":
    sys.exit(main(tests_of(globals())))
