#!/usr/bin/env python3
"""Every catchable signal sent to a busy headless run: a signal whose
default ends the process is a stop request that ends the run through the
normal way out, with 128 + the signal, and every line written to a channel
reaches its file, whole; a signal whose default is to do nothing, or that
the program ignores, changes nothing; a stop signal stops the run until it
is continued; a fault signal ends the process by the signal."""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

S = signal.Signals
STOP_REQUESTS = [S.SIGHUP, S.SIGINT, S.SIGTERM, S.SIGUSR1, S.SIGUSR2, S.SIGALRM, S.SIGVTALRM,
                 S.SIGPROF, S.SIGIO, S.SIGPWR, S.SIGSTKFLT, S.SIGXCPU] + \
    list(range(signal.SIGRTMIN, signal.SIGRTMAX + 1))
NO_EFFECT = [S.SIGCHLD, S.SIGURG, S.SIGWINCH, S.SIGCONT, S.SIGPIPE, S.SIGXFSZ]
STOPPING = [S.SIGTSTP, S.SIGTTIN, S.SIGTTOU]
# The faults of the program's own code, and SIGQUIT, which asks for a core image.
FAULTS = [S.SIGQUIT, S.SIGILL, S.SIGTRAP, S.SIGABRT, S.SIGBUS, S.SIGFPE, S.SIGSEGV, S.SIGSYS]
# Not catchable: SIGKILL and SIGSTOP, and the two signals below SIGRTMIN that
# the C library keeps for its threads.
UNCATCHABLE = [S.SIGKILL, S.SIGSTOP] + list(range(32, signal.SIGRTMIN))

SCRIPT = "/OPEN 1 OUT.TXT W\n:LOOP\n/WRITE 1 line\n/GOTO LOOP\n"


def state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def wait_for(cond, what):
    deadline = time.time() + 20
    while not cond():
        if time.time() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


def run(vano, sig):
    """Sends sig to a run busy writing lines; answers a failure text or None."""
    name = signal.Signals(sig).name if sig in signal.Signals._value2member_map_ else "signal %d" % sig
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "TEST.SCR"), "w") as f:
            f.write(SCRIPT)
        exe = os.path.join(d, "test")
        os.symlink(os.path.abspath(vano), exe)
        env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
        env["VANO_TERM"] = "headless"
        # A process group of its own, beside the test's in its session: the
        # kernel drops the stop signals sent to an orphaned group. Made by
        # process_group, not by a preexec_fn, which is not safe in a
        # process with threads.
        p = subprocess.Popen([exe], cwd=d, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, process_group=0)
        out = os.path.join(d, "OUT.TXT")
        try:
            wait_for(lambda: os.path.exists(out) and os.path.getsize(out) >= 10000, "the first lines")
            p.send_signal(sig)
            if sig in STOPPING:
                wait_for(lambda: state(p.pid) == "T", "the run to stop")
                p.send_signal(signal.SIGCONT)
            if sig in NO_EFFECT or sig in STOPPING:
                # The run goes on writing; a stop request then ends it.
                size = os.path.getsize(out)
                wait_for(lambda: os.path.getsize(out) > size + 10000, "more lines")
                p.send_signal(signal.SIGTERM)
            code = p.wait(timeout=20)
        except (AssertionError, subprocess.TimeoutExpired) as e:
            p.kill()
            p.communicate()
            return "%s: %s" % (name, e)
        err = p.stderr.read().decode("utf-8", "replace")
        p.stderr.close()
        data = open(out, "rb").read()
    if sig in FAULTS:
        if code == -sig or "Sanitizer" in err:  # a sanitizer reports the faults its own way
            return None
        return "%s: exit code %d, expected the end by the signal" % (name, code)
    want = 128 + (signal.SIGTERM if sig in NO_EFFECT or sig in STOPPING else sig)
    if code != want:
        return "%s: exit code %d, expected %d; stderr %r" % (name, code, want, err)
    # The script is plain ASCII with LF line ends: its file is written so too.
    if not data.endswith(b"line\n") or data != b"line\n" * (len(data) // 5):
        return "%s: the channel's lines are not whole (%d bytes)" % (name, len(data))
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    a = ap.parse_args()
    sent = STOP_REQUESTS + NO_EFFECT + STOPPING + FAULTS
    listed = sorted(int(s) for s in sent + UNCATCHABLE)
    assert listed == list(range(1, signal.SIGRTMAX + 1)), "a signal is missing from the table"
    with ThreadPoolExecutor(max_workers=4) as pool:
        failures = [f for f in pool.map(lambda s: run(a.vano, s), sent) if f]
    for f in failures:
        print("FAIL", f)
    print("%d passed, %d failed" % (len(sent) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
