"""The end of a tool test: its failures printed, the summary line, the exit code."""


def report(failures):
    for f in failures:
        print("FAIL:", f)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0
