#!/usr/bin/env python3
"""The web build's module against the native program: every shipped
example's case (tests/scripts/examples), run headless by both with the
same keys and clock, gives the same screen dump, snapshot by snapshot.

    test_module.py --module build-web/vano.js --vano build/vano

Skips (exit 77) when the module or node is missing."""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
CASES = ROOT / 'tests' / 'scripts' / 'examples'
NODE_RUN = ROOT / 'tests' / 'web' / 'node_run.js'


def sections(text):
    """The case's sections: (header, body lines)."""
    out, header, body = [], None, []
    for line in text.splitlines():
        if line.startswith('=== '):
            if header:
                out.append((header, body))
            header, body = line[4:], []
        elif header:
            body.append(line)
    if header:
        out.append((header, body))
    return out


def setup(case):
    """program, example, env, dirs of a case; None when it needs more."""
    program = example = None
    env, dirs = {}, []
    for header, body in sections(case.read_text(encoding='utf-8')):
        word, _, rest = header.partition(' ')
        if word == 'program':
            program = rest
        elif word == 'example':
            example = rest
        elif word == 'env':
            env.update(line.split('=', 1) for line in body if '=' in line)
        elif word == 'dir':
            dirs.append(rest)
        elif word == 'args':
            return None  # arguments that name host paths
    if not (program and example):
        return None
    return program, example, env, dirs


def run(cmd, cwd, env, dump):
    full = {k: v for k, v in os.environ.items() if not k.startswith('VANO_')}
    full.update(env, VANO_TERM='headless', VANO_SCREEN_DUMP=str(dump), TZ='UTC')
    proc = subprocess.run(cmd, cwd=cwd, env=full, capture_output=True, timeout=120)
    return proc.returncode, dump.read_bytes() if dump.exists() else b''


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--module', required=True)
    ap.add_argument('--vano', required=True)
    a = ap.parse_args()
    module = pathlib.Path(a.module).resolve()
    vano = pathlib.Path(a.vano).resolve()
    if not module.exists() or not shutil.which('node'):
        print(f'skipped: no web module at {module} or no node ("make web" builds it)')
        return 77
    failures, ran = [], 0
    for case in sorted(CASES.glob('*.case')):
        s = setup(case)
        if not s:
            continue
        program, example, env, dirs = s
        with tempfile.TemporaryDirectory() as tmp:
            results = []
            for side in ('native', 'web'):
                work = pathlib.Path(tmp) / side
                work.mkdir()
                shutil.copy(ROOT / 'examples' / example, work / example)
                for d in dirs:
                    (work / d).mkdir(parents=True, exist_ok=True)
                dump = pathlib.Path(tmp) / f'{side}.dump'
                # The same virtual clock on both sides, the case's or a fixed one.
                side_env = {'VANO_CLOCK': '2026-01-01 12:00:00', **env}
                if side == 'native':
                    # Drive C: is the run's directory, as in the page.
                    (work / program).symlink_to(vano)
                    cmd = [str(work / program)]
                    side_env['VANO_DRIVES'] = f'C={work}'
                else:
                    cmd = ['node', str(NODE_RUN), str(module), program.upper(), str(work)]
                results.append(run(cmd, work, side_env, dump))
        ran += 1
        if results[0] != results[1]:
            failures.append(case.name)
            print(f'FAIL {case.name}: native exit {results[0][0]}, web exit {results[1][0]}')
            native, web = (r[1].decode('utf-8', 'replace').splitlines() for r in results)
            for i, (n, w) in enumerate(zip(native, web)):
                if n != w:
                    print(f'  dump line {i + 1}:\n    native: {n!r}\n    web:    {w!r}')
                    break
            else:
                print(f'  dump lengths {len(native)} and {len(web)}')
        else:
            print(f'ok {case.name}')
    print(f'{ran - len(failures)} of {ran} example cases alike')
    return 1 if failures or not ran else 0


if __name__ == '__main__':
    sys.exit(main())
