#!/usr/bin/env python3
"""Attacks from outside on what a confined run and a write with a backup
promise, each one a way that once broke them: the real interpreter
headless, in a directory of its own mapped as drive C:.

A drive's root swapped: the user who owns the directory above a drive's
root renames the root away while the script runs and puts a link to
another directory in its place; the drive stays the directory it was when
the run started.

Access lists: a file whose POSIX access list lets a named group in and
keeps its owning group out shows the mask as its group bits; a new file
with those bits and no list lets the owning group read it. The replacement
and the backup get the original's list, never one the directory hands new
files, and only the owner has access where the list cannot be kept."""
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time

import checks
from checks import check

ACL = "system.posix_acl_access"
DEFAULT_ACL = "system.posix_acl_default"
UNDEFINED = 0xFFFFFFFF



def acl(*entries):
    """An access list as the system stores it: (tag, permissions, id)."""
    tags = {"user::": 1, "user": 2, "group::": 4, "group": 8, "mask": 0x10, "other": 0x20}
    return struct.pack("<I", 2) + b"".join(struct.pack("<HHI", tags[t], p, UNDEFINED if i is None else i)
                                           for t, p, i in entries)


# rw- for the owner, nothing for the owning group, r-- for group 1236 (the
# mask shows as the group bits: 0640), nothing for others.
NAMED_GROUP_ONLY = acl(("user::", 6, None), ("group::", 0, None), ("group", 4, 1236), ("mask", 4, None),
                       ("other", 0, None))
# What a directory hands new files: user 1237 may read and write.
DIRECTORY_DEFAULT = acl(("user::", 7, None), ("user", 7, 1237), ("group::", 5, None), ("mask", 7, None),
                        ("other", 5, None))


def access_list(path):
    try:
        return os.getxattr(path, ACL, follow_symlinks=False)
    except OSError:
        return None


def run(vano, d, script, user=None):
    """Runs the script in d as drive C:, as root or as the given user id.
    Answers the exit code and standard error."""
    with open(os.path.join(d, "TEST.SCR"), "wb") as f:
        f.write(script.replace(b"\n", b"\r\n"))
    exe = os.path.join(d, "test")
    if not os.path.exists(exe):
        shutil.copy(vano, exe)  # for a run as another user, who may not reach the build
        shutil.copy(os.path.join(os.path.dirname(os.path.realpath(vano)), "VANO.ERR"), d)
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_CLOCK="1994-12-25 10:00:00", VANO_DRIVES="C=" + d)

    def as_user():
        if user is not None:
            os.setgroups([])
            os.setgid(user)
            os.setuid(user)
    p = subprocess.run([exe], cwd=d, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, preexec_fn=as_user, timeout=20)
    return p.returncode, p.stderr.decode("utf-8", "replace")


def test_access_lists(vano):
    """The replacement and the backup, for "W" and "A", have the original's
    access list and bits; a directory's default list does not reach them;
    a run that cannot keep the group leaves access to the owner alone. A
    "/COPY" is the running user's and takes no list: an original with one
    leaves access to the owner alone."""
    if os.geteuid() != 0:
        print("skip: owners and access lists need root to be set up")
        return
    probe = tempfile.mkdtemp()
    try:
        os.setxattr(probe, ACL, NAMED_GROUP_ONLY)
    except OSError as e:
        print("skip: the file system of %s takes no access lists: %s" % (probe, e))
        return
    finally:
        shutil.rmtree(probe)
    for name, file_acl, dir_default, user, want_acl, want_mode in (
            ("a named group, as root", NAMED_GROUP_ONLY, None, None, NAMED_GROUP_ONLY, 0o640),
            ("no list, in a directory with a default list", None, DIRECTORY_DEFAULT, None, None, 0o600),
            ("a named group, as the owner outside the file's group", NAMED_GROUP_ONLY, None, 1234, None, 0o600)):
        for mode, script, made in (
                ("W", b"/OPEN 1 SECRET.TXT W BAK\n/WRITE 1 password=new\n/CLOSE 1\n", ("SECRET.TXT", "SECRET.BAK")),
                ("A", b"/OPEN 1 SECRET.TXT A BAK\n/WRITE 1 password=new\n/CLOSE 1\n", ("SECRET.TXT", "SECRET.BAK")),
                ("/COPY", b"/COPY SECRET.TXT COPY.TXT\n:COPYOK\n/HALT\n:COPYERROR\n/GOTO COPY_FAILED\n", ("COPY.TXT",))):
            case = "%s, %s" % (name, mode)
            with tempfile.TemporaryDirectory() as d:
                os.chown(d, 1234, 1234)
                path = os.path.join(d, "SECRET.TXT")
                with open(path, "wb") as f:
                    f.write(b"password=old\r\n")
                os.chown(path, 1234, 0)
                os.chmod(path, 0o600)
                if file_acl:
                    os.setxattr(path, ACL, file_acl)
                if dir_default:
                    os.setxattr(d, DEFAULT_ACL, dir_default)
                before = stat.S_IMODE(os.stat(path).st_mode)
                code, err = run(vano, d, script, user)
                check(case, code == 0, "exit code %r, stderr %r" % (code, err))
                for f in made:
                    p = os.path.join(d, f)
                    got_mode = stat.S_IMODE(os.stat(p).st_mode)
                    want = (None, 0o600) if mode == "/COPY" else (want_acl, want_mode)
                    check(case + ", " + f, (access_list(p), got_mode) == want,
                          "access list %r, mode %o (the original's: %r, %o)"
                          % (access_list(p), got_mode, file_acl, before))


def test_root_swapped_while_running(vano):
    """The drive's root is renamed and a link to a directory outside takes
    its name while the script looks for a file that only the outside holds:
    the script never finds it, and writes nothing there; it ends when the
    file it waits for appears in the directory it started in."""
    with tempfile.TemporaryDirectory() as top:
        root, moved, outside = (os.path.join(top, n) for n in ("job", "job.moved", "outside"))
        os.makedirs(root)
        os.makedirs(outside)
        with open(os.path.join(outside, "SECRET.TXT"), "wb") as f:
            f.write(b"outside secret\r\n")
        script = (b"/OPEN 1 STARTED.TXT W\n/CLOSE 1\n"
                  b":LOOK\n/EXIST SECRET.TXT\n:EXISTOK\n/GOTO TAKE\n:EXISTERROR\n"
                  b"/EXIST STOP.TXT\n:EXISTOK\n/HALT\n:EXISTERROR\n/GOTO LOOK\n"
                  b":TAKE\n/OPEN 1 SECRET.TXT R\n/READ 1\n/CLOSE 1\n"
                  b"/OPEN 2 TAKEN.TXT W\n/WRITE 2 \"%FILEBUFFER\"\n/CLOSE 2\n")
        with open(os.path.join(root, "TEST.SCR"), "wb") as f:
            f.write(script.replace(b"\n", b"\r\n"))
        shutil.copy(vano, os.path.join(root, "test"))
        shutil.copy(os.path.join(os.path.dirname(os.path.realpath(vano)), "VANO.ERR"), root)
        env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
        env.update(VANO_TERM="headless", VANO_CLOCK="1994-12-25 10:00:00", VANO_DRIVES="C=" + root)
        p = subprocess.Popen([os.path.join(root, "test")], cwd=root, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.time() + 20
        while time.time() < deadline and not os.path.exists(os.path.join(root, "STARTED.TXT")) and p.poll() is None:
            time.sleep(0.02)
        os.rename(root, moved)
        os.symlink(outside, root)
        # The run goes on looking for a while, then is told to stop where it started.
        time.sleep(0.3)
        with open(os.path.join(moved, "STOP.TXT"), "wb"):
            pass
        try:
            err = p.communicate(timeout=20)[1].decode("utf-8", "replace")
        except subprocess.TimeoutExpired:
            p.kill()
            err = "hung: " + p.communicate()[1].decode("utf-8", "replace")
        check("root swapped", p.returncode == 0, "exit code %r, stderr %r" % (p.returncode, err))
        check("root swapped", sorted(os.listdir(outside)) == ["SECRET.TXT"],
              "outside holds %r" % sorted(os.listdir(outside)))
        check("root swapped", not os.path.exists(os.path.join(moved, "TAKEN.TXT")), "the secret was read")


def main():
    return checks.main(checks.tests_of(globals()))


if __name__ == "__main__":
    sys.exit(main())
