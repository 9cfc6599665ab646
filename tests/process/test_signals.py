#!/usr/bin/env python3
"""A signal from outside ends even a busy headless run through the normal way
out: every line written to a channel reaches its file, whole."""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time


def run(vano, sig):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "TEST.SCR"), "w") as f:
            f.write("/OPEN 1 OUT.TXT W\n:LOOP\n/WRITE 1 line\n/GOTO LOOP\n")
        exe = os.path.join(d, "test")
        os.symlink(os.path.abspath(vano), exe)
        env = dict(os.environ, VANO_TERM="headless")
        p = subprocess.Popen([exe], cwd=d, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        out = os.path.join(d, "OUT.TXT")
        deadline = time.time() + 20
        while time.time() < deadline and (not os.path.exists(out) or os.path.getsize(out) < 10000):
            time.sleep(0.05)
        p.send_signal(sig)
        code = p.wait(timeout=20)
        data = open(out, "rb").read()
    assert code == 128 + sig, "exit code %d after signal %d" % (code, sig)
    # The script is plain ASCII with LF line ends: its file is written so too.
    assert data and data.endswith(b"line\n"), "the last line is not whole"
    assert data == b"line\n" * (len(data) // 5), "lines are not whole"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    a = ap.parse_args()
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        run(a.vano, sig)
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
