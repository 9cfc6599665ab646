"""What the process tests share: a check that notes a failure and goes on,
and a main that runs a module's test functions against the program named
by --vano (a test fails by a check or by an assertion), one line a test,
then the closing count. For the tests that compare a fast form with the
general road: a headless run that reports what each fast form ran, and the
verdict over many such runs."""
import argparse
import os
import subprocess
import sys

FAILURES = []


def check(name, cond, detail=""):
    if not cond:
        FAILURES.append("%s: %s" % (name, detail))


def tests_of(namespace):
    """The module's test_ functions, by name."""
    return [v for k, v in sorted(namespace.items()) if k.startswith("test_") and callable(v)]


def main(tests):
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    a = ap.parse_args()
    failed = 0
    for t in tests:
        before = len(FAILURES)
        try:
            t(os.path.abspath(a.vano))
        except AssertionError as e:
            FAILURES.append(str(e))
        if len(FAILURES) > before:
            failed += 1
            for f in FAILURES[before:]:
                print("FAIL", t.__name__, "-", f)
        else:
            print("ok  ", t.__name__)
    print("%d passed, %d failed" % (len(tests) - failed, failed))
    return 1 if failed else 0


def run_counted(exe, d, keys, trace, kept=("dump",), timeout=20):
    """Runs exe in d on the headless screen, the clock set, the fast forms
    counted (VANO_FAST_COUNT) and, with trace, the trace on. Returns what the
    run left: exit code, output, error and the bytes of each kept file (None
    where it is not there); and the lines each fast form ran, by its name.
    The screen dump, the trace and the counts of an earlier run are removed
    first; other files are the caller's.
    A run still going after timeout seconds leaves a note and no counts."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_SCREEN_DUMP="dump", VANO_KEYS=keys,
               VANO_CLOCK="1994-12-25 10:00:00", VANO_FAST_COUNT="count")
    if trace:
        env["VANO_TRACE"] = "trace.log"
    for name in ("dump", "trace.log", "count"):
        if os.path.exists(os.path.join(d, name)):
            os.remove(os.path.join(d, name))
    try:
        r = subprocess.run([exe], cwd=d, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=timeout)
    except subprocess.TimeoutExpired:
        return [f"still running after {timeout} s"], {}
    ended = [r.returncode, r.stdout, r.stderr]
    for name in kept:
        path = os.path.join(d, name)
        ended.append(open(path, "rb").read() if os.path.exists(path) else None)
    counts = {}
    with open(os.path.join(d, "count")) as f:
        for line in f:
            form, n = line.rsplit(" ", 1)
            counts[form] = int(n)
    return ended, counts


def fast_verdict(ran, traced, failures, scripts):
    """The closing lines of a comparison of fast forms with the general road:
    ran holds the lines each form ran, traced the lines any form ran with the
    trace on (which must be none), failures the scripts that ended otherwise.
    Returns the exit code."""
    print("lines run by their fast form: " + ", ".join(f"{form} {n}" for form, n in ran.items()))
    code = 0
    never = [form for form, n in ran.items() if n == 0]
    if never:
        print(f"fast forms that never ran: {', '.join(never)}", file=sys.stderr)
        code = 1
    if traced:
        print(f"{traced} lines ran by their fast form with the trace on", file=sys.stderr)
        code = 1
    if failures:
        print(f"{failures} of {scripts} scripts differ", file=sys.stderr)
        code = 1
    return code
