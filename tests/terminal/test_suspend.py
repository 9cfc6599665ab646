#!/usr/bin/env python3
"""kill -TSTP, then the shell's fg, while the demo's clock runs: stopped,
the terminal is the shell's again (the cursor visible, the alternate
screen left); resumed, the whole screen is drawn anew, as it was,
however the clock's ticks fall. A stop that cannot be caught (SIGSTOP)
and fg redraw it too."""
import glob
import os
import re
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
CYCLES = 10


def state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def wait_state(pid, wanted, what):
    end = time.time() + tp.WAIT
    while state(pid) not in wanted:
        if time.time() > end:
            raise AssertionError("the program is not %s (state %s)" % (what, state(pid)))
        time.sleep(0.01)


def without_clock(cells):
    """The screen with the clock's cells (row 25, columns 73-80) blank."""
    cells = [list(row) for row in cells]
    cells[24][72:80] = [(" ", 7)] * 8
    return cells


def test_stop_and_continue_with_the_clock(vano):
    with open(os.path.join(EXAMPLES, "DEMO.SCR"), "rb") as f:
        demo = f.read()
    with tp.Pane(vano, demo) as pane:
        for other in glob.glob(os.path.join(EXAMPLES, "*")):
            if os.path.isfile(other):
                shutil.copy(other, pane.dir)
        _, snaps = tp.run_headless(vano, pane.dir, "<snap><Esc>")
        want = without_clock(tp.snapshot(snaps, "snap"))
        pane.start_in_shell()
        clock = lambda rows: len(rows) > 24 and re.fullmatch(r" {72}\d\d:\d\d:\d\d", rows[24])
        pane.wait_for(clock, "the demo's clock")
        pid = int(pane.tmux("display-message", "-p", "-t", "t", "#{pane_pid}").strip())
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            pid = int(f.read().split()[0])
        for cycle in range(1, CYCLES + 1):
            what = "cycle %d" % cycle
            if cycle < CYCLES:
                os.kill(pid, signal.SIGTSTP)
                wait_state(pid, "T", "stopped")
                pane.wait_text("Stopped")
                assert not any("What would you like" in r for r in pane.text()), \
                    "%s: the demo's screen while stopped" % what
                assert pane.cursor()[0], "%s: the cursor must be visible while stopped" % what
                pane.send("clear; fg", "Enter")
            else:
                # A stop that cannot be caught: only the resume is seen.
                os.kill(pid, signal.SIGSTOP)
                wait_state(pid, "T", "stopped")
                pane.wait_text("Stopped")
                pane.send("clear; fg", "Enter")
            wait_state(pid, "SR", "running")
            # A few clock ticks after the repaint, the screen must still be whole.
            pane.wait_for(clock, "%s: the clock again" % what)
            time.sleep(0.3)
            tp.assert_same_screen(without_clock(pane.capture()), want, "%s: the screen after resuming" % what)
            assert clock(pane.text()), "%s: the clock is garbled: %r" % (what, pane.text()[24])
        pane.send("Escape")
        pane.finish_in_shell()
        assert pane.exit_code() == 0
        pane.assert_sane_modes()


if __name__ == "__main__":
    tp.main([test_stop_and_continue_with_the_clock])
