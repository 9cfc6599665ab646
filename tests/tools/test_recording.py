#!/usr/bin/env python3
"""VANO_RECORD writes an asciicast v2 recording of the run: replayed through
a terminal emulator (pyte), it ends on the screen of the headless dump's last
snapshot, cell for cell and colour for colour, with the cursor where the dump
has it. A headless recording is the same every time, its times never go
back, and a clock shows every second it ran. A file that cannot be written
is refused before the script runs."""
import argparse
import json
import os
import subprocess
import sys
import tempfile

try:
    import pyte
except ImportError:
    # The distribution's package, when the tests run under another python.
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        import pyte
    except ImportError:
        print("SKIP: python3-pyte is not installed")
        sys.exit(77)

PALETTE = ["000000", "0000aa", "00aa00", "00aaaa", "aa0000", "aa00aa", "aa5500", "aaaaaa",
           "555555", "5555ff", "55ff55", "55ffff", "ff5555", "ff55ff", "ffff55", "ffffff"]

# (name, script bytes in code page 437, keys)
CASES = [
    ("box, clock and input",
     b'.C 14 1\nHello \xafBWORLD\xae there\n/BOX 10 5 30 8 15 79 Menu\n/CLOCK ON 3 1\n/PAUSE 3\n'
     b'/CLOCK OFF\n/GETS NAME D "Name:" 10\n',
     "<wait:4>Bob<wait:1.5><Enter>"),
    ("blinking, glyphs, the last cell",
     b'.C 135 2\nBlink \x01\x02\x03 \xb0\xb1\xb2\xdb \x9b\x9c\x9d\n.C 15 4\n/BOX 60 20 80 25 15 79 End\n'
     b'/GETS X D "?" 3\n',
     "<wait:0.5>ab<Enter>"),
]


def run(vano, d, script, keys, extra):
    with open(os.path.join(d, "T.SCR"), "wb") as f:
        f.write(script)
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_KEYS=keys, VANO_CLOCK="1994-12-25 10:00:00", **extra)
    return subprocess.run([vano, "T.SCR"], cwd=d, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=60)


def last_dump(path):
    """The last snapshot of a dump: (rows of text, rows of attribute bytes, cursor)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = max(i for i, l in enumerate(lines) if l.startswith("=== screen "))
    col, row = lines[start].split("cursor=")[1].split()[0].split(",")
    text = lines[start + 1:start + 26]
    attrs = [[int(l[i:i + 2], 16) for i in range(0, 160, 2)] for l in lines[start + 27:start + 52]]
    return text, attrs, (int(col), int(row))


def replay(events, until=None):
    screen = pyte.Screen(80, 25)
    stream = pyte.Stream(screen)
    for when, kind, data in events:
        if until is not None and when > until:
            break
        assert kind == "o", kind
        stream.feed(data)
    return screen


def read_cast(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    header = json.loads(lines[0])
    return header, [json.loads(l) for l in lines[1:]]


def check_case(vano, name, script, keys):
    with tempfile.TemporaryDirectory() as d:
        r = run(vano, d, script, keys, {"VANO_RECORD": "run.cast", "VANO_SCREEN_DUMP": "dump.txt"})
        assert r.returncode == 0, (name, r.returncode, r.stderr)
        header, events = read_cast(os.path.join(d, "run.cast"))
        assert header["version"] == 2 and header["width"] == 80 and header["height"] == 25, header
        times = [e[0] for e in events]
        assert times == sorted(times) and times[0] == 0, (name, times)
        screen = replay(events)
        text, attrs, cursor = last_dump(os.path.join(d, "dump.txt"))
        for r_ in range(25):
            assert screen.display[r_] == text[r_], (name, r_ + 1, screen.display[r_], text[r_])
            for c in range(80):
                cell, a = screen.buffer[r_][c], attrs[r_][c]
                want = (PALETTE[a & 15], PALETTE[(a >> 4) & 7])
                assert (cell.fg, cell.bg) == want, (name, r_ + 1, c + 1, cell, hex(a))
        assert (screen.cursor.x + 1, screen.cursor.y + 1) == cursor, (name, screen.cursor.x, screen.cursor.y,
                                                                      cursor)
        with open(os.path.join(d, "run.cast"), "rb") as f:
            first = f.read()
        run(vano, d, script, keys, {"VANO_RECORD": "run.cast"})
        with open(os.path.join(d, "run.cast"), "rb") as f:
            assert f.read() == first, (name, "a second run recorded differently")
        return events


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    ap.add_argument("--check")
    args = ap.parse_args()
    vano = os.path.abspath(args.vano)
    for name, script, keys in CASES:
        events = check_case(vano, name, script, keys)
        if name.startswith("box"):
            # The clock, started at 10:00:00, shows each second as it passes.
            for t in (1, 2, 3):
                row = replay(events, until=t + 0.5).display[2][:8]
                assert row == "10:00:%02d" % (t - 1), (t, row)
    with tempfile.TemporaryDirectory() as d:
        r = run(vano, d, b"Hello\n", "", {"VANO_RECORD": os.path.join(d, "none", "run.cast")})
        assert r.returncode == 2 and b"VANO_RECORD: cannot write" in r.stderr, (r.returncode, r.stderr)
        assert b"Hello" not in r.stdout, r.stdout
    print("ok")


if __name__ == "__main__":
    main()
