#!/usr/bin/env python3
"""In a terminal, a stop request (SIGTERM from outside, Ctrl-\\ typed) while
a "/WRITE" waits for a FIFO whose reader takes nothing ends the run through
the normal way out: what another channel holds reaches its file, the
terminal is given back and the exit code is the signal's."""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp

SCRIPT = ("/OPEN 1 OUT.TXT W\n/WRITE 1 kept\n/OPEN 2 PIPE W\nWriting\n"
          ":LOOP\n/WRITE 2 %s\n/GOTO LOOP\n" % ("fifo" * 40))


def test_stop_during_a_stalled_fifo_write(vano):
    for what, stop, want in (("SIGTERM", lambda pane: os.kill(pane.program_pid(), signal.SIGTERM), 143),
                             ("Ctrl-\\", lambda pane: pane.send("C-\\"), 130)):
        with tp.Pane(vano, SCRIPT) as pane:
            os.mkfifo(os.path.join(pane.dir, "PIPE"))
            reader = os.open(os.path.join(pane.dir, "PIPE"), os.O_RDONLY | os.O_NONBLOCK)  # never reads
            try:
                pane.start()
                pane.wait_text("Writing")
                time.sleep(0.7)  # the FIFO is full, and Ctrl-\ is no longer a key
                stop(pane)
                code = pane.exit_code()
            finally:
                os.close(reader)
            assert code == want, "%s: exit code %d, stderr %r" % (what, code, pane.stderr())
            with open(os.path.join(pane.dir, "OUT.TXT"), "rb") as f:
                data = f.read()
            assert data == b"kept\n", "%s: the channel holds %r" % (what, data)
            pane.assert_sane_modes()


if __name__ == "__main__":
    tp.main([test_stop_during_a_stalled_fifo_write])
