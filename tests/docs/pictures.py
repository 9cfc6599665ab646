#!/usr/bin/env python3
"""The pictures of the documents: each docs/pictures/NAME.case is run by
vano-test with --svg, and its first "<snap>" snapshot (the end screen when it
takes none) is the picture docs/pictures/NAME.svg.

    pictures.py --vano PROGRAM [--write] CASE...

Without --write, every picture must be as the case makes it now (so none
goes stale); with --write ("make pictures") the pictures are made afresh.
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import vano_test  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    ap.add_argument("--write", action="store_true")
    ap.add_argument("cases", nargs="+")
    a = ap.parse_args()
    failures = []
    with tempfile.TemporaryDirectory(prefix="vano-pictures-") as shots:
        if vano_test.main(["--quiet", "--vano", a.vano, "--svg", shots] + a.cases) != 0:
            return 1
        for case in a.cases:
            name = os.path.splitext(os.path.basename(case))[0]
            taken = os.path.join(shots, name)
            images = sorted(os.listdir(taken))
            first = [n for n in images if n.endswith("-snap.svg")] or [n for n in images if n.endswith("-end.svg")]
            picture = os.path.splitext(case)[0] + ".svg"
            made = open(os.path.join(taken, first[0]), "rb").read()
            if a.write:
                shutil.copyfile(os.path.join(taken, first[0]), picture)
                print("wrote %s" % picture)
            elif not os.path.exists(picture) or open(picture, "rb").read() != made:
                failures.append("%s is not as %s makes it: run \"make pictures\"" % (picture, case))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
