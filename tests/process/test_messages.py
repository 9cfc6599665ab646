#!/usr/bin/env python3
"""Errors that explain themselves: the shipped message file beside the
program (one message for every code the program raises), the line on
standard error for every abort, the "no script" note, and the usage text of
the program run under its own name."""
import argparse
import glob
import os
import re
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def run(exe, cwd, args=(), env_extra=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_KEYS="x")
    env.update(env_extra or {})
    r = subprocess.run([exe] + list(args), cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=30)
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    a = ap.parse_args()
    tests = [test_the_shipped_message_file, test_own_name_without_a_script,
             test_abort_lines_and_which_message_file_wins]
    failed = 0
    for t in tests:
        try:
            t(os.path.abspath(a.vano))
            print("ok   " + t.__name__)
        except AssertionError as e:
            failed += 1
            print("FAIL %s: %s" % (t.__name__, e))
    print("%d passed, %d failed" % (len(tests) - failed, failed))
    raise SystemExit(1 if failed else 0)


if __name__ == "__main__":
    main()
