#!/usr/bin/env python3
"""Runs that must not hang, lose data or report a failure as success: the
real interpreter headless, driven and measured from outside (file size
limits, FIFOs, endless input, signals, a killed run)."""
import os
import resource
import signal
import subprocess
import sys
import tempfile
import threading
import time

import checks
from checks import check




def start(vano, d, script, env_extra=None, **kw):
    with open(os.path.join(d, "TEST.SCR"), "wb") as f:
        f.write(script.encode("latin-1"))
    exe = os.path.join(d, "test")
    if not os.path.exists(exe):
        os.symlink(os.path.abspath(vano), exe)
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_CLOCK="1994-12-25 10:00:00")
    env.update(env_extra or {})
    kw.setdefault("stdout", subprocess.DEVNULL)
    return subprocess.Popen([exe], cwd=d, env=env, stdin=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, **kw)


def finish(p, timeout=20):
    try:
        err = p.communicate(timeout=timeout)[1].decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        return None, "hung"
    return p.returncode, err


def test_final_write_failure(vano):
    """Output that cannot be written at the end (the file size limit stands
    for a full disk; so does a standard output that takes nothing) makes the
    exit code say so, not only standard error."""
    limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (1000, 1000))
    writes = "/OPEN 1 OUT.TXT W\n" + ("/WRITE 1 %s\n" % ("x" * 200)) * 10  # less than one buffer
    cases = [
        ("channel at the normal end", writes, {}, limit, 1),
        ("channel at /HALT", writes + "/HALT 0\n", {}, limit, 1),
        ("channel with a script's exit code", writes + "/RETURNCODE 3\n", {}, limit, 3),
        ("final screen on a full standard output", "hello\n", {}, None, 1),
    ]
    for name, script, env, pre, want in cases:
        with tempfile.TemporaryDirectory() as d:
            out = open("/dev/full", "wb") if pre is None else subprocess.DEVNULL
            p = start(vano, d, script, env, preexec_fn=pre, stdout=out)
            code, err = finish(p)
            check("final write, " + name, code == want, "exit code %r, stderr %r" % (code, err))
            check("final write, " + name, "could not be written" in err, "stderr %r" % err)


def test_stop_requests_end_long_loops(vano):
    """A stop request ends a run busy in one long command within a fraction
    of a second, through the normal way out: what was written to a channel
    reaches its file."""
    start_of = "/OPEN 1 OUT.TXT W\n/WRITE 1 kept\n/CLOSE 1\n/OPEN 1 OUT.TXT A\n/WRITE 1 buffered\n"
    cases = [
        ("/READ of a line that never ends", "/OPEN 2 /dev/zero R\n/READ 2\n", None),
        ("/SEARCH through an endless file", "/OPEN 2 /dev/zero R\n/SEARCH 2 text\n", None),
        ("/READ of a FIFO whose writer writes nothing", "/OPEN 2 PIPE R\n/READ 2\n", "writer"),
    ]
    for name, script, fifo in cases:
        with tempfile.TemporaryDirectory() as d:
            writer = None
            if fifo:
                os.mkfifo(os.path.join(d, "PIPE"))
                writer = os.open(os.path.join(d, "PIPE"), os.O_RDWR)  # a writer that stays silent
            p = start(vano, d, start_of + script)
            time.sleep(0.5)
            sent = time.time()
            p.send_signal(signal.SIGTERM)
            code, err = finish(p)
            took = time.time() - sent
            if writer is not None:
                os.close(writer)
            check(name, code == 128 + signal.SIGTERM, "exit code %r, stderr %r" % (code, err))
            check(name, took < 5, "the stop took %.1f s" % took)
            data = open(os.path.join(d, "OUT.TXT"), "rb").read()
            check(name, data == b"kept\nbuffered\n", "the channel holds %r" % data)


def test_fifo_opens_never_block(vano):
    """/OPEN of a FIFO does not wait for the other side: with no writer it
    reads as an empty file, with no reader it fails to open for writing."""
    script = ("/OPEN 9 LOG.TXT W\n"
              "/OPEN 1 PIPE R\n/READ 1\n/WRITE 9 not_the_end\n:EOF\n/WRITE 9 read:end_of_file\n/CLOSE 1\n"
              "/OPEN 2 PIPE W\n/WRITE 9 opened_for_writing\n:OPENERROR\n/WRITE 9 write:open_failed\n"
              "/OPEN 3 PIPE A\n/WRITE 9 opened_for_appending\n:OPENERROR\n/WRITE 9 append:open_failed\n")
    with tempfile.TemporaryDirectory() as d:
        os.mkfifo(os.path.join(d, "PIPE"))
        p = start(vano, d, script)
        code, err = finish(p)
        check("fifo", code == 0, "exit code %r, stderr %r" % (code, err))
        if code is None:
            return
        log = open(os.path.join(d, "LOG.TXT"), "rb").read()
        check("fifo", log == b"read:end_of_file\nwrite:open_failed\nappend:open_failed\n", repr(log))


ORIGINAL = b"".join(b"original line %d\r\n" % i for i in range(300))


def test_backup_survives_interrupted_writes(vano):
    """Writing with a backup keeps the original whole until its replacement
    is complete: a run killed (SIGKILL) in the middle of a long /WRITE, even
    twice, leaves both the file and its backup as they were, so the next run
    cannot copy a partial file over the backup. A disk that fills during the
    backup copy leaves the old backup whole."""
    endless = "/OPEN 1 DATA.TXT W BAK\n:LOOP\n/WRITE 1 new line\n/GOTO LOOP\n"
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "DATA.TXT"), "wb") as f:
            f.write(ORIGINAL)
        for attempt in (1, 2):
            def sizes():
                out = {}
                for n in os.listdir(d):
                    try:
                        out[n] = os.lstat(os.path.join(d, n)).st_size
                    except FileNotFoundError:
                        pass
                return out
            before = sizes()
            p = start(vano, d, endless)
            deadline = time.time() + 10
            # Killed once the new content is well under way.
            while time.time() < deadline and not any(
                    size > before.get(n, 0) + 100000 for n, size in sizes().items()):
                time.sleep(0.02)
            p.kill()
            p.communicate()
            name = "killed run %d" % attempt
            check(name, open(os.path.join(d, "DATA.TXT"), "rb").read() == ORIGINAL, "the original is damaged")
            check(name, open(os.path.join(d, "DATA.BAK"), "rb").read() == ORIGINAL, "the backup is damaged")
        for n in os.listdir(d):
            if n not in ("DATA.TXT", "DATA.BAK", "TEST.SCR", "test"):
                os.remove(os.path.join(d, n))  # what the killed runs left half-written
        p = start(vano, d, "/OPEN 1 DATA.TXT A BAK\n/FILEPOS 1 AT\n/WRITE 1 %AT\n/CLOSE 1\n")
        code, err = finish(p)
        check("completed run", code == 0, "exit code %r, stderr %r" % (code, err))
        check("completed run", open(os.path.join(d, "DATA.TXT"), "rb").read() == ORIGINAL + b"%d\r\n" % len(ORIGINAL),
              "the file after /CLOSE")
        check("completed run", open(os.path.join(d, "DATA.BAK"), "rb").read() == ORIGINAL, "the backup")
        left = sorted(set(os.listdir(d)) - {"DATA.TXT", "DATA.BAK", "TEST.SCR", "test"})
        check("completed run", not left, "files left behind: %r" % left)

    limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (2000, 2000))
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "DATA.TXT"), "wb") as f:
            f.write(ORIGINAL)
        with open(os.path.join(d, "DATA.BAK"), "wb") as f:
            f.write(b"old backup\r\n")
        p = start(vano, d, "/OPEN 1 DATA.TXT W BAK\n/WRITE 1 new\n:OPENERROR\n", preexec_fn=limit)
        code, err = finish(p)
        check("full disk during the copy", code == 0, "exit code %r, stderr %r" % (code, err))
        check("full disk during the copy", open(os.path.join(d, "DATA.BAK"), "rb").read() == b"old backup\r\n",
              "the old backup is damaged")
        check("full disk during the copy", open(os.path.join(d, "DATA.TXT"), "rb").read() == ORIGINAL,
              "the original is damaged")
        left = sorted(set(os.listdir(d)) - {"DATA.TXT", "DATA.BAK", "TEST.SCR", "test"})
        check("full disk during the copy", not left, "files left behind: %r" % left)


def test_search_survives_a_file_that_shrinks(vano):
    """/SEARCH scans a large file mapped; another process cutting the file
    short and lengthening it again while the scans run (pages of the mapping
    vanish under them) ends no run: every search has an outcome."""
    script = ("/OPEN 9 LOG.TXT W\n/OPEN 1 BIG.TXT R\n/REPEAT\n/INC N\n/FILESEEK 1 0\n"
              "/SEARCH 1 needle\n:SEARCHOK\n:SEARCHERROR\n/UNTIL (%N EQ 150)\n/WRITE 9 %N\n")
    size = 16 << 20
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "BIG.TXT")
        with open(path, "wb") as f:
            f.write(b"x" * size)
        done = threading.Event()

        def churn():
            while not done.is_set():
                fd = os.open(path, os.O_RDWR)
                os.ftruncate(fd, 4096)
                time.sleep(0.0005)
                os.ftruncate(fd, size)
                os.close(fd)
                time.sleep(0.001)
        t = threading.Thread(target=churn)
        t.start()
        try:
            p = start(vano, d, script)
            code, err = finish(p, timeout=60)
        finally:
            done.set()
            t.join()
        check("shrinking file", code == 0, "exit code %r, stderr %r" % (code, err))
        log = open(os.path.join(d, "LOG.TXT"), "rb").read() if code == 0 else b""
        check("shrinking file", log == b"150\n", repr(log))


def main():
    return checks.main(checks.tests_of(globals()))


if __name__ == "__main__":
    sys.exit(main())
