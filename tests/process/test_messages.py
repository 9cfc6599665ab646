#!/usr/bin/env python3
"""Errors that explain themselves: the shipped message file beside the
program (one message for every code the program raises), the line on
standard error for every abort, the "no script" note, and the usage text of
the program run under its own name."""
import glob
import os
import shutil
import re
import resource
import subprocess
import sys
import tempfile

import checks

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def run(exe, cwd, args=(), env_extra=None, **kw):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_KEYS="x")
    env.update(env_extra or {})
    r = subprocess.run([exe] + list(args), cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=30, **kw)
    return r.returncode, r.stdout, r.stderr


def shipped_codes(vano):
    path = os.path.join(os.path.dirname(os.path.abspath(vano)), "VANO.ERR")
    assert os.path.exists(path), "the build puts VANO.ERR beside the program"
    codes = []
    with open(path, encoding="ascii") as f:
        for line in f.read().splitlines():
            m = re.fullmatch(r'(\d+) "([^"]+)"', line)
            assert m, "not a code and a quoted message: %r" % line
            assert len(m.group(2)) <= 69, "a message longer than the abort line holds: %r" % line
            codes.append(m.group(1))
    assert len(codes) == len(set(codes)), "a code with two lines"
    return set(codes)


def raised_codes():
    """The codes the sources pass to Abort (or to a reader that aborts), or
    name as constants."""
    codes = set()
    for p in glob.glob(os.path.join(ROOT, "src", "**", "*.[ch]*"), recursive=True):
        with open(p, encoding="utf-8", errors="replace") as f:
            text = f.read()
        codes |= set(re.findall(r'(?:Abort|IntegerArg)\([^;]*?"(\d{1,2})"\s*\)', text))
        codes |= set(re.findall(r'constexpr[^;=]*=\s*"(\d{1,2})"\s*;', text))
    assert len(codes) > 30, "the scan of the sources found only %s" % sorted(codes)
    return codes


def documented_codes():
    with open(os.path.join(ROOT, "docs", "LANGUAGE.md"), encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("<!-- abort codes"):]
    table = table[:table.index("\n\n", table.index("| Code"))]
    return set(re.findall(r"^\| (\d+) \|", table, re.M))


def test_the_shipped_message_file(vano):
    shipped = shipped_codes(vano)
    missing = raised_codes() - shipped
    assert not missing, "codes raised without a message: %s" % sorted(missing, key=int)
    if os.path.exists(os.path.join(ROOT, "docs", "LANGUAGE.md")):
        documented = documented_codes()
        assert documented == shipped, "the reference's codes %s and the message file's %s differ" % (
            sorted(documented ^ shipped, key=int), "")


def test_own_name_without_a_script(vano):
    with tempfile.TemporaryDirectory() as d:
        code, out, err = run(vano, d, ["--help"])
        assert code == 0 and err == "", "--help: exit %d, %r" % (code, err)
        assert "VANO " in out and "ln -s " in out and "HELLO.SCR" in out, out
        assert "Ctrl-\\ pressed twice within a second" in out, "the way out is named: %r" % out
        code, out, err = run(vano, d)
        assert code == 1
        assert "*** ABORT: The script file is not found" in out, out
        assert "vano: abort 31: The script file is not found\n" in err, err
        assert "vano: no script VANO.SCR in the current directory, the program's directory or PATH" in err, err
        assert "ln -s " in err, "the usage text follows: %r" % err


def test_abort_lines_and_which_message_file_wins(vano):
    with tempfile.TemporaryDirectory() as d:
        prog, elsewhere, on_path = (os.path.join(d, n) for n in ("prog", "elsewhere", "onpath"))
        for p in (prog, elsewhere, on_path):
            os.mkdir(p)
        setup = os.path.join(prog, "setup")
        os.symlink(os.path.abspath(vano), setup)

        code, out, err = run(setup, elsewhere)
        assert code == 1
        assert "vano: no script SETUP.SCR in the current directory, the program's directory or PATH" in err, err
        assert "ln -s" not in err, "no usage text under a script's name: %r" % err

        with open(os.path.join(prog, "SETUP.SCR"), "w") as f:
            f.write("One\nTwo\n/GOTO NOWHERE\n")
        where = "vano: " + os.path.join(prog, "SETUP.SCR") + ":3: abort 5"
        # The shipped file, found beside the program file the link leads to.
        code, out, err = run(setup, elsewhere)
        assert code == 1 and "*** ABORT: No label of that name in the script" in out, out
        assert err == where + ": No label of that name in the script\n", (err, where)
        # One along PATH comes first.
        with open(os.path.join(on_path, "VANO.ERR"), "w") as f:
            f.write('5 "from PATH"\n')
        code, out, err = run(setup, elsewhere, env_extra={"PATH": on_path + ":" + os.environ["PATH"]})
        assert err == where + ": from PATH\n", err
        # One in the script's (the program's) directory before that.
        with open(os.path.join(prog, "VANO.ERR"), "w") as f:
            f.write("5 'beside the script'\n")
        code, out, err = run(setup, elsewhere, env_extra={"PATH": on_path + ":" + os.environ["PATH"]})
        assert err == where + ": beside the script\n", err
        # Without a line for the code: the bare code, on both.
        with open(os.path.join(prog, "VANO.ERR"), "w") as f:
            f.write("4 'other'\n")
        code, out, err = run(setup, elsewhere)
        assert "*** ABORT: 5\n" in out and err == where + "\n", (out, err)


def test_names_on_standard_error_are_escaped(vano):
    """Host names on standard error show their control characters as \\xHH:
    a name cannot set the terminal's title or clear its screen."""
    name = "~027]0;TITLE~007~027[2J"
    shown = "\\x1b]0;TITLE\\x07\\x1b[2J"
    limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (1000, 1000))
    cases = [
        ("the abort line's script path",
         '/OPEN 1 "%s.SCR" W\n/WRITE 1 "/GOTO NOWHERE"\n/CLOSE 1\n/%s\n' % (name, name), {}, None,
         shown + ".SCR:1: abort 5"),
        ("output that could not be written",
         '/OPEN 1 "%s.TXT" W\n' % name + ("/WRITE 1 %s\n" % ("x" * 200)) * 10, {}, limit,
         "output to %s/" + shown + ".TXT "),
        ("a drive mapping refused", "", {"VANO_DRIVES": "C=%s;\x1b[2J"}, None, 'got "\\x1b[2J"'),
    ]
    for what, script, env, pre, want in cases:
        with tempfile.TemporaryDirectory() as d:
            os.symlink(vano, os.path.join(d, "test"))
            with open(os.path.join(d, "TEST.SCR"), "w") as f:
                f.write(script)
            env = {k: v.replace("%s", d) for k, v in env.items()}
            code, out, err = run(os.path.join(d, "test"), d, env_extra=env, preexec_fn=pre)
            assert want.replace("%s", d) in err, "%s: %r" % (what, err)
            assert not re.search(r"[\x00-\x09\x0b-\x1f\x7f]", err), "%s: a control character: %r" % (what, err)


def test_messages_say_what_is_there(vano):
    """A name that is there but is no file is named for what it is: as a
    script (abort 14, not "not found"), and in "/DIR" (not "is a new
    file"); a drive whose root is not there is refused at the start."""
    cases = [
        # (what, how the name is made, script, exit code, on standard error, in LOG.TXT)
        ("a FIFO as the script", lambda d: os.mkfifo(os.path.join(d, "TEST.SCR")), None, 1,
         ["abort 14", "the script TEST.SCR is a FIFO, not a file: %s/TEST.SCR"], None),
        ("a directory as a called script", lambda d: os.mkdir(os.path.join(d, "SUB.SCR")), "/SUB\n", 1,
         ["abort 14", "the script SUB.SCR is a directory, not a file: %s/SUB.SCR"], None),
        ("a device as a called script", lambda d: os.symlink("/dev/null", os.path.join(d, "DEV.SCR")), "/DEV\n", 1,
         ["abort 14", "the script DEV.SCR is a character device, not a file"], None),
        ("/DIR of a FIFO", lambda d: os.mkfifo(os.path.join(d, "PIPE")),
         '/DIR PIPE\n/OPEN 1 LOG.TXT W\n/WRITE 1 "%FILENAME"\n', 0, [], b"C:\\PIPE is a FIFO\n"),
        ("a drive root that does not exist", lambda d: None, "", 2,
         ["VANO_DRIVES: the root /nonexistent of D: does not exist"], None),
        ("a drive root that is a file", lambda d: None, "", 2,
         ["VANO_DRIVES: the root /etc/passwd of D: is a file, not a directory"], None),
    ]
    for what, make, script, want_code, want_err, want_log in cases:
        with tempfile.TemporaryDirectory() as d:
            os.symlink(vano, os.path.join(d, "test"))
            make(d)
            if script is not None:
                with open(os.path.join(d, "TEST.SCR"), "w") as f:
                    f.write(script)
            drives = "C=" + d
            if "drive root" in what:
                drives += ";D=" + ("/nonexistent" if "not exist" in what else "/etc/passwd")
            env = {"VANO_DRIVES": drives} if "device" not in what else {}
            code, out, err = run(os.path.join(d, "test"), d, env_extra=env)
            assert code == want_code, "%s: exit code %d, stderr %r" % (what, code, err)
            for w in want_err:
                assert w.replace("%s", os.path.realpath(d)) in err, "%s: %r" % (what, err)
            if want_log is not None:
                with open(os.path.join(d, "LOG.TXT"), "rb") as f:
                    log = f.read()
                assert log == want_log, "%s: %r" % (what, log)
    # The script file named on the command line of the program run as itself.
    with tempfile.TemporaryDirectory() as d:
        os.mkfifo(os.path.join(d, "\x1b[2J.scr"))
        code, out, err = run(vano, d, ["\x1b[2J.scr"])
        assert code == 2 and err == "vano: \\x1b[2J.scr: is a FIFO, not a script file\n", (code, err)


def test_a_script_that_cannot_be_read(vano):
    """A script file the user may not read: named on the command line of
    the program run as itself, one line on standard error and exit code 2,
    as for a file that is not there; called, abort 14 with standard error
    naming it and why, and no "Please Wait" left on row 24."""
    if os.geteuid() != 0:
        print("skip: a file root cannot read needs another user to run as")
        return
    def as_nobody():
        os.setgroups([])
        os.setgid(65534)
        os.setuid(65534)
    with tempfile.TemporaryDirectory() as d:
        os.chmod(d, 0o755)
        exe = os.path.join(d, "vano")
        shutil.copy(vano, exe)
        shutil.copy(os.path.join(os.path.dirname(vano), "VANO.ERR"), d)
        for name, text, mode in (("locked.scr", "never shown\n", 0), ("CALL.SCR", "/LOCKED\n", 0o644)):
            with open(os.path.join(d, name), "w") as f:
                f.write(text)
            os.chmod(os.path.join(d, name), mode)
        code, out, err = run(exe, d, ["locked.scr"], preexec_fn=as_nobody)
        assert (code, out, err) == (2, "", "vano: locked.scr: Permission denied\n"), (code, out, err)
        code, out, err = run(exe, d, ["CALL.SCR"], preexec_fn=as_nobody)
        assert code == 1 and "*** ABORT: The script file cannot be opened" in out, (code, out, err)
        assert "Please Wait" not in out, out
        assert "the script LOCKED.SCR cannot be opened: %s/locked.scr: Permission denied" % d in err, err


def test_names_too_long_for_a_text(vano):
    """In a directory whose DOS name is longer than 255 characters, nothing
    answers a cut name, which would be another path: "/GD" and "{home}"
    abort with 9 and say why, "/DIR" answers "Path not found", and "/CD
    HOME" goes back to the directory itself."""
    cases = [
        ("/GD", "/GD DIR\n", 1, ["abort 9", "is longer than 255 characters"], None),
        ("{home}", "{home}\n", 1, ["abort 9", "is longer than 255 characters"], None),
        ("/DIR of a new file", '/DIR NEW.TXT\n/OPEN 1 LOG.TXT W\n/WRITE 1 "%FILENAME"\n', 0, [],
         b"Path not found\n"),
        ("/DIR of a file", '/OPEN 1 LOG.TXT W\n/DIR LOG.TXT\n/WRITE 1 "%FILENAME"\n', 0, [],
         b"Path not found\n"),
        ("/CD HOME", "/CD \\ N\n/CD HOME\n:CDOK\n/OPEN 1 LOG.TXT W\n/WRITE 1 home\n", 0, [], b"home\n"),
    ]
    for what, script, want_code, want_err, want_log in cases:
        with tempfile.TemporaryDirectory() as d:
            deep = os.path.join(d, *["DIRECTORY"] * 30)
            os.makedirs(deep)
            os.symlink(vano, os.path.join(deep, "test"))
            with open(os.path.join(deep, "TEST.SCR"), "w") as f:
                f.write(script)
            code, out, err = run(os.path.join(deep, "test"), deep, env_extra={"VANO_DRIVES": "C=" + d})
            assert code == want_code, "%s: exit code %d, stderr %r" % (what, code, err)
            for w in want_err:
                assert w in err, "%s: %r" % (what, err)
            if want_log is not None:
                with open(os.path.join(deep, "LOG.TXT"), "rb") as f:
                    log = f.read()
                assert log == want_log, "%s: %r" % (what, log)


def main():
    return checks.main([test_the_shipped_message_file, test_own_name_without_a_script,
             test_abort_lines_and_which_message_file_wins, test_names_on_standard_error_are_escaped,
             test_messages_say_what_is_there, test_a_script_that_cannot_be_read, test_names_too_long_for_a_text])


if __name__ == "__main__":
    sys.exit(main())
