"""The memory of a run: its peak resident set and its private peak.

The peak resident set (the kernel's VmHWM) counts every page of the program
file and of the shared libraries the run touched, as GNU time reports it.
The private peak counts what the run itself made: its heap, stacks and
other anonymous pages (RssAnon). Anonymous memory grows by page faults and
shrinks only by a system call (munmap, brk, madvise, mremap) or the end, so
the run is traced (ptrace, a seccomp filter that stops it before each of
those calls and at its exit) and its RssAnon read at each stop: the largest
is its peak. Linux on x86-64 only; elsewhere the private peak is None.

    python3 bench/memory.py COMMAND...    prints both, in KB
"""
import ctypes
import os
import platform
import signal
import struct
import sys

_libc = ctypes.CDLL(None, use_errno=True)
_libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
_libc.ptrace.restype = ctypes.c_long

PTRACE_TRACEME, PTRACE_CONT, PTRACE_SETOPTIONS = 0, 7, 0x4200
PTRACE_O_TRACECLONE, PTRACE_O_TRACEEXEC, PTRACE_O_TRACEEXIT, PTRACE_O_TRACESECCOMP = 0x8, 0x10, 0x40, 0x80
PTRACE_O_EXITKILL = 0x100000
PTRACE_EVENT_EXEC, PTRACE_EVENT_EXIT, PTRACE_EVENT_SECCOMP = 4, 6, 7
PR_SET_NO_NEW_PRIVS, PR_SET_SECCOMP, SECCOMP_MODE_FILTER = 38, 22, 2
# x86-64 system call numbers: munmap, brk, mremap, madvise.
WATCHED = (11, 12, 25, 28)
AUDIT_ARCH_X86_64 = 0xC000003E
WALL = 0x40000000  # waitpid: every thread of the traced process too


class _SockFprog(ctypes.Structure):
    _fields_ = [("len", ctypes.c_ushort), ("filter", ctypes.c_void_p)]


def _filter():
    """A seccomp program: trace the watched calls, allow the rest."""
    def op(code, jt, jf, k):
        return struct.pack("HBBI", code, jt, jf, k)
    ld_arch, ld_nr = op(0x20, 0, 0, 4), op(0x20, 0, 0, 0)
    allow, trace = op(0x06, 0, 0, 0x7FFF0000), op(0x06, 0, 0, 0x7FF00000)
    n = len(WATCHED)
    prog = [ld_arch, op(0x15, 1, 0, AUDIT_ARCH_X86_64), allow, ld_nr]
    for i, nr in enumerate(WATCHED):
        prog.append(op(0x15, n - i, 0, nr))  # jump to trace
    prog += [allow, trace]
    return b"".join(prog)


def _status(pid):
    fields = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("VmHWM", "RssAnon"):
                    fields[key] = int(value.split()[0])
    except OSError:
        pass
    return fields


def measure(argv, cwd=None, env=None):
    """(peak resident set, private peak) of a run of argv, in KB, its output
    thrown away. The peak is read from the run itself at its exit (the
    resource usage of a child forked from this process would count this
    process's memory too)."""
    traced = platform.system() == "Linux" and platform.machine() == "x86_64"
    prog = _filter()
    buf = ctypes.create_string_buffer(prog)
    fprog = _SockFprog(len(prog) // 8, ctypes.cast(buf, ctypes.c_void_p))
    pid = os.fork()
    if pid == 0:
        try:
            if cwd:
                os.chdir(cwd)
            null = os.open(os.devnull, os.O_RDWR)
            for fd in (0, 1, 2):
                os.dup2(null, fd)
            if traced:
                # Stopped until the tracer has asked for the filter's
                # stops: without a tracer that did, a traced call fails.
                _libc.ptrace(PTRACE_TRACEME, 0, None, None)
                os.kill(os.getpid(), signal.SIGSTOP)
                _libc.prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0)
                _libc.prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, ctypes.byref(fprog))
            os.execvpe(argv[0], argv, env if env is not None else os.environ)
        finally:
            os._exit(127)
    peak_anon, hwm = 0, 0
    if not traced:
        _, _, usage = os.wait4(pid, 0)
        return usage.ru_maxrss, None  # at least this process's size at the fork
    options = (PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC | PTRACE_O_TRACEEXIT | PTRACE_O_TRACESECCOMP
               | PTRACE_O_EXITKILL)
    first = True
    running = False  # the command runs (before its exec: this program's copy)
    while True:
        try:
            who, status = os.waitpid(-1, WALL)
        except ChildProcessError:
            break
        if os.WIFEXITED(status) or os.WIFSIGNALED(status):
            continue
        if not os.WIFSTOPPED(status):
            continue
        sig, event = os.WSTOPSIG(status), status >> 16
        deliver = 0
        if first and who == pid:
            _libc.ptrace(PTRACE_SETOPTIONS, pid, None, options)
            first = False
        elif event == PTRACE_EVENT_EXEC:
            running = True
        elif event in (PTRACE_EVENT_SECCOMP, PTRACE_EVENT_EXIT) and running:
            s = _status(pid)
            peak_anon = max(peak_anon, s.get("RssAnon", 0))
            hwm = max(hwm, s.get("VmHWM", 0))
        elif event == 0 and sig != signal.SIGSTOP:
            deliver = sig
        _libc.ptrace(PTRACE_CONT, who, None, deliver)
    return hwm, peak_anon


if __name__ == "__main__":
    peak, private = measure(sys.argv[1:])
    print(f"peak {peak} KB, private peak {private} KB")
