#!/usr/bin/env python3
"""vano-web: a script as a web page that plays it.

    vano-web SCRIPT.SCR [FILE...] -o DIR

Writes DIR (new, or empty): the page, the module and the terminal emulator
from the web build this program lies in, the script and its files (the
files the script reads on drive C:, by their names). Opened from any web
server, the page plays the script full-page; the files it writes stay in
the browser."""
import argparse
import json
import pathlib
import shutil
import sys

PAGE = ['index.html', 'vano.css', 'playground.js', 'runner.js', 'vano.js', 'vano.wasm', 'VANO.ERR',
        'xterm/xterm.js', 'xterm/xterm.css', 'xterm/LICENSE']


def fail(message):
    print(f'vano-web: {message}', file=sys.stderr)
    return 2


def main():
    ap = argparse.ArgumentParser(prog='vano-web', description='A script as a web page that plays it.')
    ap.add_argument('script', help='the script (NAME.SCR)')
    ap.add_argument('files', nargs='*', help='files the script reads, put on drive C: by their names')
    ap.add_argument('-o', '--output', required=True, help='the directory to write (new, or empty)')
    ap.add_argument('--web', default=str(pathlib.Path(__file__).resolve().parent),
                    help='the web build (default: the directory of this program)')
    a = ap.parse_args()
    web = pathlib.Path(a.web)
    missing = [p for p in PAGE if not (web / p).is_file()]
    if missing:
        return fail(f'no web build in {web} (missing {missing[0]}; "make web" builds it)')
    script = pathlib.Path(a.script)
    if not script.is_file():
        return fail(f'no script {script}')
    stem = script.name.rsplit('.', 1)[0]
    if script.suffix.upper() != '.SCR' or not stem:
        return fail(f'{script.name}: a script is named NAME.SCR')
    names = {script.name.upper()}
    for f in a.files:
        p = pathlib.Path(f)
        if not p.is_file():
            return fail(f'no file {f}')
        if p.name.upper() in names:
            return fail(f'two files named {p.name}')
        names.add(p.name.upper())
    out = pathlib.Path(a.output)
    if out.exists() and (not out.is_dir() or any(out.iterdir())):
        return fail(f'{out} exists and is not an empty directory')
    (out / 'files').mkdir(parents=True, exist_ok=True)
    (out / 'xterm').mkdir(exist_ok=True)
    for p in PAGE:
        shutil.copyfile(web / p, out / p)
    shutil.copyfile(script, out / 'files' / script.name)
    for f in a.files:
        shutil.copyfile(f, out / 'files' / pathlib.Path(f).name)
    presentation = {'name': stem.upper(), 'script': script.name,
                    'files': [pathlib.Path(f).name for f in a.files]}
    (out / 'presentation.json').write_text(json.dumps(presentation, indent=1) + '\n', encoding='utf-8')
    print(f'{out}: open it from a web server (python3 -m http.server -d {out})')
    return 0


if __name__ == '__main__':
    sys.exit(main())
