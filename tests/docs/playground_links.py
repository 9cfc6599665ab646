#!/usr/bin/env python3
"""The playground links of the reference: below each example of a page (the
examples run_doc_examples.py runs), a link that opens its script in the
playground, the script in the address's fragment as the page's Link button
puts it there.

    playground_links.py [--write] PAGE...

Without --write, every link must be as this makes it now (so none goes
stale); with --write ("make doc-links") the links are made afresh. BASE is
where the playground is served: the address of the README's
"python3 -m http.server -d build-web 8000".
"""
import argparse
import os
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_doc_examples import parse_examples  # noqa: E402

BASE = "http://127.0.0.1:8000/"
LABEL = "[Open in the playground]("


def link(base, example):
    # What JavaScript's encodeURIComponent leaves as it is.
    script = "\n".join(example["script"]) + "\n"
    return "%s%s#%s)" % (LABEL, base, urllib.parse.quote(script, safe="-_.!~*'()"))


def with_links(path, base):
    """The page's text with every example's link made afresh."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for e in reversed(parse_examples(path)):
        if "end" not in e:
            continue
        at = e["end"]  # the line after the screen block (0-based index)
        if at < len(lines) and lines[at].startswith(LABEL):
            lines[at] = link(base, e)
        else:
            lines.insert(at, link(base, e))
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--write", action="store_true")
    ap.add_argument("pages", nargs="+")
    a = ap.parse_args()
    failures = []
    for page in a.pages:
        made = with_links(page, BASE)
        with open(page, encoding="utf-8") as f:
            now = f.read()
        if a.write:
            if made != now:
                with open(page, "w", encoding="utf-8") as f:
                    f.write(made)
                print("wrote %s" % page)
        elif made != now:
            failures.append("%s: the playground links are not as its examples make them: run \"make doc-links\"" % page)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
