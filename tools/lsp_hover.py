#!/usr/bin/env python3
"""Writes the language server's hover texts, taken from the reference: the
rows of its command tables, inline functions, display codes and abort
codes, as a C++ table of {kind, key, text}.

usage: lsp_hover.py LANGUAGE.md OUT.inc"""
import re
import sys


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def cpp(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    src, out = sys.argv[1], sys.argv[2]
    with open(src, encoding="utf-8") as f:
        lines = f.read().split("\n")
    entries = []  # (kind, key, text)
    seen = set()

    def add(kind, key, text):
        if (kind, key) not in seen:
            seen.add((kind, key))
            entries.append((kind, key, text))

    table = None  # the header of the table the line is in
    index = False  # in the command index: words described in prose
    for line in lines:
        if line.startswith("## Command index"):
            index = True
        if index and line.startswith('| "/'):
            row = cells(line)
            section = re.sub(r"\[([^]]+)\]\([^)]*\)", r"\1", row[1])
            for word in re.findall(r'"(/[A-Z]+)"', row[0]):
                add("command", word, "%s — see %s" % (row[0], section))
            continue
        if not line.startswith("|"):
            table = None
            continue
        row = cells(line)
        if table is None:
            table = row
            continue
        if set(line) <= set("|-: "):
            continue
        first = row[0]
        if table[:2] == ["Code", "Effect"]:
            for code in re.findall(r"`([^`]+)`", first):
                word = code.split()[0]
                prefix = word.endswith("…")
                word = word.rstrip("…")
                add("code-prefix" if prefix else "code", word.upper(), "%s — %s" % (first, row[1]))
        elif table[:2] == ["Code", "Message"] and first.isdigit():
            add("abort", first, "abort %s: %s — %s" % (first, row[1], row[2] if len(row) > 2 else ""))
        elif table[0] == "Function":
            m = re.match(r"`(@[A-Z]+)\(", first)
            if m:
                add("function", m.group(1), "%s — %s" % (first, row[1]))
        elif len(row) >= 3 and first.startswith('"/'):
            for word in re.findall(r'"(/[A-Z]+)"', first):
                text = "%s — %s" % (first, " — ".join(c for c in row[1:] if c))
                add("command", word, text)
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Generated from docs/LANGUAGE.md by tools/lsp_hover.py.\n")
        for kind, key, text in entries:
            f.write("{%s, %s, %s},\n" % (cpp(kind), cpp(key), cpp(text)))


if __name__ == "__main__":
    main()
