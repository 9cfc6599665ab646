#!/usr/bin/env python3
"""Large scripts: a script file too large for 32-bit line positions is
refused before it is read, with a message naming it and exit code 1; a
script of hundreds of thousands of labels jumps to its last label with a
label index within a small factor of the script's size; a loop over tens
of thousands of lines runs each of them as written."""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile


def built_with(vano, *markers):
    """Whether the program was built with a sanitizer whose start-up symbol
    is one of markers."""
    with open(vano, "rb") as f:
        data = f.read()
    return any(m in data for m in markers)


def spawn(exe, cwd, limit_memory=False):
    """Runs exe headless; answers exit code, standard error and peak memory
    in bytes. GNU time measures the peak: a child of this process would
    count this process's memory too."""
    err = os.path.join(cwd, "stderr.txt")
    peak = os.path.join(cwd, "peak.txt")
    env = dict(os.environ, VANO_TERM="headless")
    env.pop("VANO_SCREEN_DUMP", None)
    # Under AddressSanitizer freed memory is held back; here it would count
    # as peak memory.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "quarantine_size_mb=0"]))

    def limit():
        if limit_memory:
            # Reading the whole file would need gigabytes: fail fast instead.
            resource.setrlimit(resource.RLIMIT_AS, (1 << 30, resource.RLIM_INFINITY))
    with open(err, "wb") as e:
        p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak, exe], cwd=cwd, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=e,
                           preexec_fn=limit)
    with open(err, "rb") as f:
        text = f.read()
    with open(peak) as f:
        words = f.read().split()
    # GNU time notes a signal or an exit code other than 0 on a line of its own.
    code = p.returncode
    return code, text, int(words[-1]) * 1024


DIRS = []


def script_dir(vano, name, make):
    d = tempfile.mkdtemp()
    DIRS.append(d)
    with open(os.path.join(d, name.upper() + ".SCR"), "wb") as f:
        make(f)
    exe = os.path.join(d, name)
    os.symlink(os.path.abspath(vano), exe)
    return d, exe


def too_large(vano):
    def make(f):
        f.write(b"Hello\r\n")
        f.truncate((1 << 32) + 1)  # sparse: no disk space used
    d, exe = script_dir(vano, "huge", make)
    code, err, _ = spawn(exe, d, limit_memory=not built_with(vano, b"__asan_init", b"__tsan_init"))
    assert code == 1, "exit code %d, stderr %r" % (code, err)
    assert b"HUGE.SCR is too large for a script: 4294967297 bytes" in err, err


def many_labels(vano):
    count = 300_000

    def labels(f):
        f.write(b"/GOTO LABEL%06d\r\n" % (count - 1))
        f.write(b"".join(b":LABEL%06d\r\n" % i for i in range(count)))
        f.write(b"/RETURNCODE 7\r\n")
    d, exe = script_dir(vano, "labels", labels)
    size = os.path.getsize(os.path.join(d, "LABELS.SCR"))
    code, err, peak = spawn(exe, d)
    assert code == 7, "exit code %d, stderr %r" % (code, err)
    d0, exe0 = script_dir(vano, "small", lambda f: f.write(b"/RETURNCODE 7\r\n"))
    _, _, base = spawn(exe0, d0)
    grown = peak - base
    print("%d labels (%d bytes) cost %d bytes" % (count, size, grown))
    if built_with(vano, b"__tsan_init"):
        return  # ThreadSanitizer's shadow memory grows with every page touched
    assert grown < 5 * size, "%d labels (%d bytes) cost %d bytes" % (count, size, grown)


def many_lines(vano):
    """A loop over more lines than the run keeps prepared: every line still
    runs as written, however the prepared slots are taken and given back."""
    count = 40_000

    def lines(f):
        f.write(b"/REPEAT\r\n/INC R\r\n")
        f.write(b"".join(b"/INC N %d\r\n" % (i % 3) for i in range(count)))
        # A false condition jumps to its label.
        total = 3 * sum(i % 3 for i in range(count))
        f.write(b"/UNTIL (%R EQ 3)\r\n/IF (%N EQ " + str(total).encode() + b") WRONG\r\n/RETURNCODE 7\r\n"
                b"/HALT\r\n:WRONG\r\n/RETURNCODE 3\r\n")
    d, exe = script_dir(vano, "lines", lines)
    code, err, _ = spawn(exe, d)
    assert code == 7, "exit code %d, stderr %r" % (code, err)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    a = ap.parse_args()
    try:
        too_large(a.vano)
        many_labels(a.vano)
        many_lines(a.vano)
    finally:
        for d in DIRS:
            shutil.rmtree(d, ignore_errors=True)
    print("3 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
