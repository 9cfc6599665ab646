#!/usr/bin/env python3
"""`vano FILE ARG...` under the program's own name: FILE runs with its
arguments named after its own name, a first line "#!" is a comment (a
script run as a program), a FILE that is not there is one line on standard
error with exit code 2; --help and --version are the program's; under any
other name, and with words that name no file, everything is as before.
The other programs answer --version too."""
import os
import stat
import subprocess
import sys
import tempfile

import checks


def run(exe, cwd, args=(), env_extra=None, path=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_KEYS="x")
    if path:
        env["PATH"] = path + ":" + env["PATH"]
    env.update(env_extra or {})
    r = subprocess.run([exe] + list(args), cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=30)
    return r.returncode, r.stdout, r.stderr


def write(path, text, mode=None):
    with open(path, "w") as f:
        f.write(text)
    if mode:
        os.chmod(path, mode)


def test_a_file_runs_with_arguments_named_after_it(vano):
    with tempfile.TemporaryDirectory() as d:
        sub = os.path.join(d, "sub")
        os.mkdir(sub)
        # A called script is found beside FILE, as beside a link of its name.
        write(os.path.join(sub, "setup.scr"), "Args %SETUP01 %SETUP02 %SETUPCNT\n/GREET\n/GOTO NOWHERE\n")
        write(os.path.join(sub, "GREET.SCR"), "Greeted from %SETUP01\n")
        code, out, err = run(vano, d, ["sub/setup.scr", "one", "two words"])
        assert code == 1, (code, out, err)
        assert out.startswith("Args ONE TWO WORDS 1\nGreeted from ONE\n"), out
        assert "vano: %s:3: abort 5" % os.path.join(sub, "setup.scr") in err, err
        code, out, err = run(vano, sub, ["setup.scr"])
        assert code == 1 and out.startswith("Args\n"), "no words: no argument variables: %r" % out


def test_a_script_run_as_a_program(vano):
    with tempfile.TemporaryDirectory() as d:
        bindir = os.path.join(d, "bin")
        os.mkdir(bindir)
        os.symlink(vano, os.path.join(bindir, "vano"))
        setup = os.path.join(d, "setup")
        write(setup, "#!/usr/bin/env vano\nHello %SETUP01 (%SETUPCNT)\n/GOTO NOWHERE\n",
              stat.S_IRWXU)
        code, out, err = run("./setup", d, ["world"], path=bindir)
        assert code == 1, (code, out, err)
        assert out.startswith("Hello WORLD (0)\n"), "the #! line is no display line: %r" % out
        assert "setup:3: abort 5" in err, "line numbers count the #! line: %r" % err
        # In a called script the first "#!" line is a comment too, a later one is shown.
        write(os.path.join(d, "TWO.SCR"), "#!x\n#!y\n")
        write(os.path.join(d, "main.scr"), "/TWO\n")
        code, out, err = run(vano, d, ["main.scr"])
        assert code == 0 and out.startswith("#!y\n"), (code, out)


def test_a_path_through_a_link(vano):
    """FILE names what the shell's other programs would open: a ".." after
    a link to a directory leaves where the link leads, not the link; a
    link to a script names its arguments."""
    with tempfile.TemporaryDirectory() as d:
        os.makedirs(os.path.join(d, "real", "sub"))
        write(os.path.join(d, "real", "t.scr"), "the one named\n")
        write(os.path.join(d, "t.scr"), "another one\n")
        os.symlink(os.path.join("real", "sub"), os.path.join(d, "lnk"))
        os.symlink(os.path.join("real", "t.scr"), os.path.join(d, "go"))
        code, out, err = run(vano, d, ["lnk/../t.scr"])
        assert code == 0 and out.startswith("the one named\n"), (code, out, err)
        write(os.path.join(d, "real", "t.scr"), "[%GO01]\n")
        code, out, err = run(vano, d, ["go", "x"])
        assert code == 0 and out.startswith("[X]\n"), (code, out, err)


def test_a_file_that_is_not_there(vano):
    with tempfile.TemporaryDirectory() as d:
        os.mkdir(os.path.join(d, "adir"))
        cases = [
            ("missing.scr", "vano: missing.scr: No such file or directory\n"),
            ("no/such", "vano: no/such: No such file or directory\n"),
            ("adir", "vano: adir: is a directory\n"),
            ("plain", "vano: plain: No such file or directory\n"),  # no VANO.SCR to hand it to
        ]
        for arg, want in cases:
            code, out, err = run(vano, d, [arg])
            assert (code, out, err) == (2, "", want), (arg, code, out, err)
        # With a VANO.SCR, a word that names no file and does not look like a
        # script file is its argument, as always; one that looks like one is not.
        write(os.path.join(d, "VANO.SCR"), "[%VANO01 %VANOCNT]\n")
        for args, want in ((["plain", "b"], "[PLAIN 1]\n"), (["adir"], "[ADIR 0]\n")):
            code, out, err = run(vano, d, args)
            assert code == 0 and out.startswith(want), (args, code, out, err)
        code, out, err = run(vano, d, ["missing.scr"])
        assert (code, out) == (2, ""), (code, out, err)


def test_own_options_and_other_names(vano):
    with tempfile.TemporaryDirectory() as d:
        write(os.path.join(d, "VANO.SCR"), "[%VANO01]\n")
        code, out, err = run(vano, d, ["--version"])
        assert code == 0 and err == "" and out.count("\n") == 1 and out.startswith("vano "), out
        code, out, err = run(vano, d, ["--help"])
        assert code == 0 and "vano FILE" in out and "[--HELP]" not in out, out
        # Under another name a word naming a file is an argument, --help too.
        write(os.path.join(d, "other.scr"), "never run\n")
        write(os.path.join(d, "SETUP.SCR"), "[%SETUP01 %SETUP02]\n")
        os.symlink(vano, os.path.join(d, "setup"))
        code, out, err = run(os.path.join(d, "setup"), d, ["other.scr", "--help"])
        assert code == 0 and out.startswith("[OTHER.SCR --HELP]\n"), (code, out, err)


def test_the_tools_answer_version_and_help(vano):
    beside = os.path.dirname(vano)
    version = subprocess.run([vano, "--version"], capture_output=True, text=True).stdout.split()[1]
    for tool in ("vano-check", "vano-scramble", "vano-test"):
        r = subprocess.run([os.path.join(beside, tool), "--version"], capture_output=True, text=True,
                           timeout=30)
        assert (r.returncode, r.stdout) == (0, "%s %s\n" % (tool, version)), (tool, r)
    r = subprocess.run([os.path.join(beside, "vano-scramble"), "--help"], capture_output=True, text=True)
    assert r.returncode == 0 and r.stdout.startswith("usage: vano-scramble IN OUT\n") and r.stderr == "", r
    # What cannot be written is no success: exit code 1, one line on standard error at most.
    for tool in ("vano", "vano-check", "vano-scramble", "vano-test"):
        for option in ("--version", "--help"):
            with open("/dev/full", "w") as full:
                r = subprocess.run([os.path.join(beside, tool), option], stdout=full, stderr=subprocess.PIPE,
                                   text=True, timeout=30)
            assert r.returncode == 1 and r.stderr.count("\n") <= 1, (tool, option, r)


def main():
    return checks.main([test_a_file_runs_with_arguments_named_after_it, test_a_script_run_as_a_program,
             test_a_path_through_a_link,
             test_a_file_that_is_not_there, test_own_options_and_other_names,
             test_the_tools_answer_version_and_help])


if __name__ == "__main__":
    sys.exit(main())
