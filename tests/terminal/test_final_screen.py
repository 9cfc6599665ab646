#!/usr/bin/env python3
"""The final screen printed into the terminal after the run, whatever the
terminal can do: without an alternate screen (the Linux console, VT
terminals) the run's own screen is replaced by it, nothing stale stays;
on a monochrome terminal highlighted text stays reverse video; NO_COLOR
prints it without colours; the background 0 (and light grey on it) are the
terminal's own; a pane narrower than 80 columns gets each row cut at its
width."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp

COLOURED = "»c 14 1«Done:»gy« 3 files »BO« black on grey »NO«\n»RE«Red»NO« last line\n"
ABORTING = "Before the end\n/NOSUCH\n"
# The bytes that leave the alternate screen: the printout follows them.
LEAVE = b"\x1b[?1049l"


def printout(pane, last):
    """What was printed after the alternate screen was left, once it holds last."""
    def after(out):
        return out[out.rindex(LEAVE) + len(LEAVE):] if LEAVE in out else b""
    return after(pane.wait_output(lambda out: last in after(out), "the printout"))


def test_without_alternate_screen(vano):
    # (script, exit code, banner, keys headless, keys in the pane)
    runs = [(COLOURED, 0, True, "", ()), ("Hello\n/HALT 3\nNot shown\n", 3, False, "", ()),
            (ABORTING, 1, False, "<Esc>", ("Escape",))]
    for term in ("linux", "vt100", "vt220", "ansi"):
        for script, expected, banner, keys, tmux_keys in runs:
            with tp.Pane(vano, script, term=term) as pane:
                code, snaps = tp.run_headless(vano, pane.dir, keys)
                pane.start()
                for k in tmux_keys:
                    pane.wait_text(tp.TERMINAL_WAIT)
                    pane.send(k)
                what = "%s, exit %d" % (term, expected)
                assert pane.exit_code() == expected == code, what
                want = tp.kept_screen(snaps, banner)
                if term in ("linux", "ansi"):
                    tp.assert_same_screen(pane.capture(), want, "%s: the terminal after the run" % what)
                else:
                    assert pane.text() == tp.text_rows(want)[:len(pane.text())], \
                        "%s: the terminal after the run:\n%s" % (what, "\n".join(pane.text()))
                assert not any(tp.TERMINAL_WAIT in r for r in pane.text()), "%s: the wait stays" % what
                assert pane.cursor()[0], "%s: the cursor must be visible" % what
                pane.assert_sane_modes()


def row_of(cells, text):
    return next(row for row in cells if "".join(ch for ch, _ in row).startswith(text))


def test_monochrome_keeps_reverse_video(vano):
    with tp.Pane(vano, COLOURED, term="xterm-mono") as pane:
        pane.start()
        assert pane.exit_code() == 0
        row = row_of(pane.capture(), "Done:")
        cell = row["".join(ch for ch, _ in row).index("black on grey")]
        assert cell[1] == 0x70, "black on grey printed as %02x, not in reverse video" % cell[1]


def test_no_color_and_the_default_background(vano):
    colour = re.compile(rb"\x1b\[(?:[0-9;]*;)?(?:3[0-9]|4[0-9]|9[0-7]|10[0-7]|38|48)[;m]")
    for no_color in (False, True):
        prefix = "NO_COLOR=1" if no_color else ""
        with tp.Pane(vano, COLOURED + "/NOSUCH\n", prefix=prefix) as pane:
            pane.start(record=True)
            pane.wait_text(tp.TERMINAL_WAIT)
            pane.send("Enter")
            assert pane.exit_code() == 1
            printed = printout(pane, b"/NOSUCH")
            assert b"Red" in printed and b"black on grey" in printed, printed
            if no_color:
                assert not colour.search(printed), "NO_COLOR: colours printed: %r" % printed
                assert b"\x1b" not in pane.stderr().encode(), "NO_COLOR: escapes on standard error"
                cell = row_of(pane.capture(), "Done:")[len("Done: 3 files  ")]
                assert cell == ("b", 0x70), "NO_COLOR: black on grey printed as %r" % (cell,)
            else:
                assert b"\x1b[40m" not in printed and b"\x1b[37m" not in printed, \
                    "light grey on black printed in explicit colours: %r" % printed
                assert re.search(rb"\x1b\[(?:[0-9;]*;)?91m[^\x1b]*Red", printed), printed


def test_narrow_pane_cuts_rows(vano):
    script = "A" * 80 + "B" * 70 + "\nshort\n"
    with tp.Pane(vano, script, size=(60, 30)) as pane:
        pane.start()
        assert pane.exit_code() == 0
        rows = [r for r in pane.text() if r]
        assert rows[:3] == ["A" * 60, "B" * 60, "short"], "the rows are not cut at 60:\n" + "\n".join(rows)


if __name__ == "__main__":
    tp.main([test_without_alternate_screen, test_monochrome_keeps_reverse_video,
             test_no_color_and_the_default_background, test_narrow_pane_cuts_rows])
