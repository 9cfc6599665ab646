#!/usr/bin/env python3
"""The installation: "cmake --install" into a fresh prefix puts every file
where it belongs, and a script of one's own runs from there as the manual
page tells (a link named after the script, the prefix's bin on PATH)."""
import argparse
import os
import re
import subprocess
import sys
import tempfile

EXPECTED = [
    "bin/vano",
    "bin/vano-scramble",
    "bin/vano-test",
    "bin/vano-check",
    "share/vano/VANO.ERR",
    "share/doc/vano/README.md",
    "share/doc/vano/copyright",
    "share/doc/vano/changelog.gz",
    "share/doc/vano/docs/LANGUAGE.md",
    "share/doc/vano/docs/HOWTO.md",
    "share/doc/vano/docs/pictures/demo-menu.svg",
    "share/doc/vano/examples/DEMO.SCR",
    "share/doc/vano/examples/SETUP.SCR",
    "share/doc/vano/examples/SHOW.SCR",
    "share/doc/vano/examples/MENU.SCR",
    "share/man/man1/vano.1.gz",
    "share/man/man1/vano-check.1.gz",
    "share/man/man1/vano-test.1.gz",
    "share/man/man1/vano-scramble.1.gz",
]
PROGRAMS = ("bin/vano", "bin/vano-scramble", "bin/vano-check")
CHECK_LINKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "check_links.py")


def has_symbols(path):
    """Whether an ELF file still holds its symbol table or debug sections."""
    r = subprocess.run(["readelf", "-S", "-W", path], capture_output=True, text=True)
    return ".symtab" in r.stdout or ".debug_" in r.stdout


def installed_docs_failures(prefix, vano):
    """The installed documents' links, and the ones --help names, lead to
    installed files; nothing else of the prefix is asked for."""
    failures = []
    doc = os.path.join(prefix, "share", "doc", "vano")
    pages = [os.path.join(doc, "README.md")] + [os.path.join(doc, "docs", n) for n in ("LANGUAGE.md", "HOWTO.md")]
    r = subprocess.run([sys.executable, CHECK_LINKS] + pages, capture_output=True, text=True)
    if r.returncode != 0:
        failures.append("the installed documents' links:\n" + r.stdout)
    out = subprocess.run([vano, "--help"], capture_output=True, text=True).stdout
    named = re.findall(r"(/\S+?\.md)\b", out.replace("\n", " "))
    if not named:
        failures.append("vano --help names no installed document:\n" + out)
    for path in named:
        if not os.path.isfile(path):
            failures.append("vano --help names a document that is not installed: " + path)
    return failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cmake", required=True)
    ap.add_argument("--build", required=True)
    a = ap.parse_args()
    failures = []
    with tempfile.TemporaryDirectory(prefix="vano-install-") as tmp:
        prefix = os.path.join(tmp, "prefix")
        r = subprocess.run([a.cmake, "--install", a.build, "--prefix", prefix],
                           capture_output=True, text=True)
        if r.returncode != 0:
            print("FAIL: cmake --install failed:\n" + r.stdout + r.stderr)
            return 1
        for rel in EXPECTED:
            if not os.path.isfile(os.path.join(prefix, rel)):
                failures.append("not installed: " + rel)
        for rel in ("bin/vano", "bin/vano-scramble", "bin/vano-test", "bin/vano-check"):
            if not os.access(os.path.join(prefix, rel), os.X_OK):
                failures.append("not executable: " + rel)
        for rel in PROGRAMS:
            if has_symbols(os.path.join(prefix, rel)):
                failures.append("installed unstripped: " + rel)
        for rel in os.listdir(os.path.join(prefix, "bin")):
            if not rel.startswith("vano"):
                failures.append("no program, in bin: " + rel)
        failures += installed_docs_failures(prefix, os.path.join(prefix, "bin", "vano"))

        # A script of one's own, in a directory of its own.
        work = os.path.join(tmp, "work")
        os.mkdir(work)
        with open(os.path.join(work, "hello.scr"), "w") as f:
            f.write('/SET NAME "you"\n/GETS NAME NAME "Your name?" 20\nHello, %NAME!\n')
        os.symlink(os.path.join(prefix, "bin", "vano"), os.path.join(work, "hello"))
        env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
        env["PATH"] = os.path.join(prefix, "bin") + os.pathsep + env.get("PATH", "")
        env["VANO_TERM"] = "headless"
        env["VANO_KEYS"] = "Anna<Enter>"
        r = subprocess.run(["./hello"], cwd=work, env=env, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=60)
        if r.returncode != 0 or "Hello, Anna!" not in r.stdout:
            failures.append("the installed interpreter did not run hello.scr: exit %d\n%s%s"
                            % (r.returncode, r.stdout, r.stderr))

        # An abort shows its message from the installed message file, which
        # lies beside the program the link leads to, also when PATH does not
        # name that directory.
        with open(os.path.join(work, "broken.scr"), "w") as f:
            f.write("/GOTO NOWHERE\n")
        os.symlink(os.path.join(prefix, "bin", "vano"), os.path.join(work, "broken"))
        plain = dict(env, PATH="/usr/bin:/bin", VANO_KEYS="<Enter>")
        r = subprocess.run(["./broken"], cwd=work, env=plain, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=60)
        if r.returncode != 1 or "*** ABORT: No label of that name" not in r.stdout:
            failures.append("the abort did not show the installed message: exit %d\n%s%s"
                            % (r.returncode, r.stdout, r.stderr))
        # Also when VANO_DRIVES keeps the script beneath its directory: the
        # message file is the program's own, not one the script reaches.
        confined = dict(plain, VANO_DRIVES="C=" + work)
        r = subprocess.run(["./broken"], cwd=work, env=confined, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=60)
        if r.returncode != 1 or "*** ABORT: No label of that name" not in r.stdout:
            failures.append("a confined abort did not show the installed message: exit %d\n%s%s"
                            % (r.returncode, r.stdout, r.stderr))

        # The installed scrambler and case runner work with the installed
        # interpreter.
        subprocess.run([os.path.join(prefix, "bin", "vano-scramble"), os.path.join(work, "hello.scr"),
                        os.path.join(work, "secret.scr")], check=True)
        with open(os.path.join(work, "secret.case"), "w") as f:
            f.write("=== copy secret.scr TEST.SCR\n=== env\nVANO_KEYS=Bert<Enter>\n"
                    "=== expect screen\nYour name? Bert\nHello, Bert!\n=== expect check\n")
        r = subprocess.run([os.path.join(prefix, "bin", "vano-test"), os.path.join(work, "secret.case")],
                           env=env, capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            failures.append("vano-test on the scrambled copy failed:\n" + r.stdout + r.stderr)
        examples = os.path.join(prefix, "share", "doc", "vano", "examples")
        r = subprocess.run([os.path.join(prefix, "bin", "vano-check")] +
                           sorted(os.path.join(examples, n) for n in os.listdir(examples)),
                           capture_output=True, text=True, timeout=60)
        if r.returncode != 0 or r.stdout:
            failures.append("vano-check finds fault with the installed examples:\n" + r.stdout + r.stderr)
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
