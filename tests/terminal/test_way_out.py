#!/usr/bin/env python3
"""Ctrl-\\ is the way out from the keyboard: typed twice within a second it
ends the run in every state as SIGINT does, with the channels written, the
terminal given back and exit code 130. Once is enough while the script asks
for no key (a busy loop, an endless read); a script that reads keys gets a
single one as a key like any other."""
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


def test_twice_ends_every_input_loop(vano):
    opening = "/OPEN 1 OUT.TXT W\n/WRITE 1 kept\n"
    cases = [
        ("a /GETC loop", ':LOOP\n/GETC "Key?" Q\n/GOTO LOOP\n'),
        ("a /GOTOC loop", ':LOOP\n/GOTOC "Key?" 12\n:1\n:2\n/GOTO LOOP\n'),
        ("an /INKEY loop", 'Key?\n:LOOP\n/INKEY q DONE\n/GOTO LOOP\n:DONE\n'),
        ("a /GETS field", '/GETS NAME NAME "Key?"\n'),
        ("a /GETN field", '/GETN N "Key?" 1 9\n'),
    ]
    for what, loop in cases:
        with tp.Pane(vano, opening + loop) as pane:
            pane.start()
            pane.wait_text("Key?")
            pane.send("C-\\")
            pane.send("C-\\")
            code = pane.exit_code()
            assert code == 130, "%s: exit code %d" % (what, code)
            with open(os.path.join(pane.dir, "OUT.TXT"), "rb") as f:
                assert f.read().startswith(b"kept\n"), "%s: the channel was not written" % what
            assert any("Key?" in r for r in pane.text()), "%s: the final screen is gone" % what
            pane.assert_sane_modes()


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def test_an_inkey_loop_sleeps(vano):
    """A loop polling with "/INKEY" takes a few percent of one core at most:
    the processor time the process used over three seconds."""
    script = 'Waiting\n:LOOP\n/INKEY q DONE\n/GOTO LOOP\n:DONE\n'
    with tp.Pane(vano, script) as pane:
        pane.start()
        pane.wait_text("Waiting")
        pid = pane.program_pid()
        before, start = cpu_seconds(pid), time.monotonic()
        time.sleep(3)
        used, passed = cpu_seconds(pid) - before, time.monotonic() - start
        assert used < 0.15 * passed, "%.2f s of processor time in %.2f s" % (used, passed)
        pane.send("q")
        assert pane.exit_code() == 0


if __name__ == "__main__":
    tp.main([test_way_out_while_busy, test_scripts_that_read_keys_get_it, test_twice_ends_every_input_loop,
             test_an_inkey_loop_sleeps])
