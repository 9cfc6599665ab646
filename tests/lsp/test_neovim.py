#!/usr/bin/env python3
"""Neovim's own LSP client, headless, started on a script with vano-lsp:
it reads back a diagnostic (with the checker's code), the hover text of a
command word and the definition of a label. Skipped when nvim is missing."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SESSION = r"""
local out = {}
local dir = os.getenv('VANO_TEST_DIR')
local client = vim.lsp.start_client({name = 'vano', cmd = {os.getenv('VANO_TEST_LSP')}, root_dir = dir})
vim.lsp.buf_attach_client(0, client)
vim.wait(20000, function() return #vim.diagnostic.get(0) > 0 end, 20)
for _, d in ipairs(vim.diagnostic.get(0)) do
  local code = d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code) or ''
  table.insert(out, 'diagnostic ' .. d.lnum .. ' ' .. d.col .. ' ' .. code)
end
local function ask(method, line, character)
  local params = {textDocument = vim.lsp.util.make_text_document_params(),
                  position = {line = line, character = character}}
  local answers = vim.lsp.buf_request_sync(0, method, params, 20000) or {}
  for _, a in pairs(answers) do
    if a.result then return a.result end
  end
end
local hover = ask('textDocument/hover', 0, 2)
if hover then table.insert(out, 'hover ' .. hover.contents.value) end
local def = ask('textDocument/definition', 0, 7)
if def then
  if def[1] then def = def[1] end
  table.insert(out, 'definition ' .. def.uri .. ' ' .. def.range.start.line)
end
vim.fn.writefile(out, dir .. '/answers.txt')
vim.cmd('qa!')
"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lsp", required=True)
    args = ap.parse_args()
    nvim = shutil.which("nvim")
    if not nvim:
        print("SKIP: nvim is not installed (the Debian package neovim)")
        sys.exit(77)
    with tempfile.TemporaryDirectory() as d:
        script = os.path.join(d, "MAIN.SCR")
        with open(script, "w") as f:
            f.write("/GOTO DONE\nHello\n/GOTO NOWHERE\n:DONE\n")
        with open(os.path.join(d, "session.lua"), "w") as f:
            f.write(SESSION)
        env = dict(os.environ, VANO_TEST_DIR=d, VANO_TEST_LSP=os.path.abspath(args.lsp), HOME=d,
                   XDG_CONFIG_HOME=d, XDG_DATA_HOME=d, XDG_STATE_HOME=d, XDG_CACHE_HOME=d)
        r = subprocess.run([nvim, "--headless", "--clean", "-n", script, "-c", "luafile " + d + "/session.lua"],
                           cwd=d, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=90)
        path = os.path.join(d, "answers.txt")
        assert os.path.exists(path), (r.returncode, r.stdout, r.stderr)
        with open(path) as f:
            answers = f.read().splitlines()
    assert "diagnostic 2 6 unknown-label" in answers, answers
    assert any(a.startswith('hover "/GOTO"') for a in answers), answers
    assert ("definition file://%s 3" % script) in answers, answers
    print("ok")


if __name__ == "__main__":
    main()
