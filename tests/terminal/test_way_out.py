#!/usr/bin/env python3
"""Ctrl-\\ is the way out from the keyboard: typed while the script asks for
no key (a busy loop, an endless read) it ends the run as SIGINT does, with
the channels written, the terminal given back and exit code 130; a script
that reads keys gets it as a key like any other."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp


def press_ctrl_backslash(vano, script, shown):
    """Starts the script in a pane and types Ctrl-\\ once it shows the text
    and has asked for no key for longer than Ctrl-\\ stays a key."""
    pane = tp.Pane(vano, script)
    try:
        pane.start()
        pane.wait_text(shown)
        time.sleep(0.7)
        pane.send("C-\\")
    except BaseException:
        pane.close()
        raise
    return pane


def test_way_out_while_busy(vano):
    cases = [
        ("a loop of lines", "/OPEN 1 OUT.TXT W\n/WRITE 1 kept\nWorking\n:LOOP\n/GOTO LOOP\n"),
        ("a line that never ends", "/OPEN 1 OUT.TXT W\n/WRITE 1 kept\n/OPEN 2 /dev/zero R\nWorking\n/READ 2\n"),
    ]
    for what, script in cases:
        with press_ctrl_backslash(vano, script, "Working") as pane:
            code = pane.exit_code()
            assert code == 130, "%s: exit code %d" % (what, code)
            with open(os.path.join(pane.dir, "OUT.TXT"), "rb") as f:
                assert f.read() == b"kept\n", "%s: the channel was not written" % what
            assert any("Working" in r for r in pane.text()), "%s: the final screen is gone" % what
            pane.assert_sane_modes()


def test_scripts_that_read_keys_get_it(vano):
    cases = [
        ("a key read", '/GETC "Key?" ~028\ngot the key\n/GETC "More?" ""\n'),
        ("a polling loop", 'Key?\n:POLL\n/INKEY ~028 GOT\n/GOTO POLL\n:GOT\ngot the key\n/GETC "More?" ""\n'),
    ]
    for what, script in cases:
        with press_ctrl_backslash(vano, script, "Key?") as pane:
            pane.wait_text("More?")
            pane.send("x")
            code = pane.exit_code()
            assert code == 0, "%s: exit code %d" % (what, code)


if __name__ == "__main__":
    tp.main([test_way_out_while_busy, test_scripts_that_read_keys_get_it])
