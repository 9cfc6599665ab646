#!/usr/bin/env python3
"""examples/INSTALL.SCR installs: run as "vano INSTALL.SCR PACKAGE" with the
target typed, it copies a package's tree (text with CR LF and long lines,
a large binary file, an executable) byte for byte with the permissions
kept, makes the nested directories, and writes a settings file that names
them by their host paths. Without a package it says so and changes
nothing; a target in the way of a directory fails with its code."""
import os
import shutil
import random
import stat
import subprocess
import sys
import tempfile

import checks

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "examples", "INSTALL.SCR")


def run(vano, cwd, args, keys, env_extra=None, script=SCRIPT):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_KEYS=keys, VANO_CLOCK="2026-12-24 10:00:00", **(env_extra or {}))
    return subprocess.run([vano, script] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60)


def make_package(d):
    files = {
        "README.TXT": b"Widget 2.0\r\n" + b"x" * 300 + b"\r\nend\r\n",
        "bin/widget": b"#!/bin/sh\necho widget\n",
        "data/logo.bin": random.Random(7).randbytes(3 << 20) + bytes(range(256)),
        "data/empty.dat": b"",
    }
    for name, data in files.items():
        path = os.path.join(d, "pkg", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    os.chmod(os.path.join(d, "pkg", "bin", "widget"), 0o750)
    with open(os.path.join(d, "pkg", "MANIFEST.TXT"), "w") as f:
        f.write("README.TXT,doc\nbin/widget,bin\ndata\\logo.bin,share\\widget\\images\ndata/empty.dat,var/lib\n")
    return files, {"README.TXT": "doc", "bin/widget": "bin", "data/logo.bin": "share/widget/images",
                   "data/empty.dat": "var/lib"}


def test_it_installs(vano):
    with tempfile.TemporaryDirectory() as d:
        files, where = make_package(d)
        target = os.path.join(d, "Opt", "Widget 2")
        r = run(vano, d, ["pkg"], "<C-Y>%s<Enter>y" % target)
        out = r.stdout.decode()
        assert r.returncode == 0, (r.returncode, out, r.stderr)
        assert "4 files copied." in out and "Done: Widget 2.0 is in %s." % target in out, out
        assert out.split("\n")[23].strip() == "", "row 24 is given back after the copies: %r" % out
        for name, data in files.items():
            copy = os.path.join(target, where[name], os.path.basename(name))
            with open(copy, "rb") as f:
                assert f.read() == data, "not byte for byte: " + copy
            assert stat.S_IMODE(os.stat(copy).st_mode) == stat.S_IMODE(
                os.stat(os.path.join(d, "pkg", name)).st_mode), "permissions not kept: " + copy
        with open(os.path.join(target, "widget.conf"), encoding="utf-8") as f:
            conf = f.read()
        assert conf == ("# Widget 2.0, installed by INSTALL.SCR on 12/24/26\n"
                        "root=%s\nprograms=%s/bin\ndata=%s/share/widget\n" % (target, target, target)), conf
        # Installing again replaces the files.
        with open(os.path.join(target, "doc", "README.TXT"), "wb") as f:
            f.write(b"changed")
        r = run(vano, d, ["pkg"], "<C-Y>%s<Enter>y" % target)
        assert r.returncode == 0, r.stdout
        with open(os.path.join(target, "doc", "README.TXT"), "rb") as f:
            assert f.read() == files["README.TXT"]


def test_it_fails_cleanly(vano):
    with tempfile.TemporaryDirectory() as d:
        r = run(vano, d, ["nothing"], "<C-Y>%s/t<Enter>y" % d)
        assert r.returncode == 4 and b"There is no package" in r.stdout, r.stdout
        assert not os.path.exists(os.path.join(d, "t")), "nothing is made without a package"
        make_package(d)
        with open(os.path.join(d, "plain"), "w") as f:
            f.write("a file where a directory should be")
        r = run(vano, d, ["pkg"], "<C-Y>%s/plain/t<Enter>y" % d)
        assert r.returncode == 2 and b"cannot be made" in r.stdout, r.stdout
        r = run(vano, d, ["pkg"], "<C-Y>%s/t<Enter>n" % d)
        assert r.returncode == 1 and not os.path.exists(os.path.join(d, "t")), r.stdout
        # On a drive whose host paths are too long for a text, no settings file
        # names a path cut short: the installer says it cannot write one.
        root = os.path.join(d, "r" * (240 - len(d)))
        os.mkdir(root)
        shutil.copy(SCRIPT, root)
        shutil.copytree(os.path.join(d, "pkg"), os.path.join(root, "pkg"))
        r = run(vano, root, ["pkg"], "<C-Y>C:\\widget<Enter>y", {"VANO_DRIVES": "C=" + root},
                os.path.join(root, "INSTALL.SCR"))
        assert r.returncode == 5 and b"The settings file cannot be written." in r.stdout, r.stdout
        assert os.path.exists(os.path.join(root, "widget", "doc", "README.TXT")), r.stdout
        assert not os.path.exists(os.path.join(root, "widget", "widget.conf")), "a settings file with a cut path"


def main():
    return checks.main([test_it_installs, test_it_fails_cleanly])


if __name__ == "__main__":
    sys.exit(main())
