#!/usr/bin/env python3
"""The Vim syntax file of editors/vim, in headless Neovim: the sample
scripts get the file type vano by their name (and a script without the
extension by its #! line), and each token of expected.txt has its syntax
group, in the UTF-8 sample and in the code page 437 one (which Vim reads as
Latin-1: » « are ¯ ®). Skipped when nvim is missing."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

READ = r"""
local out = {}
for _, file in ipairs(vim.split(os.getenv('VANO_TEST_FILES'), ';')) do
  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  table.insert(out, 'file ' .. vim.fn.fnamemodify(file, ':t') .. ' ' .. vim.bo.filetype)
  for _, want in ipairs(vim.fn.readfile(os.getenv('VANO_TEST_WANT'))) do
    local line, token = unpack(vim.split(want, '\t'))
    local text = vim.fn.getline(tonumber(line))
    local at = vim.fn.stridx(text, token)
    local group = at < 0 and '?' or vim.fn.synIDattr(vim.fn.synID(tonumber(line), at + 1, 1), 'name')
    table.insert(out, line .. '\t' .. token .. '\t' .. group)
  end
end
vim.fn.writefile(out, os.getenv('VANO_TEST_OUT'))
vim.cmd('qa!')
"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--editors", required=True)
    args = ap.parse_args()
    nvim = shutil.which("nvim")
    if not nvim:
        print("SKIP: nvim is not installed (the Debian package neovim)")
        sys.exit(77)
    expected = []
    with open(os.path.join(HERE, "expected.txt"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                number, token, _, group = line.rstrip("\n").split("\t")
                expected.append((number, token, group))
    failures = []
    with tempfile.TemporaryDirectory() as d:
        # A script without the extension is known by its first line.
        with open(os.path.join(d, "setup"), "w") as f:
            f.write("#!/usr/bin/env vano\n/SET A 1\n")
        files = {"UTF8.SCR": lambda s: s, "CP437.SCR": lambda s: s.replace("»", "¯").replace("«", "®")}
        for name, form in files.items():
            want = os.path.join(d, name + ".want")
            with open(want, "w", encoding="utf-8") as f:
                for number, token, _ in expected:
                    f.write("%s\t%s\n" % (number, form(token)))
            out = os.path.join(d, name + ".out")
            with open(os.path.join(d, "read.lua"), "w") as f:
                f.write(READ)
            env = dict(os.environ, HOME=d, XDG_CONFIG_HOME=d, XDG_DATA_HOME=d, XDG_STATE_HOME=d,
                       XDG_CACHE_HOME=d, VANO_TEST_WANT=want, VANO_TEST_OUT=out,
                       VANO_TEST_FILES=os.path.join(HERE, "samples", name) + ";" + os.path.join(d, "setup"))
            r = subprocess.run([nvim, "--headless", "--clean", "-n", "--cmd",
                                "set rtp^=" + os.path.abspath(args.editors) + "/vim", "-c", "syntax on",
                                "-c", "luafile " + os.path.join(d, "read.lua")],
                               cwd=d, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            if not os.path.exists(out):
                failures.append("%s: nvim wrote nothing: %r %r" % (name, r.stdout, r.stderr))
                continue
            with open(out, encoding="utf-8") as f:
                got = f.read().splitlines()
            files_seen = [g for g in got if g.startswith("file ")]
            if files_seen != ["file %s vano" % name, "file setup vano"]:
                failures.append("%s: file types %s" % (name, files_seen))
            rows = [g for g in got if not g.startswith("file ")][:len(expected)]
            for (number, token, group), row in zip(expected, rows):
                seen = row.split("\t")[2]
                if seen != group:
                    failures.append("%s line %s %s: %r, not %r" % (name, number, token, seen, group))
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
