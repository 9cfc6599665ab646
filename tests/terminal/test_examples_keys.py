#!/usr/bin/env python3
"""The bundled examples that ask for keys, in a real terminal: the demo
driven through its menu and the installation dialogue answered, every screen
shows the same glyphs and colours as the headless run with the same keys by
name (the clock's row aside: real time ticks in the pane), and the terminal
is left sane with the closing screen visible."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
DEMO = os.path.join(EXAMPLES, "DEMO.SCR")

# (tmux key, headless key, a text that shows once the key has acted); a
# snapshot is compared before each key that follows a step with a text.
STEPS = [
    ("2", "2", "All double"),
    ("x", "x", "Your choice"),
    ("3", "3", " Su   Mo"),
    ("NPage", "<PgDn>", None),
    ("Escape", "<Esc>", "Your choice"),
    ("6", "6", "Padded"),
    ("Escape", "<Esc>", "Press any key to continue"),
    ("Escape", "<Esc>", None),
]


def same_but_clock(got, want):
    got = [list(r) for r in got]
    got[24] = want[24]
    return got


def test_demo_through_its_menu(vano):
    with open(DEMO, "rb") as f:
        script = f.read()
    with tp.Pane(vano, script) as pane:
        # A snapshot before every key but the first: the screen each key met.
        keys = STEPS[0][1] + "".join("<snap>" + k for _, k, _ in STEPS[1:])
        code, snaps = tp.run_headless(vano, pane.dir, keys)
        assert code == 0, "the headless run ended with %d" % code
        screens = [s["cells"] for s in snaps if s["kind"] == "snap"]
        assert len(screens) == len(STEPS) - 1
        pane.start()
        pane.wait_text("Your choice")
        for i, (tmux_key, _, _) in enumerate(STEPS):
            if i > 0:
                want = screens[i - 1]
                wanted_rows = tp.text_rows(want)[:24]
                pane.wait_for(lambda rows: rows[:24] == wanted_rows, "the screen before %s" % tmux_key)
                tp.assert_same_screen(same_but_clock(pane.capture(), want), want, "before " + tmux_key)
            pane.send(tmux_key)
            if STEPS[i][2]:
                pane.wait_text(STEPS[i][2])
        assert pane.exit_code() == 0
        tp.assert_same_screen(pane.capture(), tp.kept_screen(snaps, True), "the end of the demo")
        pane.assert_sane_modes()


def test_setup_answered(vano):
    with open(os.path.join(EXAMPLES, "SETUP.SCR"), "rb") as f:
        script = f.read()
    with tp.Pane(vano, script) as pane:
        target = "C:" + os.path.join(pane.dir, "apps").upper().replace("/", "\\")
        code, snaps = tp.run_headless(vano, pane.dir, "<C-Y>" + target + "<Enter>y")
        assert code == 0, "the headless run ended with %d" % code
        shutil.rmtree(os.path.join(pane.dir, "APPS"))  # the pane's run makes it again
        pane.start()
        pane.wait_text("Install into:")
        pane.send("C-y")
        pane.send("-l", target)
        pane.send("Enter")
        pane.wait_text("(Y/N)")
        pane.send("y")
        assert pane.exit_code() == 0
        assert os.path.exists(os.path.join(pane.dir, "APPS", "WIDGET.CFG"))
        tp.assert_same_screen(pane.capture(), tp.kept_screen(snaps, True), "the end of the setup")
        pane.assert_sane_modes()


if __name__ == "__main__":
    tp.main([test_demo_through_its_menu, test_setup_answered])
