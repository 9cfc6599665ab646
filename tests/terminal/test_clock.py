#!/usr/bin/env python3
"""The on-screen clock runs from the terminal's timer: while the script waits
for a key, the clock shows the time of day and keeps it current."""
import datetime
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp


def seconds_of_day(text):
    """hh:mm:ss in the clock's 12-hour form, as seconds into a 12-hour day."""
    h, m, s = (int(x) for x in text.split(":"))
    return (h % 12) * 3600 + m * 60 + s


def test_clock_ticks_while_the_script_waits(vano):
    with tp.Pane(vano, "/CLOCK ON 25 73\nClock on\n/NOSUCH\n") as pane:
        pane.start(record=True)
        pane.wait_text(tp.TERMINAL_WAIT)
        pane.wait_for(lambda rows: re.fullmatch(r"\d\d:\d\d:\d\d", rows[24][72:]), "the clock on row 25")
        first = pane.text()[24][72:]
        now = datetime.datetime.now()
        drift = (seconds_of_day(first) - (now.hour % 12 * 3600 + now.minute * 60 + now.second)) % 43200
        assert min(drift, 43200 - drift) <= 2, "the clock shows %s at %s" % (first, now.time())
        # The recording lags behind the pane: count from where it has the
        # whole first screen.
        sent = len(pane.wait_output(lambda out: tp.TERMINAL_WAIT.encode() in out, "the first screen"))
        pane.wait_for(lambda rows: re.fullmatch(r"\d\d:\d\d:\d\d", rows[24][72:]) and rows[24][72:] != first,
                      "the clock to tick on from %s" % first)
        # Only the changed digits are sent, not the whole screen again.
        grown = len(pane.wait_output(lambda out: len(out) > sent, "the tick")) - sent
        assert grown < 400, "%d bytes sent for a second or two of the clock" % grown
        pane.send("Enter")
        assert pane.exit_code() == 1
        pane.assert_sane_modes()


if __name__ == "__main__":
    tp.main([test_clock_ticks_while_the_script_waits])
