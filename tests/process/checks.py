"""What the process tests share: a check that notes a failure and goes on,
and a main that runs a module's test functions against the program named
by --vano (a test fails by a check or by an assertion), one line a test,
then the closing count."""
import argparse
import os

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
