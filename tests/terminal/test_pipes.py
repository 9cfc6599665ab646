#!/usr/bin/env python3
"""Output piped or redirected (./setup > out.txt, ./setup | tee log): the
screen is drawn, and keys read, on the controlling terminal, and the final
screen's text goes to standard output at the end, as a headless run prints
it."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp

SCRIPT = '»YE«Hello»NO«\n/GETS NAME NAME "What is your name?" 20\nNice to meet you, %NAME.\n'


def headless_text(vano, directory):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_KEYS="Anna<Enter>", LC_ALL="C.UTF-8")
    r = subprocess.run([os.path.join(directory, "test")], cwd=directory, env=env, capture_output=True,
                       stdin=subprocess.DEVNULL, timeout=30)
    assert r.returncode == 0, r.stderr
    return r.stdout


def test_output_redirected(vano):
    # (how standard output is redirected, the file that gets the text)
    for args, out in (("> out.txt", "out.txt"), ("| tee log > /dev/null", "log"), ("< /dev/null > out.txt", "out.txt")):
        with tp.Pane(vano, SCRIPT, args=args) as pane:
            want = headless_text(vano, pane.dir)
            pane.start()
            pane.wait_text("What is your name?")
            pane.send("Anna", "Enter")
            code = pane.exit_code()
            if "tee" not in args:
                assert code == 0, "%s: exit code %d: %s" % (args, code, pane.stderr())
            with open(os.path.join(pane.dir, out), "rb") as f:
                got = f.read()
            assert got == want, "%s: standard output got\n%r\nnot\n%r" % (args, got, want)
            assert not any(pane.text()), "%s: the terminal keeps\n%s" % (args, "\n".join(pane.text()))
            pane.assert_sane_modes()


def test_headless_without_a_terminal(vano):
    with tp.Pane(vano, SCRIPT) as pane:
        # setsid: no controlling terminal at all.
        r = subprocess.run(["setsid", os.path.join(pane.dir, "test")], cwd=pane.dir, capture_output=True,
                           stdin=subprocess.DEVNULL, timeout=30,
                           env={k: v for k, v in os.environ.items() if not k.startswith("VANO_")})
        assert r.returncode == 124 and b"no more keys" in r.stderr, (r.returncode, r.stderr)


if __name__ == "__main__":
    tp.main([test_output_redirected, test_headless_without_a_terminal])
