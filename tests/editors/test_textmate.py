#!/usr/bin/env python3
"""Runs test_textmate.js (the TextMate grammar on the sample scripts) with
vscode-textmate and vscode-oniguruma, installed by npm ci from the committed
package-lock.json into WORK (once; again when the lock changes). Skipped
when node or npm is missing, or the packages cannot be had."""
import argparse
import filecmp
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--editors", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    node, npm = shutil.which("node"), shutil.which("npm")
    if not node or not npm:
        print("SKIP: node and npm are needed for the grammar test")
        sys.exit(77)
    os.makedirs(args.work, exist_ok=True)
    lock = os.path.join(args.work, "package-lock.json")
    modules = os.path.join(args.work, "node_modules")
    if not (os.path.isdir(modules) and os.path.exists(lock)
            and filecmp.cmp(lock, os.path.join(HERE, "package-lock.json"), shallow=False)):
        for name in ("package.json", "package-lock.json"):
            shutil.copy(os.path.join(HERE, name), args.work)
        r = subprocess.run([npm, "ci", "--no-audit", "--no-fund", "--ignore-scripts"], cwd=args.work,
                           capture_output=True, text=True, timeout=300)
        if r.returncode != 0:
            print("SKIP: npm ci failed:\n" + r.stdout + r.stderr)
            sys.exit(77)
    r = subprocess.run([node, os.path.join(HERE, "test_textmate.js"), os.path.abspath(args.editors), HERE],
                       env=dict(os.environ, NODE_PATH=modules), capture_output=True, text=True, timeout=60)
    sys.stdout.write(r.stdout + r.stderr)
    sys.exit(r.returncode)


if __name__ == "__main__":
    main()
