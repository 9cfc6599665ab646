#!/usr/bin/env python3
"""VANO_SCREEN_SVG writes one SVG image per snapshot, named by number and
kind; an image is valid XML whose glyphs stand in the right cells in the
right colours, whose frame lines are shapes that join, with blinking cells
and the cursor (only where it is shown) marked. A second run
leaves only its own images there. A directory that cannot take images is
refused before the screen opens."""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

NS = "{http://www.w3.org/2000/svg}"
CELL_W, CELL_H, BASELINE = 10, 20, 15
PALETTE = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
           "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"]

SCRIPT = """\
.C 14 1
Yellow on blue & <tags>
.C 135 2
Blinking
.C 7 0
/BOX 10 5 30 8 15 79 Menu
/GETS NAME D "Name:" 10
"""


def run(vano, d, env_extra, keys="<snap>Bob<Enter>"):
    with open(os.path.join(d, "TEST.SCR"), "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    exe = os.path.join(d, "test")
    if not os.path.exists(exe):
        os.symlink(os.path.abspath(vano), exe)
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_KEYS=keys, VANO_CLOCK="1994-12-25 10:00:00", **env_extra)
    return subprocess.run([exe], cwd=d, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=60)


def cells_of(path):
    """The image read back as a grid: (glyph, foreground, blinks) per cell,
    the background colour per cell and the cursor element."""
    root = ET.parse(path).getroot()
    assert root.tag == NS + "svg", root.tag
    assert root.get("width") == "800" and root.get("height") == "500"
    glyphs, ground = {}, {}
    for rect in root.iter(NS + "rect"):
        if rect.get("id") == "cursor" or rect.get("x") is None:
            continue
        x, y, w = int(rect.get("x")), int(rect.get("y")), int(rect.get("width"))
        for c in range(x // CELL_W, (x + w) // CELL_W):
            ground[(y // CELL_H + 1, c + 1)] = rect.get("fill")
    for text in root.iter(NS + "text"):
        xs = [int(v) for v in text.get("x").split()]
        row = (int(text.get("y")) - BASELINE) // CELL_H + 1
        assert len(xs) == len(text.text), "one x position per glyph"
        for x, ch in zip(xs, text.text):
            glyphs[(row, x // CELL_W + 1)] = (ch, text.get("fill"), text.get("class") == "blink")
    cursor = root.find(NS + "rect[@id='cursor']")
    return glyphs, ground, cursor


def shapes_of(path):
    """The line and block shapes: for each cell, its colour and the
    rectangles of its strokes, relative to the cell."""
    cells = {}
    for p in ET.parse(path).getroot().iter(NS + "path"):
        for x, y, w, h in re.findall(r"M(\d+) (\d+)h(\d+)v(\d+)h-\d+z", p.get("d")):
            x, y, w, h = int(x), int(y), int(w), int(h)
            key = (y // CELL_H + 1, x // CELL_W + 1)
            cell = cells.setdefault(key, (p.get("fill"), []))
            cell[1].append((x % CELL_W, y % CELL_H, w, h))
    return cells


def reaches(strokes, edge):
    """Whether a stroke of the cell touches its top, bottom, left or right edge."""
    return any({"top": y == 0, "bottom": y + h == CELL_H, "left": x == 0, "right": x + w == CELL_W}[edge]
               for x, y, w, h in strokes)


def row_text(glyphs, row, col, n):
    return "".join(glyphs.get((row, c), (" ",))[0] for c in range(col, col + n))


def check_image(path):
    glyphs, ground, cursor = cells_of(path)
    assert row_text(glyphs, 1, 1, 23) == "Yellow on blue & <tags>", row_text(glyphs, 1, 1, 23)
    assert glyphs[(1, 1)] == ("Y", PALETTE[14], False)
    assert ground.get((1, 1)) == PALETTE[1] and ground.get((1, 23)) == PALETTE[1]
    assert ground.get((1, 24)) is None, "black ground is the image's own"
    assert row_text(glyphs, 2, 1, 8) == "Blinking"
    assert glyphs[(2, 1)] == ("B", PALETTE[7], True), glyphs[(2, 1)]
    assert ground.get((2, 1)) == PALETTE[2]
    # The box: frame in the colour given, its title white on red; its lines
    # are shapes (no glyph), each joining its neighbours: "╒" reaches right
    # and down, "═" from edge to edge, "│" from top to bottom.
    assert row_text(glyphs, 5, 10, 21) == "        Menu         ", row_text(glyphs, 5, 10, 21)
    assert glyphs[(5, 18)] == ("M", PALETTE[15], False) and ground.get((5, 18)) == PALETTE[4]
    shapes = shapes_of(path)
    frame = [(5, c) for c in range(10, 31) if not 18 <= c <= 21] + [(8, c) for c in range(10, 31)] + \
        [(r, c) for r in (6, 7) for c in (10, 30)]
    for cell in frame:
        assert cell in shapes and shapes[cell][0] == PALETTE[15], (cell, shapes.get(cell))
    assert set(shapes) == set(frame), "shapes only where the frame is: %s" % sorted(set(shapes) ^ set(frame))
    corner, double, side = shapes[(5, 10)][1], shapes[(5, 11)][1], shapes[(6, 10)][1]
    assert reaches(corner, "right") and reaches(corner, "bottom") and not reaches(corner, "top"), corner
    assert len(double) == 2 and all(x == 0 and w == CELL_W for x, _, w, _ in double), double
    assert len(side) == 1 and side[0][1] == 0 and side[0][3] == CELL_H, side
    # The prompt is on row 3 and the cursor waits in its field.
    assert row_text(glyphs, 3, 1, 5) == "Name:"
    assert cursor is not None, "the input field shows the cursor"
    col = int(cursor.get("x")) // CELL_W + 1
    row = int(cursor.get("y")) // CELL_H + 1
    assert row == 3 and col > 5, (col, row)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    a, _ = ap.parse_known_args()
    failures = 0
    with tempfile.TemporaryDirectory() as d:
        r = run(a.vano, d, {"VANO_SCREEN_SVG": "shots"})
        assert r.returncode == 0, r.stderr
        names = sorted(os.listdir(os.path.join(d, "shots")))
        assert names == ["001-snap.svg", "002-end.svg", "003-exit.svg"], names
        check_image(os.path.join(d, "shots", "001-snap.svg"))
        # The end screen holds the typed name; the images are the same with
        # a dump file as without.
        glyphs, _, cursor = cells_of(os.path.join(d, "shots", "002-end.svg"))
        assert "Bob" in row_text(glyphs, 3, 1, 30)
        assert cursor is None, "no cursor once the input is done"
        before = open(os.path.join(d, "shots", "001-snap.svg"), "rb").read()
        # A second run leaves only its own images; other files stay.
        for name in ("004-snap.svg", "notes.txt"):
            open(os.path.join(d, "shots", name), "w").close()
        r = run(a.vano, d, {"VANO_SCREEN_SVG": "shots", "VANO_SCREEN_DUMP": "dump"})
        assert r.returncode == 0, r.stderr
        assert open(os.path.join(d, "shots", "001-snap.svg"), "rb").read() == before
        names = sorted(os.listdir(os.path.join(d, "shots")))
        assert names == ["001-snap.svg", "002-end.svg", "003-exit.svg", "notes.txt"], names
    with tempfile.TemporaryDirectory() as d:
        open(os.path.join(d, "plain"), "w").close()
        for target in ("plain", "missing/deeper"):
            r = run(a.vano, d, {"VANO_SCREEN_SVG": target})
            if r.returncode != 2 or b"VANO_SCREEN_SVG" not in r.stderr:
                print("FAIL: VANO_SCREEN_SVG=%s gave exit %d: %r" % (target, r.returncode, r.stderr))
                failures += 1
    print("%d passed, %d failed" % (2 - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
