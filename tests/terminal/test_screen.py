#!/usr/bin/env python3
"""The screen in a real terminal: glyphs, colours and control bytes drawn as
the headless dump shows them, the cursor hidden while the script runs, and
the final screen left in the terminal after the run."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp

# Bytes the script language or the text stream gives a meaning of their own
# (line ends, bell, backspace, tab, end of file, substitution, mark-up, "&").
SPECIAL = {0, 7, 8, 9, 10, 13, 26} | set(b"%~{}@$&") | {174, 175}
GLYPHS = bytes(b for b in range(256) if b not in SPECIAL)

SCRIPT = (
    b"Glyphs:\r\n"
    + b"".join(b"G " + GLYPHS[i:i + 64] + b"\r\n" for i in range(0, len(GLYPHS), 64))
    + b"Esc: \x1b[31mred\x1b[2J\x1b[H\x1b]0;title\x1b\\ \x1b(0qqq\x1b(B\x9b31m end\r\n"
    + b"\xafYE\xaeyellow \xafc 15 1\xaewhite on blue\xafNO\xae \xaf+RE\xaeblinking red\xafNO\xae\r\n"
    + b"\xafc 0 7\xaeblack on grey\xafNO\xae \xafGY\xaedark grey\xafNO\xae \xafc 9 4\xaelight blue on red\xafNO\xae\r\n"
    + b"/NOSUCH\r\n"
)


def check_terminal(vano, term, prefix=""):
    with tp.Pane(vano, SCRIPT, term=term, prefix=prefix) as pane:
        code, snaps = tp.run_headless(vano, pane.dir)
        pane.start(record=True)
        pane.wait_text(tp.TERMINAL_WAIT)
        tp.assert_same_screen(pane.capture(), tp.snapshot(snaps, "exit"),
                              "%s: the screen while the script waits" % term)
        rows = pane.text()
        esc_row = [r for r in rows if r.startswith("Esc:")]
        assert esc_row and "\u2190[31mred\u2190[2J\u2190[H\u2190]0;title\u2190\\" in esc_row[0], \
            "escape bytes must show as glyphs: %r" % esc_row
        sent = pane.wait_output(lambda out: tp.TERMINAL_WAIT.encode() in out, "the abort's wait")
        for raw in (b"\x1b]0;title", b"\x1b(0qqq", b"\x1b[31mred", b"\x9b31m"):
            assert raw not in sent, "the script's bytes %r reached the terminal raw" % raw
        visible, _, _ = pane.cursor()
        assert not visible, "the cursor must be hidden outside input"

        pane.send("Enter")
        assert pane.exit_code() == code == 1
        tp.assert_same_screen(pane.capture(), tp.kept_screen(snaps, False), "%s: the terminal after the run" % term)
        visible, _, row = pane.cursor()
        assert visible, "the cursor must be visible after the run"
        last = max(i for i, r in enumerate(pane.text()) if r) + 1
        assert row > last, "the cursor must be below the final screen"
        pane.assert_sane_modes()


def test_sixteen_colours(vano):
    check_terminal(vano, "tmux-256color")


def test_eight_colours_with_bold(vano):
    check_terminal(vano, "screen")


def test_glyphs_without_a_utf8_locale(vano):
    check_terminal(vano, "tmux-256color", prefix="LC_ALL=C LANG=C")


# Display lines run again and again (by the parts they keep), in UTF-8:
# references with pictures, mark-up, a continued line, lines that wrap and
# scroll the window (short of a page prompt).
LOOP_SCRIPT = "\r\n".join([
    "/SET NAME Anna", "/MATH PRICE 12.5", "/REPEAT", "/INC I",
    "Item %I(#######): »YE«%NAME»NO« costs %PRICE(###.##) each »c 15 1«Größe»NO« and more to wrap the row",
    "»+RE«%I(@@)»NO«&", " then " + "long " * 20,
    "/UNTIL (%I EQ 7)", "/NOSUCH", ""])


def test_lines_shown_again(vano):
    with tp.Pane(vano, LOOP_SCRIPT, term="tmux-256color") as pane:
        code, snaps = tp.run_headless(vano, pane.dir)
        pane.start()
        pane.wait_text(tp.TERMINAL_WAIT)
        tp.assert_same_screen(pane.capture(), tp.snapshot(snaps, "exit"), "the screen of the lines shown again")
        pane.send("Enter")
        assert pane.exit_code() == code == 1


if __name__ == "__main__":
    tp.main([test_sixteen_colours, test_eight_colours_with_bold, test_glyphs_without_a_utf8_locale,
             test_lines_shown_again])
