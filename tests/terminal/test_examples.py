#!/usr/bin/env python3
"""Every bundled example script that runs without keys leaves the terminal
showing what the headless run shows, and the terminal's modes sane."""
import glob
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def test_examples_without_keys(vano):
    scripts = sorted(glob.glob(os.path.join(EXAMPLES, "*.SCR")))
    assert scripts, "no example scripts found in " + EXAMPLES
    for path in scripts:
        with open(path, "rb") as f:
            script = f.read()
        with tp.Pane(vano, script) as pane:
            # The scripts it calls and the files it reads lie beside it.
            for other in glob.glob(os.path.join(EXAMPLES, "*")):
                if os.path.isfile(other) and other != path:
                    shutil.copy(other, pane.dir)
            code, snaps = tp.run_headless(vano, pane.dir)
            if code == 124:
                print("note: %s waits for keys, not run here" % os.path.basename(path))
                continue
            pane.start()
            assert pane.exit_code() == code, os.path.basename(path)
            tp.assert_same_screen(pane.capture(), tp.snapshot(snaps, "exit"), os.path.basename(path))
            pane.assert_sane_modes()


if __name__ == "__main__":
    tp.main([test_examples_without_keys])
