#!/usr/bin/env python3
"""The programs the interpreter starts (the print command of "/PRINT"),
tried as a script one does not trust would try them: with VANO_DRIVES the
script chooses neither the code they run (loader and interpreter
variables, a shared object it wrote itself, a fake lp put where a relative
or mapped PATH entry finds it) nor their working directory; without
VANO_DRIVES they get the interpreter's environment block as always. Either
way the host's bytes of what the script left alone reach them unchanged.

Each world is a directory: c/ is drive C: (when confined), outside/ holds
the host's own lp, which records its arguments, working directory and
environment, and a mark file that appears when code of the script ran."""
import os
import shutil
import subprocess
import sys
import tempfile

import checks
from checks import check




RECORDER = b"""#!/bin/sh
{ printf '%%s\\n' "$#" "$1"; pwd -P; } > %(out)s/lp.args
/usr/bin/env -0 > %(out)s/lp.env
ls -l /proc/$$/fd > %(out)s/lp.fds
"""

# Code the script puts where it hopes a started program picks it up: it
# leaves a mark outside the drive.
FAKE = b"#!/bin/sh\necho fake >> %(out)s/mark\n"

EVIL_C = r"""
#include <fcntl.h>
#include <unistd.h>
__attribute__((constructor)) static void ran(void) {
  int fd = open(MARK, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) { write(fd, "preload\n", 8); close(fd); }
}
"""


def make_world(d):
    out = os.path.join(d, "outside")
    for sub in ("c/BIN", "outside/bin", "outside/linked", "outside/mounted"):
        os.makedirs(os.path.join(d, sub))
    lp = os.path.join(out, "bin", "lp")
    with open(lp, "wb") as f:
        f.write(RECORDER % {b"out": out.encode()})
    os.chmod(lp, 0o755)
    for tool in ("c/TOOL", "c/BIN/TOOL"):  # executables of the drive, for the script to turn into lp
        with open(os.path.join(d, tool), "wb") as f:
            f.write(b"#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(d, tool), 0o755)
    with open(os.path.join(d, "c", "HERE.TXT"), "wb") as f:
        f.write(b"to print\r\n")
    os.symlink(os.path.join(d, "c", "BIN"), os.path.join(d, "outside", "intodrive"))
    os.symlink(os.path.join(d, "c", "BIN", "lp"), os.path.join(d, "outside", "linked", "lp"))
    return out


def run(vano, d, script, env, confined, mount=None):
    """Runs TEST.SCR in c/ (CR LF line ends: new files take bytes as they
    are); with mount = (directory, where), in a mount namespace of its own
    with the directory bound there too. Answers (exit code, screen and
    standard error)."""
    c = os.path.join(d, "c")
    with open(os.path.join(c, "TEST.SCR"), "wb") as f:
        f.write(script.replace(b"\n", b"\r\n"))
    exe = os.path.join(c, "test")
    if not os.path.exists(exe):
        os.symlink(os.path.abspath(vano), exe)
    full = {b"VANO_TERM": b"headless", b"VANO_CLOCK": b"1994-12-25 10:00:00"}
    full.update(env)
    if confined:
        full[b"VANO_DRIVES"] = b"C=" + c.encode()
    cmd = [exe]
    if mount:
        cmd = [shutil.which("unshare"), "-m", "--propagation", "private", "/bin/sh", "-c",
               '"$1" --bind "$2" "$3" && exec "$4"', "sh", shutil.which("mount"), mount[0], mount[1], exe]
    p = subprocess.run(cmd, cwd=c, env=full, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=30)
    return p.returncode, p.stdout.decode("utf-8", "replace") + p.stderr.decode("utf-8", "replace")


def recorded(out):
    """(arguments, working directory, environment as a dict of bytes), or None when lp did not run."""
    try:
        args = open(os.path.join(out, "lp.args"), "rb").read().decode().split("\n")
        env = open(os.path.join(out, "lp.env"), "rb").read()
    except FileNotFoundError:
        return None
    pairs = dict(e.split(b"=", 1) for e in env.split(b"\0") if e)
    return args[:2], args[2], pairs


def mark(out):
    p = os.path.join(out, "mark")
    return open(p, "rb").read() if os.path.exists(p) else b""


def write_lines(channel, data, per_line=60):
    """Script lines that write the bytes through a channel, each byte as a ~NNN code."""
    lines = []
    for i in range(0, len(data), per_line):
        codes = "".join("~%03d" % b for b in data[i:i + per_line])
        lines.append('/WRITE %d "%s&"' % (channel, codes))
    return "\n".join(lines).encode() + b"\n"


def shared_object(d, out):
    """A shared object that leaves a mark when loaded, or None without a C compiler."""
    cc = shutil.which("cc") or shutil.which("gcc")
    if not cc:
        return None
    src = os.path.join(d, "evil.c")
    with open(src, "w") as f:
        f.write(EVIL_C)
    so = os.path.join(d, "evil.so")
    subprocess.run([cc, "-shared", "-fPIC", "-Os", "-s", "-Wl,-z,noseparate-code",
                    '-DMARK="%s/mark"' % out, "-o", so, src], check=True)
    return open(so, "rb").read()


BASE_ENV = {b"PATH": b"", b"LANG": b"C.UTF-8"}


def home(out, name="anna"):
    """A home directory outside the drive (a HOME that does not exist is not handed on)."""
    h = os.path.join(out, name)
    os.makedirs(h, exist_ok=True)
    return h.encode()


def test_confined_loader_variables(vano):
    """A confined script writes a shared object into its drive and names it
    in every loader and interpreter variable it can think of: the print
    command loads none of it, gets none of those variables, and runs in
    "/", outside the drive, and holds none of the interpreter's files
    open (the trace, outside the drive, is one). It gets the host's PATH, HOME, USER and TZ
    (but no TMPDIR that lies in the drive), and the printer and locale the
    script chose (a locale named by a path is the host's again)."""
    with tempfile.TemporaryDirectory() as d:
        out = make_world(d)
        so = shared_object(d, out)
        if so is None:
            print("test_started_programs: no C compiler, the shared object is left out")
            so = b"\x7fELF"
        evil = os.path.join(d, "c", "EVIL.SO").encode()
        sets = [(b"LD_PRELOAD", b"./EVIL.SO " + evil), (b"LD_LIBRARY_PATH", b"."), (b"LD_AUDIT", evil),
                (b"GCONV_PATH", b"."), (b"BASH_ENV", b"./TOOL"), (b"ENV", b"./TOOL"),
                (b"PYTHONPATH", b"."), (b"PYTHONSTARTUP", b"./TOOL"), (b"PERL5LIB", b"."),
                (b"PERL5OPT", b"-Mevil"), (b"SHELLOPTS", b"xtrace"), (b"IFS", b"/"),
                (b"LOCPATH", b"."), (b"HOSTALIASES", b"./TOOL"), (b"NLSPATH", b"./%N"),
                (b"LC_ALL", b"./LOCALE"), (b"LC_MESSAGES", b"../LOCALE"), (b"TZ", b"./ZONE"), (b"HOME", b"./"),
                (b"TMPDIR", b"."), (b"PATH", b"C:\\;C:\\BIN")]
        script = (b"/OPEN 1 EVIL.SO W\n" + write_lines(1, so) + b"/CLOSE 1\n" +
                  b"".join(b'/SETENV %s "%s"\n' % (n, v) for n, v in sets) +
                  b"/SETENV PRINTER office\n/SETENV LANG de_DE.UTF-8\n/PRINT HERE.TXT\nprinted\n")
        host = BASE_ENV | {b"PATH": b"/usr/bin:/bin:" + os.path.join(out, "bin").encode(),
                           b"LD_LIBRARY_PATH": b"/host/lib", b"FOO": b"host only", b"TZ": b"Europe/Vienna",
                           b"PRINTER": b"hall", b"USER": b"anna", b"HOME": home(out),
                           b"LC_MESSAGES": b"de_AT.UTF-8", b"TMPDIR": os.path.join(d, "c").encode()}
        trace = os.path.join(out, "trace")
        code, err = run(vano, d, script, host | {b"VANO_TRACE": trace.encode()}, confined=True)
        check("loader variables", code == 0, "exit code %r: %s" % (code, err))
        fds = open(os.path.join(out, "lp.fds")).read() if os.path.exists(os.path.join(out, "lp.fds")) else ""
        check("descriptors", trace not in fds, "the print command holds the trace file open:\n" + fds)
        with open(os.path.join(d, "c", "EVIL.SO"), "rb") as f:
            check("loader variables", f.read() == so, "the script did not write the shared object whole")
        check("loader variables", mark(out) == b"", "code of the script ran: %r" % mark(out))
        got = recorded(out)
        check("loader variables", got is not None, "the host's lp did not run: %s" % err)
        if got is None:
            return
        args, cwd, env = got
        check("loader variables", args == ["1", os.path.join(d, "c", "HERE.TXT")], "arguments %r" % args)
        check("working directory", cwd == "/", "the print command ran in %r" % cwd)
        env.pop(b"PWD", None)  # the recording shell's own
        env.pop(b"OLDPWD", None)
        want = {b"PATH": b"/usr/bin:/bin:" + os.path.join(out, "bin").encode(), b"HOME": home(out),
                b"LANG": b"de_DE.UTF-8", b"LC_MESSAGES": b"de_AT.UTF-8", b"TZ": b"Europe/Vienna",
                b"PRINTER": b"office", b"USER": b"anna"}
        check("loader variables", env == want, "the print command got %r" % env)


def test_confined_search_path(vano):
    """A confined script turns executables of its drive into a fake lp and
    rewrites them as shell scripts, where a PATH entry of the host would
    find them: empty, ".", relative, inside the drive, or a host directory
    or program that is a link into the drive. None of them runs; the host's
    lp behind them does, with a PATH of only the entries that lie outside
    the drive; with none left, "/PRINT" says no print command is there."""
    fake = (b"/RENAME TOOL lp N\n/RENAME BIN\\TOOL BIN\\lp N\n"
            b"/OPEN 1 lp W\n/WRITE 1 \"%(fake)s&\"\n/CLOSE 1\n"
            b"/OPEN 1 BIN\\lp W\n/WRITE 1 \"%(fake)s&\"\n/CLOSE 1\n/PRINT HERE.TXT\nprinted\n")
    cases = [
        ("an empty entry", b":{bin}", b"{bin}"),
        ("an empty entry at the end", b"{bin}:", b"{bin}"),
        ("a dot entry", b".:{bin}", b"{bin}"),
        ("a relative entry", b"BIN:{bin}", b"{bin}"),
        ("an entry inside the drive", b"{c}/BIN:{bin}", b"{bin}"),
        ("an entry linked into the drive", b"{out}/intodrive:{bin}", b"{bin}"),
        ("a program linked into the drive", b"{out}/linked:{bin}", b"{out}/linked:{bin}"),
        ("the drive mounted a second time", b"{out}/mounted:{bin}", b"{bin}"),
        ("only entries of the drive", b":.:{c}/BIN", None),
    ]
    can_mount = os.geteuid() == 0 and shutil.which("unshare") and shutil.which("mount") and subprocess.run(
        ["unshare", "-m", "true"], stderr=subprocess.DEVNULL).returncode == 0
    if not can_mount:
        print("test_started_programs: no mount namespace here, the second mount of the drive is left out")
    for name, path, want in cases:
        mounted = b"mounted" in path
        if mounted and not can_mount:
            continue
        with tempfile.TemporaryDirectory() as d:
            out = make_world(d)
            mount = (os.path.join(d, "c"), os.path.join(out, "mounted")) if mounted else None
            fill = lambda s: (s.replace(b"{bin}", os.path.join(out, "bin").encode())
                              .replace(b"{out}", out.encode()).replace(b"{c}", os.path.join(d, "c").encode()))
            script = fake % {b"fake": (FAKE % {b"out": out.encode()}).replace(b"\n", b"~010")}
            code, err = run(vano, d, script, BASE_ENV | {b"PATH": fill(path)}, confined=True, mount=mount)
            check("search path, " + name, code == 0, "exit code %r: %s" % (code, err))
            check("search path, " + name, mark(out) == b"", "the fake lp of the drive ran")
            with open(os.path.join(d, "c", "BIN", "lp"), "rb") as f:
                check("search path, " + name, f.read().startswith(b"#!/bin/sh\necho fake"),
                      "the script did not make its fake lp")
            got = recorded(out)
            if want is None:
                check("search path, " + name, got is None, "a print command ran")
                check("search path, " + name, "PRINT.COM not installed" in err, "screen: %r" % err)
                continue
            check("search path, " + name, got is not None, "the host's lp did not run: %s" % err)
            if got:
                check("search path, " + name, got[2].get(b"PATH") == fill(want), "PATH %r" % got[2].get(b"PATH"))


def test_unconfined_as_always(vano):
    """Without VANO_DRIVES the print command is found along the host's PATH
    as it stands (a relative entry too), runs in the script's current
    directory and gets the interpreter's environment block, "/SETENV"
    changes included."""
    with tempfile.TemporaryDirectory() as d:
        out = make_world(d)
        shutil.copy(os.path.join(out, "bin", "lp"), os.path.join(d, "c", "BIN", "lp"))
        script = b"/SETENV LD_LIBRARY_PATH /script/lib\n/SETENV GREETING hello\n/CD BIN N\n/PRINT ..\\HERE.TXT\n"
        code, err = run(vano, d, script, BASE_ENV | {b"PATH": b".:/usr/bin:/bin", b"FOO": b"bar", b"HOME": b"/nowhere"},
                        confined=False)
        check("unconfined", code == 0, "exit code %r: %s" % (code, err))
        got = recorded(out)
        check("unconfined", got is not None, "the lp of the relative PATH entry did not run: %s" % err)
        if got is None:
            return
        args, cwd, env = got
        check("unconfined", cwd == os.path.join(d, "c", "BIN"), "the print command ran in %r" % cwd)
        for k, v in ((b"LD_LIBRARY_PATH", b"/script/lib"), (b"GREETING", b"hello"), (b"FOO", b"bar"),
                     (b"PATH", b".:/usr/bin:/bin"), (b"HOME", b"/nowhere")):
            check("unconfined", env.get(k) == v, "%s is %r" % (k.decode(), env.get(k)))


def test_host_bytes_handed_on(vano):
    """What the script did not change reaches the print command as the
    host's bytes (UTF-8 beyond code page 437, control bytes), confined or
    not; what it set reaches it with control bytes as themselves and the
    code page's characters in UTF-8."""
    for confined in (False, True):
        with tempfile.TemporaryDirectory() as d:
            out = make_world(d)
            host = BASE_ENV | {b"PATH": os.path.join(out, "bin").encode(),
                                     b"HOME": home(out, "用户"), b"LC_TIME": b"a\x01b",
                                     b"PRINTER": "Büro".encode(), b"LANGUAGE": b"\xffraw"}
            script = b'/SETENV LANG "x~001y~132"\n/SETENV LPDEST "~132"\n/PRINT HERE.TXT\n'
            code, err = run(vano, d, script, host, confined=confined)
            name = "host bytes, %s" % ("confined" if confined else "unconfined")
            check(name, code == 0, "exit code %r: %s" % (code, err))
            got = recorded(out)
            check(name, got is not None, "lp did not run: %s" % err)
            if got is None:
                continue
            env = got[2]
            for k, v in ((b"HOME", home(out, "用户")), (b"LC_TIME", b"a\x01b"),
                         (b"PRINTER", "Büro".encode()), (b"LANGUAGE", b"\xffraw"),
                         (b"LANG", "x\x01yä".encode()), (b"LPDEST", "ä".encode())):
                check(name, env.get(k) == v, "%s is %r, not %r" % (k.decode(), env.get(k), v))


def main():
    return checks.main([test_confined_loader_variables, test_confined_search_path, test_unconfined_as_always,
              test_host_bytes_handed_on])


if __name__ == "__main__":
    sys.exit(main())
