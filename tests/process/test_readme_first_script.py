#!/usr/bin/env python3
"""The README's "Your first script" works as written: its commands, run
from a project root whose build holds the program, make the script and the
link, and the headless run prints the screen the README shows."""
import argparse
import os
import re
import subprocess
import tempfile

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")


def blocks_of_first_script():
    with open(README, encoding="utf-8") as f:
        text = f.read()
    start = text.index("## Your first script")
    section = text[start:text.index("\n## ", start + 1)]
    blocks, current = [], []
    for line in section.split("\n"):
        if line.startswith("    ") or (current and line == ""):
            current.append(line[4:])
        elif current:
            blocks.append("\n".join(current).strip("\n"))
            current = []
    return blocks


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    a = ap.parse_args()
    make, terminal, headless, shown = blocks_of_first_script()[:4]
    assert terminal == "./hello world", terminal
    with tempfile.TemporaryDirectory() as root:
        os.symlink(os.path.dirname(os.path.abspath(a.vano)), os.path.join(root, "build"))
        env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
        r = subprocess.run(["bash", "-e", "-c", make + "\n" + headless], cwd=root, env=env,
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
    assert r.returncode == 0, "exit %d: %s" % (r.returncode, r.stderr)
    want = re.escape(shown).replace("…", ".*")
    assert re.fullmatch(want + "\n", r.stdout), "printed:\n%s\nthe README shows:\n%s" % (r.stdout, shown)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
