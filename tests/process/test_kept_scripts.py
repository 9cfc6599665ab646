#!/usr/bin/env python3
"""A called script found kept (its bytes, labels and prepared lines from
its last call, its file unchanged since) and a caller that goes on with its
own bytes at the return end as scripts read anew each time end. With the
trace on every script is read anew, so each case runs both ways: the
screens, exit code, output and the log each writes must agree, and each
case's log must hold what the files said when they were called.

The cases change the files between calls: the called script rewritten by
the run with a text of the same size, erased, or the caller rewritten by
the script it called. The files are made a moment before the run starts,
so that they count as settled. The test asks the program
(VANO_FAST_COUNT) how many calls found their script kept and how many
returns went on with the caller's bytes, and fails when none did without
the trace, or any did with it."""
import argparse
import os
import sys
import tempfile
import time

import checks


def lines(*ls):
    return "".join(line + "\r\n" for line in ls)


# A called script with a loop, a subroutine and a jump: what it keeps from
# one call to the next.
WORKER = lines("/MATH N 0", ":AGAIN", "/INC N", "/GOSUB ADD %N", "/IF (%N EQ 5) AGAIN", "/ENDEXEC",
               ":ADD", "/SET LAST %ADD01-%WORKER01", "/RETURN")

CASES = [
    # name, files, what the log must hold, exit code
    ("unchanged", {
        "TEST.SCR": lines("/OPEN 3 LOG.TXT W", "/REPEAT", "/INC I", "/WORKER %I", "/WRITE 3 \"%LAST\"",
                          "/UNTIL (%I EQ 20)", "/CLOSE 3"),
        "WORKER.SCR": WORKER,
    }, "".join(f"5-{i}\r\n" for i in range(1, 21)), 0),
    ("called script rewritten between calls", {
        "TEST.SCR": lines("/OPEN 3 LOG.TXT W", "/REPEAT", "/INC I", "/SAY", "/WRITE 3 \"%LAST\"",
                          "/IF (%I EQ 3) BACK", "/OPEN 2 SAY.SCR W", "/WRITE 2 \"/SET LAST new\"", "/CLOSE 2",
                          ":BACK", "/UNTIL (%I EQ 6)", "/CLOSE 3"),
        "SAY.SCR": lines("/SET LAST old"),
    }, "old\r\n" * 3 + "new\r\n" * 3, 0),
    ("called script erased between calls", {
        "TEST.SCR": lines("/OPEN 3 LOG.TXT W", "/REPEAT", "/INC I", "/SAY", "/WRITE 3 \"%LAST %I\"",
                          "/(%I EQ 3) /ERASE SAY.SCR N", "/UNTIL (%I EQ 6)", "/CLOSE 3"),
        "SAY.SCR": lines("/SET LAST said"),
    }, "said 1\r\nsaid 2\r\nsaid 3\r\n", None),
    ("caller rewritten by the script it called", {
        "TEST.SCR": lines("/OPEN 3 LOG.TXT W", "/REPEAT", "/INC I", "/WORKER %I", "/WRITE 3 A-%I",
                          "/(%I EQ 4) /CHANGE", "/UNTIL (%I EQ 6)", "/CLOSE 3"),
        "WORKER.SCR": WORKER,
        # The caller's lines after the call write B instead of A.
        "CHANGE.SCR": lines("/OPEN 2 TEST.SCR W",
                            "/WRITE 2 \"/OPEN 3 LOG.TXT W\"", "/WRITE 2 \"/REPEAT\"", "/WRITE 2 \"/INC I\"",
                            "/WRITE 2 \"/WORKER %%I\"", "/WRITE 2 \"/WRITE 3 B-%%I\"",
                            "/WRITE 2 \"/(%%I EQ 4) /CHANGE\"", "/WRITE 2 \"/UNTIL (%%I EQ 6)\"",
                            "/WRITE 2 \"/CLOSE 3\"", "/CLOSE 2"),
    }, None, 0),
]


def run(exe, d, files, trace):
    for name in os.listdir(d):
        if name != "test":
            os.remove(os.path.join(d, name))
    for name, content in files.items():
        with open(os.path.join(d, name), "w", newline="") as f:
            f.write(content)
    # Files changed in the last tenth of a second are read anew.
    time.sleep(0.15)
    ended, counts = checks.run_counted(exe, d, " " * 10, trace, kept=("dump", "LOG.TXT", "TEST.SCR"))
    return ended, counts.get("call", 0) + counts.get("return", 0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    a = ap.parse_args()
    failures = 0
    with tempfile.TemporaryDirectory() as d:
        exe = os.path.join(d, "test")
        os.symlink(os.path.abspath(a.vano), exe)
        for name, files, log, code in CASES:
            (plain, kept), (traced, traced_kept) = run(exe, d, files, False), run(exe, d, files, True)
            print(f"{name}: {kept} calls and returns kept")
            problems = []
            if plain != traced:
                problems.append("ends otherwise with the trace on")
            if not kept:
                problems.append("kept no script")
            if traced_kept:
                problems.append(f"kept {traced_kept} with the trace on")
            if log is not None and plain[4] != log.encode():
                problems.append(f"logged {plain[4]!r}, not {log.encode()!r}")
            if code is not None and plain[0] != code:
                problems.append(f"ended with {plain[0]}: {plain[2]!r}")
            if code is None and (plain[0] == 0 or b"no script SAY.SCR" not in plain[2]):
                problems.append(f"did not abort for the missing script: {plain[0]} {plain[2]!r}")
            if name.startswith("caller") and b"B-6" not in (plain[4] or b""):
                problems.append(f"did not go on with the caller's new lines: {plain[4]!r}")
            for p in problems:
                print(f"{name}: {p}", file=sys.stderr)
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
