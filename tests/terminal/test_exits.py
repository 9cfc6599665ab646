#!/usr/bin/env python3
"""Every way out gives the terminal back: echo and canonical input on, the
cursor visible, and (except after a crash) the screen as the script left it
printed into the terminal, after a normal end followed by the banner."""
import os
import signal
import sys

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
    tp.main([test_normal_end_halt_and_abort, test_signals_from_outside,
             test_crash_signals_restore_then_reraise, test_unusable_terminal_refused])
