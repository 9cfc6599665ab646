#!/usr/bin/env python3
"""The reference's table of abort codes agrees with the program: it lists
exactly the codes that the program names (src/lang/abort_codes.h), and,
given the shipped message file, each row's message is that file's message
for the code, and the file has a message for every code."""
import argparse
import re
import sys

TABLE_MARK = "<!-- abort codes:"


def doc_table(path):
    """{code: [cells after the code]} of the table after the marker."""
    rows = {}
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = next(i for i, l in enumerate(lines) if l.startswith(TABLE_MARK))
    for line in lines[start + 1:]:
        if not line.startswith("|"):
            if rows:
                break
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if cells[0].isdigit():
            rows[cells[0]] = cells[1:]
    return rows


def program_codes(path):
    with open(path, encoding="utf-8") as f:
        return set(re.findall(r'AbortCode\s+k\w+\s*=\s*"(\d+)"', f.read()))


def message_file(path):
    """{code: message} by the message file's rules: word 1, then word 2 in
    double or single quotes (or up to the next blank)."""
    out = {}
    with open(path, "rb") as f:
        for raw in f.read().decode("cp437").splitlines():
            m = re.match(r"\s*(\S+)\s+(?:\"([^\"]*)\"|'([^']*)'|(\S+))", raw)
            if m and m.group(1) not in out:
                out[m.group(1)] = next(g for g in m.groups()[1:] if g is not None)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--doc", required=True)
    ap.add_argument("--codes", required=True)
    ap.add_argument("--messages", help="the shipped VANO.ERR")
    a = ap.parse_args()
    failures = []
    table = doc_table(a.doc)
    codes = program_codes(a.codes)
    for c in sorted(codes - set(table), key=int):
        failures.append("code %s is raised by the program but missing from the table" % c)
    for c in sorted(set(table) - codes, key=int):
        failures.append("code %s is in the table but the program never raises it" % c)
    if a.messages:
        messages = message_file(a.messages)
        for c in sorted(codes, key=int):
            if c not in messages:
                failures.append("the message file has no message for code %s" % c)
            elif c in table and table[c][0] != messages[c]:
                failures.append("code %s: the table says %r, the message file %r" % (c, table[c][0], messages[c]))
    for f in failures:
        print("FAIL: " + f)
    print("%d codes checked, %d failed" % (len(codes), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
