#!/usr/bin/env python3
"""A terminal one or two lines short of 25 (80 x 24 is the default size of
most terminal emulators) shows the screen through a view that follows the
script: the page prompt on row 25, the clock of the demo and "/VERSION"
come into view, and the size notice covers nothing the script wrote. The
terminal is asked for 25 rows (tmux does not grow). On a still shorter
terminal the file picker's highlighted entry stays in view."""
import glob
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
NOTICE = "Please make the terminal at least 80 x 25"


def example(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


def short_pane(vano, script, lines):
    pane = tp.Pane(vano, script, size=(tp.COLS, lines))
    for other in glob.glob(os.path.join(EXAMPLES, "*")):
        if os.path.isfile(other):
            shutil.copy(other, pane.dir)
    return pane


def assert_view_of(pane, want, must_show):
    """The pane shows consecutive rows of the headless screen want (text
    rows), one line possibly the notice over a row that shows nothing, and
    the screen rows must_show (from 1) among them."""
    rows = pane.text()
    rows += [""] * (pane.size[1] - len(rows))
    for top in range(tp.ROWS - len(rows) + 1):
        shown = [top + 1 + i for i, r in enumerate(rows) if NOTICE not in r]
        if all(rows[i] == want[top + i] or (NOTICE in rows[i] and not want[top + i])
               for i in range(len(rows))) and set(must_show) <= set(shown):
            return
    raise AssertionError("the pane is no view of the screen that shows rows %s:\n--- pane:\n%s\n--- screen:\n%s"
                         % (must_show, "\n".join(rows), "\n".join(want)))


def test_page_prompt_in_view(vano):
    # Text on rows 1 to 23, the prompt on row 25; without the notice over any of it.
    script = "".join("Line %02d\n" % i for i in range(1, 24)) + "/PAGE 25\nAfter\n/PAUSE 30\n"
    for lines in (24, 23):
        with short_pane(vano, script, lines) as pane:
            _, snaps = tp.run_headless(vano, pane.dir, "<snap> ")
            want = tp.text_rows(tp.snapshot(snaps, "snap"))
            pane.start(record=True)
            pane.wait_text("Press any key to continue")
            assert_view_of(pane, want, [23, 25])
            pane.wait_output(lambda out: b"\x1b[8;25;80t" in out, "the request for 25 rows")
            pane.send("Escape")
            assert pane.exit_code() == 0
            pane.assert_sane_modes()


def test_examples_and_version_in_view(vano):
    clock = re.compile(r" {72}\d\d:\d\d:\d\d")
    cases = [
        # (what, script, what the last line shows)
        ("the page prompt of SHOW.SCR", example("SHOW.SCR"), lambda r: "Any key: next page" in r),
        ("the clock of DEMO.SCR on row 25", example("DEMO.SCR"), lambda r: clock.fullmatch(r)),
        ("/VERSION", "Top line\n/VERSION\n/PAUSE 30\n", lambda r: "Version:" in r),
    ]
    for what, script, last in cases:
        with short_pane(vano, script, 24) as pane:
            pane.start()
            pane.wait_for(lambda rows: len(rows) == 24 and last(rows[23]), what)
            pane.send("Escape")
            pane.send("Escape")
            assert pane.exit_code() in (0, 1), what


def highlighted_entry(pane):
    """The name on the picker's highlighted line (grey background) in view, or None."""
    for row in pane.capture(rows=pane.size[1]):
        if row[0][0] == "\u2502" and row[2][1] & 0x70 == 0x70:
            return "".join(ch for ch, _ in row[2:14]).strip()
    return None


def test_picker_bar_in_view(vano):
    # The picker's frame ends on row 22: on a terminal shorter than that the
    # highlighted entry, not the frame, is what stays in view as it moves.
    with tp.Pane(vano, "/DIR *.*\nPicked %FILENAME\n", size=(tp.COLS, 12)) as pane:
        for i in range(30):
            open(os.path.join(pane.dir, "F%02d.TXT" % i), "w").close()
        pane.start()
        # (key, the entry highlighted after it; None: any)
        for key, name in (("", "F00.TXT"), ("End", "tmux.conf"), ("Home", ".."), ("PgDn", None), ("Up", None)):
            if key:
                pane.send(key)
            pane.wait_for(lambda _: highlighted_entry(pane) is not None and name in (None, highlighted_entry(pane)),
                          "%s highlighted in view after %r" % (name or "an entry", key))
        pane.send("Escape")
        assert pane.exit_code() == 0
        pane.assert_sane_modes()


if __name__ == "__main__":
    tp.main([test_page_prompt_in_view, test_examples_and_version_in_view, test_picker_bar_in_view])
