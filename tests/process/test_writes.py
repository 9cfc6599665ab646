#!/usr/bin/env python3
"""Writes that never destroy the original: the real interpreter headless,
driven from outside. A full disk (a small tmpfs made for the test where
mounting is allowed, the file size limit otherwise) under every writing
command with and without a backup, runs that end before their file is
closed, a run that cannot link unnamed files, long names, owners and
permissions, two runs appending at once, a sparse file backed up, a stop
during a backup copy and a FIFO that takes nothing."""
import contextlib
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

import checks
from checks import check

PAGE = 4096



def prepare(vano, d, script, copy=False):
    """Puts the script and the program into d."""
    with open(os.path.join(d, "TEST.SCR"), "wb") as f:
        f.write(script.encode("latin-1"))
    exe = os.path.join(d, "test")
    if not os.path.exists(exe):
        if copy:  # for a run as another user, who may not reach the build
            shutil.copy(vano, exe)
            shutil.copy(os.path.join(os.path.dirname(os.path.realpath(vano)), "VANO.ERR"), d)
        else:
            os.symlink(os.path.abspath(vano), exe)


def start(vano, d, script, args=(), copy=False, **kw):
    """Runs the script (None: the one prepared) in d."""
    if script is not None:
        prepare(vano, d, script, copy)
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_CLOCK="1994-12-25 10:00:00")
    kw.setdefault("stdout", subprocess.DEVNULL)
    return subprocess.Popen([os.path.join(d, "test"), *args], cwd=d, env=env, stdin=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, **kw)


def finish(p, timeout=20):
    try:
        err = p.communicate(timeout=timeout)[1].decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        return None, "hung"
    return p.returncode, err


def read(d, name):
    try:
        with open(os.path.join(d, name), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def write(d, name, data):
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def wait_for(d, name, timeout=20):
    """Waits until the run has made the file (it has got that far)."""
    deadline = time.time() + timeout
    while not os.path.exists(os.path.join(d, name)) and time.time() < deadline:
        time.sleep(0.02)


def others(d, *names):
    """The entries of d besides the script, the program and the names."""
    return sorted(set(os.listdir(d)) - {"TEST.SCR", "test", "VANO.ERR", "FILLER", *names})


@contextlib.contextmanager
def mounted_tmpfs(size):
    """A tmpfs of size bytes made for the test; None where mounting is refused."""
    d = tempfile.mkdtemp()
    ok = os.geteuid() == 0 and subprocess.run(
        ["mount", "-t", "tmpfs", "-o", "size=%d,mode=0755" % size, "tmpfs", d],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    try:
        yield d if ok else None
    finally:
        if ok:
            subprocess.run(["umount", "-l", d])
        shutil.rmtree(d, ignore_errors=True)


def fill_leaving(d, pages):
    """Fills the file system of d up to the given number of free pages."""
    path = os.path.join(d, "FILLER")
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    try:
        while True:
            os.write(fd, b"\0" * (16 * PAGE))
    except OSError:
        pass
    size = os.fstat(fd).st_size
    os.ftruncate(fd, max(0, (size + PAGE - 1) // PAGE - pages) * PAGE)
    os.close(fd)


ORIGINAL = b"".join(b"original line %03d\r\n" % i for i in range(50))  # 1000 bytes
ENDLESS = ":LOOP\n/WRITE 1 %s\n/GOTO LOOP\n" % ("new" * 30)
SHORT = "/WRITE 1 %s\n" % ("short" * 35) * 20   # 3,520 bytes: less than one buffer


def test_full_disk(vano):
    """A write that fails on a full disk (or past the file size limit) says
    so in its own message, and a file opened with a backup stays as it was
    with its backup, with nothing left beside them; a second run then backs
    up the whole original again. Every writing command: "/WRITE" (a buffer
    that fills), "/CLOSE", the normal end and "/HALT" writing what is
    buffered, each for "W" and "A", with and without a backup."""
    ends = [("/WRITE", ENDLESS, 1, "abort"), ("/CLOSE", SHORT + "/CLOSE 1\n", 1, "abort"),
            ("the end", SHORT, 1, "could not be written"), ("/HALT", SHORT + "/HALT 0\n", 1, "could not be written")]
    with mounted_tmpfs(256 * 1024) as disk:
        if disk is None:
            print("skip: mounting a tmpfs is refused here; the file size limit stands for the full disk")
        for mode in ("W", "A"):
            for backup in ("", " BAK"):
                for end, body, want_code, want_err in ends:
                    name = "full disk, %s%s, %s" % (mode, backup, end)
                    with tempfile.TemporaryDirectory(dir=disk) as d:
                        # "W" without a backup would free the original's room: it writes a new file.
                        if backup or mode == "A":
                            write(d, "DATA.TXT", ORIGINAL)
                        script = "/OPEN 1 DATA.TXT %s%s\n%s" % (mode, backup, body)
                        if disk:
                            # Room for the backup and the start of an "A" with one, nothing more.
                            prepare(vano, d, script)
                            fill_leaving(d, (1 if backup else 0) + (1 if backup and mode == "A" else 0))
                            code, err = finish(start(vano, d, None))
                            message = "disk is full" if want_err == "abort" else "No space left on device"
                        else:
                            limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (2000, 2000))
                            code, err = finish(start(vano, d, script, preexec_fn=limit))
                            message = "too large" if want_err == "abort" else "File too large"
                        check(name, code == want_code, "exit code %r, stderr %r" % (code, err))
                        check(name, want_err in err and message in err and "not open" not in err, "stderr %r" % err)
                        data = read(d, "DATA.TXT")
                        if backup:
                            check(name, data == ORIGINAL, "the original is damaged: %d bytes" % len(data or b""))
                            check(name, read(d, "DATA.BAK") == ORIGINAL, "the backup is damaged")
                            check(name, "stays as it was" in err, "stderr %r" % err)
                            check(name, not others(d, "DATA.TXT", "DATA.BAK"), "left behind: %r" % others(d))
                            # The next run, with room again, backs up the whole original.
                            if os.path.exists(os.path.join(d, "FILLER")):
                                os.remove(os.path.join(d, "FILLER"))
                            code, err = finish(start(vano, d, "/OPEN 1 DATA.TXT A BAK\n/WRITE 1 more\n/CLOSE 1\n"))
                            check(name + ", next run", code == 0 and read(d, "DATA.BAK") == ORIGINAL and
                                  read(d, "DATA.TXT") == ORIGINAL + b"more\r\n", "exit code %r, stderr %r" % (code, err))
                        elif mode == "A":
                            check(name, data.startswith(ORIGINAL), "the original's lines are damaged")

        # The backup copy itself on a full disk: "W" does not empty the
        # original, the old backup stays.
        if disk:
            with tempfile.TemporaryDirectory(dir=disk) as d:
                write(d, "DATA.TXT", ORIGINAL)
                write(d, "DATA.BAK", b"old backup\r\n")
                prepare(vano, d, "/OPEN 1 DATA.TXT W BAK\n/HALT 0\n:OPENERROR\n/HALT 7\n")
                fill_leaving(d, 0)
                code, err = finish(start(vano, d, None))
                check("full disk, the backup copy", code == 7, "exit code %r, stderr %r" % (code, err))
                check("full disk, the backup copy", read(d, "DATA.TXT") == ORIGINAL and
                      read(d, "DATA.BAK") == b"old backup\r\n" and not others(d, "DATA.TXT", "DATA.BAK"),
                      "files %r" % os.listdir(d))


def test_unfinished_replacement_stays_out(vano):
    """A file opened with a backup takes its new content at "/CLOSE" and at
    the normal end ("/HALT" too); a script error or a stop request leaves
    it and its backup as they were, and the next run backs up the whole
    original."""
    cases = [
        ("an abort", "/OPEN 1 DATA.TXT W BAK\n/WRITE 1 partial\n/GOTO NO_SUCH_LABEL\n", None, 1),
        ("an abort in a called script", "/OPEN 1 DATA.TXT A BAK\n/WRITE 1 partial\n/SUB\n", None, 1),
        ("SIGTERM", "/OPEN 1 DATA.TXT W BAK\n" + ENDLESS, signal.SIGTERM, 128 + signal.SIGTERM),
        ("SIGINT", "/OPEN 1 DATA.TXT A BAK\n" + ENDLESS, signal.SIGINT, 128 + signal.SIGINT),
    ]
    for name, script, sig, want in cases:
        with tempfile.TemporaryDirectory() as d:
            write(d, "DATA.TXT", ORIGINAL)
            write(d, "SUB.SCR", b"/GOTO NOWHERE\n")
            p = start(vano, d, script)
            if sig:
                wait_for(d, "DATA.BAK")
                time.sleep(0.3)
                p.send_signal(sig)
            code, err = finish(p)
            check(name, code == want, "exit code %r, stderr %r" % (code, err))
            check(name, read(d, "DATA.TXT") == ORIGINAL, "the original is damaged")
            check(name, read(d, "DATA.BAK") == ORIGINAL, "the backup is damaged")
            check(name, "stays as it was" in err, "stderr %r" % err)
            check(name, not others(d, "DATA.TXT", "DATA.BAK", "SUB.SCR"), "left behind: %r" % others(d))
            code, err = finish(start(vano, d, "/OPEN 1 DATA.TXT W BAK\n/WRITE 1 new\n"))
            check(name + ", next run", code == 0 and read(d, "DATA.BAK") == ORIGINAL and read(d, "DATA.TXT") == b"new\n",
                  "exit code %r, stderr %r" % (code, err))
    for name, end, want in (("/HALT", "/HALT 3\n", 3), ("the end", "", 0)):
        with tempfile.TemporaryDirectory() as d:
            write(d, "DATA.TXT", ORIGINAL)
            code, err = finish(start(vano, d, "/OPEN 1 DATA.TXT A BAK\n/WRITE 1 added\n" + end))
            check(name, code == want and read(d, "DATA.TXT") == ORIGINAL + b"added\r\n", "exit code %r, stderr %r" % (code, err))


def test_without_unnamed_files(vano):
    """Where no unnamed file can be made and linked (here: a run that sees
    no /proc, as in some containers), the new file has a short name of its
    own beside the original until it takes its place: "/CLOSE" puts it
    there, an abort or a stop request removes it, and a run killed with
    SIGKILL leaves only it beside the whole original and backup."""
    def without_proc(d):
        return subprocess.Popen(["unshare", "-m", "sh", "-c", "mount -t tmpfs none /proc && exec ./test"],
                                cwd=d, env=dict(os.environ, VANO_TERM="headless"), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    with tempfile.TemporaryDirectory() as d:
        prepare(vano, d, "/HALT 7\n")
        code, _ = finish(without_proc(d))
        if code != 7:
            print("skip: no run without /proc here (unshare -m and mount are refused)")
            return
    cases = [("closed", "/OPEN 1 DATA.TXT A BAK\n/WRITE 1 more\n/CLOSE 1\n", None, 0, ORIGINAL + b"more\r\n"),
             ("an abort", "/OPEN 1 DATA.TXT W BAK\n/WRITE 1 partial\n/GOTO NOWHERE\n", None, 1, ORIGINAL),
             ("SIGTERM", "/OPEN 1 DATA.TXT W BAK\n" + ENDLESS, signal.SIGTERM, 128 + signal.SIGTERM, ORIGINAL),
             ("SIGKILL", "/OPEN 1 DATA.TXT W BAK\n" + ENDLESS, signal.SIGKILL, -signal.SIGKILL, ORIGINAL)]
    for name, script, sig, want, content in cases:
        with tempfile.TemporaryDirectory() as d:
            write(d, "DATA.TXT", ORIGINAL)
            prepare(vano, d, script)
            p = without_proc(d)
            if sig:
                wait_for(d, "DATA.BAK")
                time.sleep(0.3)
                p.send_signal(sig)
            code, err = finish(p)
            name = "without /proc, " + name
            check(name, code == want, "exit code %r, stderr %r" % (code, err))
            check(name, read(d, "DATA.TXT") == content and read(d, "DATA.BAK") == ORIGINAL, "the files are damaged")
            left = others(d, "DATA.TXT", "DATA.BAK")
            if sig == signal.SIGKILL:
                check(name, len(left) == 1 and left[0].startswith(".vano-"), "left behind: %r" % left)
            else:
                check(name, not left, "left behind: %r" % left)


def test_long_names(vano):
    """A name of 246 characters, near the host's limit, is written with a
    backup like any other: a run killed while writing leaves the original
    and its backup whole, and nothing beside them."""
    half = "L" * 121
    long_name = half * 2 + ".TXT"
    script = "/SET H %s\n/OPEN 1 %%H%%H.TXT A BAK\n" % half
    with tempfile.TemporaryDirectory() as d:
        write(d, long_name, ORIGINAL)
        p = start(vano, d, script + ENDLESS)
        wait_for(d, half * 2 + ".BAK")
        time.sleep(0.3)
        p.kill()
        p.communicate()
        check("long name, killed", read(d, long_name) == ORIGINAL, "the original is damaged")
        check("long name, killed", read(d, half * 2 + ".BAK") == ORIGINAL, "the backup is missing or damaged")
        check("long name, killed", not others(d, long_name, half * 2 + ".BAK"), "left behind: %r" % others(d))
        code, err = finish(start(vano, d, script + "/WRITE 1 more\n/CLOSE 1\n"))
        check("long name", code == 0 and read(d, long_name) == ORIGINAL + b"more\r\n", "exit code %r, stderr %r" % (code, err))


def test_owner_and_permissions(vano):
    """The replacement and the backup keep the original's permission bits,
    owner and group; the new file is never more readable than the original,
    also while it is written; run by a user who cannot keep the group, the
    group gets no more than others have."""
    if os.geteuid() != 0:
        print("skip: owners and groups need root to be set up")
        return
    script = ("/OPEN 1 SECRET.TXT A BAK\n/WRITE 1 password=new\n"
              ":WAIT\n/EXIST GO\n:EXISTERROR\n/GOTO WAIT\n:EXISTOK\n/CLOSE 1\n")
    for name, owner, group, mode, user, want_gid, want_mode in (
            ("as root", 1234, 1235, 0o600, None, 1235, 0o600),
            ("as the owner, outside the group", 1234, 0, 0o640, 1234, 1234, 0o600),
            ("as the owner, a group for everyone", 1234, 0, 0o644, 1234, 1234, 0o644)):
        with tempfile.TemporaryDirectory() as d:
            os.chown(d, 1234, 1234)
            path = os.path.join(d, "SECRET.TXT")
            write(d, "SECRET.TXT", b"password=old\n")
            os.chown(path, owner, group)
            os.chmod(path, mode)

            def as_user(uid=user):
                if uid is not None:
                    os.setgroups([])
                    os.setgid(uid)
                    os.setuid(uid)
            p = start(vano, d, script, copy=True, preexec_fn=as_user)
            # While the run waits, every file it holds open is at most as readable as the original.
            deadline = time.time() + 10
            seen = []
            while time.time() < deadline and not seen and p.poll() is None:
                for fd in os.listdir("/proc/%d/fd" % p.pid):
                    try:
                        target = os.readlink("/proc/%d/fd/%s" % (p.pid, fd))
                        st = os.stat("/proc/%d/fd/%s" % (p.pid, fd))
                    except OSError:
                        continue
                    if target.startswith(d) and "TEST.SCR" not in target and stat.S_ISREG(st.st_mode):
                        seen.append(st)
                time.sleep(0.05)
            check(name, seen, "no file of the run found open")
            for st in seen:
                check(name + ", while written", stat.S_IMODE(st.st_mode) & ~mode == 0,
                      "a file open at %o" % stat.S_IMODE(st.st_mode))
            write(d, "GO", b"")
            os.chmod(os.path.join(d, "GO"), 0o666)  # "/EXIST" opens it for writing too
            code, err = finish(p)
            check(name, code == 0, "exit code %r, stderr %r" % (code, err))
            for f, content in (("SECRET.TXT", b"password=old\npassword=new\n"), ("SECRET.BAK", b"password=old\n")):
                st = os.lstat(os.path.join(d, f))
                check(name + ", " + f, (st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)) == (owner, want_gid, want_mode),
                      "owner %d:%d, mode %o" % (st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)))
                check(name + ", " + f, read(d, f) == content, repr(read(d, f)))


def test_copy_is_the_copiers(vano):
    """"/COPY" makes a file of the user who runs it, with the original's
    permission bits but no set-user-ID or set-group-ID bit: an installer
    run by root that copies a package file of another user gives that user
    neither the installed file (to change later) nor a program that runs
    as root; a file replaced by the copy changes hands the same way."""
    if os.geteuid() != 0:
        print("skip: owners need root to be set up")
        return
    script = "/COPY SUID.BIN NEW.BIN N\n/COPY SGID.BIN SYSTEM.BIN N\n/COPY PLAIN.BIN MINE.BIN N\n"
    for name, user, want_uid in (("as root", None, 0), ("as the owner", 1234, 1234)):
        with tempfile.TemporaryDirectory() as d:
            os.chmod(d, 0o777)
            for f, mode in (("SUID.BIN", 0o4755), ("SGID.BIN", 0o2750), ("PLAIN.BIN", 0o640)):
                write(d, f, b"#!/bin/sh\n")
                os.chown(os.path.join(d, f), 1234, 1235)
                os.chmod(os.path.join(d, f), mode)
            write(d, "SYSTEM.BIN", b"the old one\n")
            write(d, "MINE.BIN", b"the old one\n")
            os.chown(os.path.join(d, "MINE.BIN"), 1234, 1234)

            def as_user(uid=user):
                if uid is not None:
                    os.setgroups([])
                    os.setgid(uid)
                    os.setuid(uid)
            code, err = finish(start(vano, d, script, copy=True, preexec_fn=as_user))
            check(name, code == 0, "exit code %r, stderr %r" % (code, err))
            for f, want_mode in (("NEW.BIN", 0o755), ("SYSTEM.BIN", 0o750), ("MINE.BIN", 0o640)):
                st = os.lstat(os.path.join(d, f))
                check(name + ", " + f, (st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)) == (want_uid, want_uid, want_mode),
                      "owner %d:%d, mode %o" % (st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)))
                check(name + ", " + f, read(d, f) == b"#!/bin/sh\n", repr(read(d, f)))


def test_copy_of_a_file_cut_meanwhile(vano):
    """A file cut short while "/COPY" reads it is copied as far as it
    goes, never filled up to its former size with zeros. The run is
    stopped while its copy is under way (an unnamed file open), the
    original cut, and the run let go on."""
    size = 64 << 20
    caught = False
    for _ in range(5):
        with tempfile.TemporaryDirectory() as d:
            write(d, "BIG.BIN", b"x" * size)
            p = start(vano, d, "/COPY BIG.BIN COPY.BIN N\n")
            deadline = time.time() + 10
            while not caught and p.poll() is None and time.time() < deadline:
                for fd in os.listdir("/proc/%d/fd" % p.pid):
                    try:
                        target = os.readlink("/proc/%d/fd/%s" % (p.pid, fd))
                    except OSError:
                        continue
                    if target.startswith(d) and "(deleted)" in target:
                        os.kill(p.pid, signal.SIGSTOP)
                        try:
                            caught = os.stat("/proc/%d/fd/%s" % (p.pid, fd)).st_size < size
                        except OSError:
                            caught = False
                        if caught:
                            os.truncate(os.path.join(d, "BIG.BIN"), 1000)
                        os.kill(p.pid, signal.SIGCONT)
                        break
            code, err = finish(p)
            if caught:
                check("cut meanwhile", code == 0, "exit code %r, stderr %r" % (code, err))
                got = read(d, "COPY.BIN") or b""
                check("cut meanwhile", got == b"x" * 1000, "%d bytes, %d of them zero" % (len(got), got.count(0)))
                return
    print("skip: no copy was caught under way")


def test_two_runs_append_at_once(vano):
    """Two runs appending to one file at the same time: every line of both
    arrives, whole."""
    lines = 20000
    script = ("/OPEN 1 LOG.TXT A\n/OPEN 2 OPENED.%%TEST01 W\n/CLOSE 2\n:WAIT\n/EXIST GO\n:EXISTERROR\n/GOTO WAIT\n:EXISTOK\n"
              "/REPEAT\n/INC N\n/WRITE 1 \"%%TEST01 line %%N %s\"\n/UNTIL (%%N EQ %d)\n/CLOSE 1\n" % ("x" * 60, lines))
    with tempfile.TemporaryDirectory() as d:
        write(d, "LOG.TXT", b"first\n")
        runs = [start(vano, d, script, args=[who]) for who in ("A", "B")]
        wait_for(d, "OPENED.A")  # both have opened the file
        wait_for(d, "OPENED.B")
        write(d, "GO", b"")
        results = [finish(p, timeout=60) for p in runs]
        check("two runs", all(code == 0 for code, _ in results), repr(results))
        got = read(d, "LOG.TXT").split(b"\n")
        want = {b"first", b""} | {b"%s line %d %s" % (who, n, b"x" * 60) for who in (b"A", b"B") for n in range(1, lines + 1)}
        check("two runs", len(got) == 2 * lines + 2 and set(got) == want,
              "%d lines, %d of them not written by a run" % (len(got), len(set(got) - want)))


def test_backup_copies(vano):
    """The backup copy of a sparse file keeps its holes (a 1 GiB file with a
    few bytes of data takes a few blocks, also on a small disk); a run
    stopped during a backup copy leaves nothing of it, and the old backup
    stays until the new one is whole."""
    size = 1 << 30
    with mounted_tmpfs(32 << 20) as disk:
        with tempfile.TemporaryDirectory(dir=disk) as d:
            with open(os.path.join(d, "DATA.TXT"), "wb") as f:
                f.write(b"head\n")
                f.truncate(size - 5)
                f.seek(0, 2)
                f.write(b"tail\n")
            code, err = finish(start(vano, d, "/OPEN 1 DATA.TXT A BAK\n/WRITE 1 more\n/CLOSE 1\n"), timeout=60)
            check("sparse", code == 0, "exit code %r, stderr %r" % (code, err))
            for name, length, end in (("DATA.BAK", size, b"tail\n"), ("DATA.TXT", size + 5, b"more\n")):
                try:
                    st = os.stat(os.path.join(d, name))
                except FileNotFoundError:
                    check("sparse", False, name + " is missing")
                    continue
                check("sparse " + name, st.st_size == length and st.st_blocks * 512 < (1 << 20),
                      "%d bytes in %d blocks" % (st.st_size, st.st_blocks))
                with open(os.path.join(d, name), "rb") as f:
                    head = f.read(5)
                    f.seek(length - 5)
                    check("sparse " + name, head == b"head\n" and f.read() == end, "the data moved")

    # A file whose copy takes a while (on a file system that may keep no
    # holes, its zeros are written), stopped at once.
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "DATA.TXT"), "wb") as f:
            f.truncate(size)
        write(d, "DATA.BAK", b"old backup\r\n")
        p = start(vano, d, "/OPEN 1 DATA.TXT A BAK\n" + ENDLESS)
        time.sleep(0.3)
        p.send_signal(signal.SIGTERM)
        code, err = finish(p, timeout=60)
        check("stopped copy", code == 128 + signal.SIGTERM, "exit code %r, stderr %r" % (code, err))
        bak = os.stat(os.path.join(d, "DATA.BAK"))
        check("stopped copy", bak.st_size in (12, size), "the backup has %d bytes" % bak.st_size)
        check("stopped copy", not others(d, "DATA.TXT", "DATA.BAK"), "left behind: %r" % others(d))


def test_stop_during_a_stalled_fifo_write(vano):
    """A "/WRITE" into a FIFO whose reader takes nothing is stopped by a
    stop request like any long command: the run ends through the normal
    way out with the exit code of the signal, what was written to another
    channel reaches its file, and the FIFO's buffered rest is given up and
    reported."""
    script = ("/OPEN 1 OUT.TXT W\n/WRITE 1 before\n/OPEN 2 PIPE W\n/OPEN 3 STARTED W\n/CLOSE 3\n"
              ":LOOP\n/WRITE 2 %s\n/GOTO LOOP\n" % ("fifo" * 40))
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        with tempfile.TemporaryDirectory() as d:
            os.mkfifo(os.path.join(d, "PIPE"))
            reader = os.open(os.path.join(d, "PIPE"), os.O_RDONLY | os.O_NONBLOCK)  # never reads
            p = start(vano, d, script)
            wait_for(d, "STARTED")
            time.sleep(0.3)  # the FIFO fills at once
            p.send_signal(sig)
            code, err = finish(p, timeout=10)
            os.close(reader)
            name = "stalled FIFO, signal %d" % sig
            check(name, code == 128 + sig, "exit code %r, stderr %r" % (code, err))
            check(name, read(d, "OUT.TXT") == b"before\n", "OUT.TXT holds %r" % read(d, "OUT.TXT"))
            check(name, "PIPE could not be written" in err, "stderr %r" % err)


def main():
    return checks.main(checks.tests_of(globals()))


if __name__ == "__main__":
    sys.exit(main())
