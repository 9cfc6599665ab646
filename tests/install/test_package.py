#!/usr/bin/env python3
"""The Debian package: "cpack -G DEB" makes it from the install rules; its
control data names the package and what it needs, lintian finds no fault
with it, its programs link the distribution's shared libraries, and,
unpacked, the interpreter in it runs a script and finds the shipped message
file."""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile


def lintian_failures(deb):
    """lintian's errors and warnings about the package (none is allowed;
    the README lists what it would have to explain)."""
    r = subprocess.run(["lintian", "--fail-on", "error,warning", deb], capture_output=True, text=True)
    found = [l for l in r.stdout.splitlines() if re.match(r"[EW]: ", l)]
    if r.returncode != 0 or found:
        return ["lintian: exit %d\n%s%s" % (r.returncode, r.stdout, r.stderr)]
    return []


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cpack", required=True)
    ap.add_argument("--build", required=True)
    a = ap.parse_args()
    if not all(shutil.which(p) for p in ("dpkg-deb", "dpkg-shlibdeps", "lintian", "readelf")):
        print("skipped: no dpkg-deb, dpkg-shlibdeps, readelf or lintian (apt-get install dpkg-dev lintian)")
        return 77
    failures = []
    with tempfile.TemporaryDirectory(prefix="vano-package-") as tmp:
        out = os.path.join(tmp, "out")
        r = subprocess.run([a.cpack, "-G", "DEB", "-B", out], cwd=a.build, capture_output=True, text=True)
        debs = glob.glob(os.path.join(out, "vano_*.deb"))
        if r.returncode != 0 or len(debs) != 1:
            print("FAIL: cpack made no package:\n" + r.stdout + r.stderr)
            return 1
        deb = debs[0]
        fields = {}
        for f in ("Package", "Depends", "Section"):
            fields[f] = subprocess.run(["dpkg-deb", "-f", deb, f], capture_output=True, text=True).stdout.strip()
        if fields["Package"] != "vano":
            failures.append("package name %r" % fields["Package"])
        # The programs link the distribution's shared libraries and open
        # ncursesw when a terminal is started; the package depends on them
        # all. vano-test needs Python.
        for need in ("libc6", "libstdc++6", "libncursesw6", "python3"):
            if need not in fields["Depends"]:
                failures.append("Depends lacks %s: %r" % (need, fields["Depends"]))
        root = os.path.join(tmp, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        for rel in ("usr/bin/vano", "usr/share/vano/VANO.ERR", "usr/share/man/man1/vano.1.gz",
                    "usr/share/man/man1/vano-check.1.gz", "usr/share/doc/vano/copyright",
                    "usr/share/doc/vano/docs/LANGUAGE.md", "usr/share/doc/vano/examples/MENU.SCR"):
            if not os.path.isfile(os.path.join(root, rel)):
                failures.append("not in the package: " + rel)
        for prog in ("vano", "vano-check", "vano-scramble"):
            dyn = subprocess.run(["readelf", "-d", os.path.join(root, "usr", "bin", prog)],
                                 capture_output=True, text=True).stdout
            for lib in ("libc.so.6", "libstdc++.so.6"):
                if "[%s]" % lib not in dyn:
                    failures.append("%s does not link %s as a shared library" % (prog, lib))
            # A start that draws on no terminal maps no terminal library.
            for lib in ("libncursesw.so.6", "libtinfo.so.6"):
                if "[%s]" % lib in dyn:
                    failures.append("%s links %s at its start" % (prog, lib))
        failures += lintian_failures(deb)
        work = os.path.join(tmp, "work")
        os.mkdir(work)
        with open(os.path.join(work, "PKG.SCR"), "w") as f:
            f.write("Hello from the package.\n/GOTO NOWHERE\n")
        os.symlink(os.path.join(root, "usr", "bin", "vano"), os.path.join(work, "pkg"))
        env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
        env.update(VANO_TERM="headless", VANO_KEYS="<Enter>", PATH="/usr/bin:/bin")
        r = subprocess.run(["./pkg"], cwd=work, env=env, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=60)
        if r.returncode != 1 or "Hello from the package." not in r.stdout \
                or "*** ABORT: No label of that name" not in r.stdout:
            failures.append("the packaged interpreter: exit %d\n%s%s" % (r.returncode, r.stdout, r.stderr))
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
