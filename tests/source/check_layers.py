#!/usr/bin/env python3
"""Every file of a source folder includes headers of its own layer and the
layers below it only (the build's layer programs catch the calls; this
catches an include of a header above that calls nothing of it)."""
import pathlib
import re
import sys

# Bottom first: each folder may include its own headers and those of the
# folders before it.
LAYERS = ["platform", "lang", "vars", "screen", "io", "engine", "check"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)


def main() -> int:
    src = pathlib.Path(sys.argv[1])
    faults = []
    for rank, layer in enumerate(LAYERS):
        allowed = set(LAYERS[: rank + 1])
        for path in sorted((src / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for folder in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
                if folder in LAYERS and folder not in allowed:
                    faults.append(f"{path.relative_to(src)} includes a header of {folder}, a layer above {layer}")
    for fault in faults:
        print(fault)
    if not faults:
        print(f"layers hold: {' < '.join(LAYERS)}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
