#!/usr/bin/env python3
"""Every way out gives the terminal back: echo and canonical input on, the
cursor visible, and (except after a crash) the screen as the script left it
printed into the terminal, after a normal end followed by the banner."""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp

WAITING = "Before the end\n/NOSUCH\n"       # the abort waits for a key
BUSY = "Working\n:LOOP\n/GOTO LOOP\n"       # never waits for anything


def check_end_like_headless(vano, script, expected_code, banner, keys="", tmux_keys=()):
    with tp.Pane(vano, script) as pane:
        code, snaps = tp.run_headless(vano, pane.dir, keys)
        assert code == expected_code, "headless exit code %d" % code
        pane.start()
        for k in tmux_keys:
            pane.wait_text(tp.TERMINAL_WAIT)
            pane.send(k)
        assert pane.exit_code() == expected_code
        tp.assert_same_screen(pane.capture(), tp.kept_screen(snaps, banner), "the terminal after the run")
        assert pane.cursor()[0], "the cursor must be visible after the run"
        pane.assert_sane_modes()
        if expected_code == 1:
            assert "TEST.SCR:2: abort 31: " in pane.stderr(), "the abort's line: %r" % pane.stderr()


def test_normal_end_halt_and_abort(vano):
    check_end_like_headless(vano, "»c 14 1«Done:»gy« 3 files\nLast line\n", 0, True)
    check_end_like_headless(vano, "Hello\n/RETURNCODE 5\n", 5, True)
    check_end_like_headless(vano, "Hello\n/HALT 3\nNot shown\n", 3, False)
    check_end_like_headless(vano, WAITING, 1, False, "<Esc>", ["Escape"])


def test_signals_from_outside(vano):
    # (script, what it shows when the signal comes, what stays in the terminal)
    cases = [(WAITING, tp.TERMINAL_WAIT, "*** ABORT: ", s) for s in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)]
    cases.append((BUSY, "Working", "Working", signal.SIGTERM))
    for script, shown, kept, sig in cases:
        with tp.Pane(vano, script) as pane:
            pane.start()
            pane.wait_text(shown)
            os.kill(pane.program_pid(), sig)
            code = pane.exit_code()
            what = "%s while showing %r" % (signal.Signals(sig).name, shown)
            assert code == 128 + sig, "%s: exit code %d" % (what, code)
            assert any(kept in r for r in pane.text()), "%s: the final screen is gone" % what
            assert pane.cursor()[0], "%s: the cursor must be visible" % what
            pane.assert_sane_modes()


def deep_listing(directory, depth=60, entries=30000):
    """A directory 60 levels down the drive with 30,000 files: listed
    confined, each entry is looked up level by level, for seconds. Answers
    its DOS name below the drive's root."""
    names = ["d%02d" % i for i in range(depth)]
    deep = os.path.join(directory, *names)
    os.makedirs(deep)
    for i in range(entries):
        os.close(os.open(os.path.join(deep, "f%05d.txt" % i), os.O_CREAT | os.O_WRONLY, 0o644))
    return "\\".join(names)


def test_stop_during_long_operations(vano):
    """A stop request while the script is busy in one long command ends the
    run through the normal way out: the line written before reaches its
    file. Signals other than SIGINT, SIGTERM and SIGHUP are stop requests
    too."""
    start = "/OPEN 1 OUT.TXT W\n/WRITE 1 before\n"
    cases = [
        ("a /DIR of 30,000 entries", "/CD %s N\nListing\n/DIR\n", signal.SIGTERM),
        ("a /READ of a FIFO whose writer is silent", "/OPEN 2 PIPE R\nListing\n/READ 2\n", signal.SIGTERM),
        ("a busy loop", "Listing\n:LOOP\n/GOTO LOOP\n", signal.SIGUSR1),
        ("a busy loop", "Listing\n:LOOP\n/GOTO LOOP\n", signal.SIGRTMIN + 3),
    ]
    for what, script, sig in cases:
        with tp.Pane(vano, "") as pane:
            writer = None
            if "/DIR" in script:
                script = script % deep_listing(pane.dir)
            if "PIPE" in script:
                os.mkfifo(os.path.join(pane.dir, "PIPE"))
                writer = os.open(os.path.join(pane.dir, "PIPE"), os.O_RDWR | os.O_NONBLOCK)
            tp.write_script(pane.dir, start + script)
            pane.prefix = "VANO_DRIVES=C=" + pane.dir
            pane.start()
            pane.wait_text("Listing")
            time.sleep(0.3)
            os.kill(pane.program_pid(), sig)
            code = pane.exit_code(timeout=30)
            if writer is not None:
                os.close(writer)
            what = "signal %d during %s" % (sig, what)
            assert code == 128 + sig, "%s: exit code %d, stderr %r" % (what, code, pane.stderr())
            with open(os.path.join(pane.dir, "OUT.TXT"), "rb") as f:
                assert f.read() == b"before\n", "%s: the channel was not written" % what
            pane.assert_sane_modes()


def test_crash_signals_restore_then_reraise(vano):
    for sig in (signal.SIGSEGV, signal.SIGABRT, signal.SIGQUIT):
        with tp.Pane(vano, WAITING) as pane:
            pane.start()
            pane.wait_text(tp.TERMINAL_WAIT)
            os.kill(pane.program_pid(), sig)
            code = pane.exit_code()
            assert code == 128 + sig, "%s: exit code %d (the signal must be raised again)" % (sig, code)
            assert not any(tp.TERMINAL_WAIT in r for r in pane.text()), \
                "%s: the full-screen mode must be left" % sig
            assert pane.cursor()[0], "%s: the cursor must be visible" % sig
            pane.assert_sane_modes()


def test_unusable_terminal_refused(vano):
    cases = [("TERM=nosuch", 'unknown terminal type "nosuch"'),
             ("env -u TERM", "TERM is not set"),
             ("TERM=dumb", 'the terminal "dumb" cannot place its cursor')]
    for prefix, message in cases:
        with tp.Pane(vano, "Hello\n", prefix=prefix) as pane:
            pane.start()
            assert pane.exit_code() == 2, prefix
            assert message in pane.stderr(), "%s: %r" % (prefix, pane.stderr())
            assert "VANO_TERM=headless" in pane.stderr(), "%s: the way round is not named" % prefix
            assert not any(pane.text()), "%s: nothing is drawn" % prefix
            pane.assert_sane_modes()


if __name__ == "__main__":
    tp.main([test_normal_end_halt_and_abort, test_signals_from_outside, test_stop_during_long_operations,
             test_crash_signals_restore_then_reraise, test_unusable_terminal_refused])
