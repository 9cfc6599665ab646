#!/usr/bin/env python3
"""The cursor: at the end of the run it gets the terminal's own shape back
(DECSCUSR 0, not the steady block of the description's reset string), and
while an input shows it, the clock's redraws do not carry it to the clock
and back: cells away from it are drawn with the cursor hidden."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp

INPUT = '/CLOCK ON 25 73\n/GETS NAME NAME "Name?" 10\nHello %NAME\n'
SEQUENCE = re.compile(rb"\x1b(\[[0-9;?]*[ -/]*[@-~]|[()][0-9A-Za-z]|.)")
SHOW, HIDE = b"\x1b[?25h", b"\x1b[?25l"


def printed_while_visible(output, start):
    """The characters written from start on while the cursor was visible."""
    visible, shown = False, bytearray()
    i = 0
    while i < len(output):
        m = SEQUENCE.match(output, i)
        if m:
            if m.group(0) == SHOW:
                visible = True
            elif m.group(0) == HIDE:
                visible = False
            i = m.end()
            continue
        if visible and i >= start and output[i] >= 0x20:
            shown.append(output[i])
        i += 1
    return bytes(shown)


def test_clock_leaves_the_visible_cursor_alone(vano):
    with tp.Pane(vano, INPUT) as pane:
        pane.start(record=True)
        pane.wait_text("Name?")
        pane.wait_for(lambda rows: len(rows) > 24 and re.search(r"\d\d:\d\d:\d\d", rows[24]), "the clock")
        assert pane.cursor()[0], "the cursor must show in the input"
        start = len(pane.output())
        time.sleep(2.2)
        during = pane.output()[start:]
        assert re.search(rb"\d", during), "the clock drew nothing"
        out = pane.output()
        drawn = printed_while_visible(out, out.index(b"Name?") + 5)
        assert not re.search(rb"\d", drawn), "the clock was drawn with the cursor visible: %r" % drawn
        pane.send("Anna", "Enter")
        assert pane.exit_code() == 0
        styles = re.findall(rb"\x1b\[(\d) q", pane.wait_output(lambda out: b"Complete!" in out, "the banner"))
        assert styles and styles[-1] == b"0", "the last cursor style sent is %r, not the terminal's own" % styles


if __name__ == "__main__":
    tp.main([test_clock_leaves_the_visible_cursor_alone])
