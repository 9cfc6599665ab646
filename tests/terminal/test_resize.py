#!/usr/bin/env python3
"""A resize redraws at once: a smaller terminal shows the part of the screen
that fits, the rows up to the one written last, and a one-line notice
asking for 80 x 25; a larger one shows the screen at the top-left with the
rest blank."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp

SCRIPT = "".join("Row %02d %s\n" % (i, "=" * 60 + "|" + "x" * 8) for i in range(1, 23)) + "/NOSUCH\n"


def test_resize_redraws(vano):
    with tp.Pane(vano, SCRIPT) as pane:
        _, snaps = tp.run_headless(vano, pane.dir)
        want = tp.text_rows(tp.snapshot(snaps, "exit"))
        pane.start()
        pane.wait_text(tp.TERMINAL_WAIT)

        pane.tmux("resize-window", "-t", "t", "-x", "60", "-y", "20")
        # The redraw may still be on its way when the notice shows: wait for
        # the whole of it. The abort's last line is on row 25; no row shows
        # nothing, so the notice takes the line farthest from it.
        fits = [w[:60].rstrip() for w in want[6:25]]
        pane.wait_for(lambda rows: len(rows) == 20 and "80 x 25" in rows[0] and rows[1:] == fits,
                      "the size notice over the part that fits")

        pane.tmux("resize-window", "-t", "t", "-x", "100", "-y", "30")
        pane.wait_for(lambda rows: len(rows) == 30 and rows[:25] == want and not any(rows[25:]),
                      "the whole screen at the top-left, the rows below it blank")

        pane.send("Enter")
        assert pane.exit_code() == 1
        pane.assert_sane_modes()


if __name__ == "__main__":
    tp.main([test_resize_redraws])
