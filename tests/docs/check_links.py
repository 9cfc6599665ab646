#!/usr/bin/env python3
"""Every link inside the documents leads somewhere: a "#anchor" names a
heading of its page (or of the page it names), a relative file exists."""
import os
import re
import sys


def anchor(heading):
    """The anchor a Markdown renderer gives a heading: lower case, the
    punctuation dropped, blanks made hyphens."""
    text = re.sub(r"[`*_]", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors_of(path):
    out = set()
    in_fence = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("```"):
                in_fence = not in_fence
            elif not in_fence and line.startswith("#"):
                out.add(anchor(line.lstrip("#")))
    return out


def main():
    failures = []
    for page in sys.argv[1:]:
        base = os.path.dirname(page)
        with open(page, encoding="utf-8") as f:
            text = re.sub(r"```.*?```", "", f.read(), flags=re.S)
        for target in re.findall(r"\]\(([^)\s]+)\)", text):
            if re.match(r"[a-z]+:", target):
                continue
            file_part, _, frag = target.partition("#")
            path = os.path.normpath(os.path.join(base, file_part)) if file_part else page
            if not os.path.exists(path):
                failures.append("%s: link to a missing file: %s" % (page, target))
            elif frag and path.endswith(".md") and frag not in anchors_of(path):
                failures.append("%s: link to a missing heading: %s" % (page, target))
    for f in failures:
        print("FAIL: " + f)
    print("%d pages checked, %d failed" % (len(sys.argv) - 1, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
