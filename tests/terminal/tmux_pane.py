"""Runs the interpreter in a detached tmux pane and reads the pane back.

A Pane starts the real binary (linked as "test", so that it runs TEST.SCR)
in a fresh temporary directory, in a tmux server of its own. The pane runs

    ./test ARGS 2> stderr; echo $? > rc; stty -a > stty; sleep

so that after the run the pane still shows what the terminal was left with,
the exit code is in "rc" and the terminal's modes in "stty". A sanitizer's
report in "stderr" fails the test.

Screens are lists of 25 rows of cells (character, attribute), the attribute
being the PC attribute byte read back from the pane's colours. The same
script run headless (VANO_SCREEN_DUMP) gives the expected screen.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import vano_test  # noqa: E402  (the case runner's dump reader)

COLS, ROWS = 80, 25

# curses colour number (ANSI order) -> PC colour number
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]

SKIP = 77


def need_tmux():
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        sys.exit(SKIP)


def parse_args():
    import argparse
    p = argparse.ArgumentParser()
    p.add_argument("--vano", required=True)
    return p.parse_args()


def write_script(directory, content):
    """content: bytes (code page 437) or str (written as UTF-8)."""
    if isinstance(content, str):
        content = content.encode("utf-8")
    with open(os.path.join(directory, "TEST.SCR"), "wb") as f:
        f.write(content)


def run_headless(vano, directory, keys=""):
    """Runs TEST.SCR headless in directory; answers (exit code, snapshots)."""
    dump = os.path.join(directory, "headless.dump")
    if os.path.exists(dump):
        os.remove(dump)
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_")}
    env.update(VANO_TERM="headless", VANO_KEYS=keys, VANO_SCREEN_DUMP=dump)
    exe = os.path.join(directory, "test")
    r = subprocess.run([exe], cwd=directory, env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    return r.returncode, read_dump(dump)


def read_dump(path):
    """The dump's snapshots (the case runner's reader), with cells: 25 rows of (char, attr)."""
    snaps = vano_test.read_dump(path)
    for snap in snaps:
        snap["cells"] = [[(t[c], int(a[2 * c:2 * c + 2], 16)) for c in range(COLS)]
                         for t, a in zip(snap["rows"], snap["attrs"])]
    return snaps


# The abort's key wait.
TERMINAL_WAIT = "*** Press any key . . ."


def snapshot(snaps, kind):
    """A headless snapshot's cells."""
    found = [s for s in snaps if s["kind"] == kind]
    if not found:
        raise AssertionError("no %s snapshot in the headless dump" % kind)
    return [list(row) for row in found[-1]["cells"]]


def kept_screen(snaps, banner):
    """What stays in the terminal after the run, as cells: the "end"
    snapshot's rows up to the last that shows something, then, after a
    normal end (banner), the final screen's rows from the banner's (row 2)
    on; as the pane shows them."""
    def shown_rows(cells):
        last = max([r + 1 for r, row in enumerate(cells)
                    if any(ch != " " or (a & 0x70) for ch, a in row)] or [0])
        return cells[:last]
    blank = [(" ", 7)] * COLS
    rows = shown_rows(snapshot(snaps, "end"))
    if banner:
        rows += shown_rows(snapshot(snaps, "exit")[1:])
    # Each row ends with a line end: the cursor stays on the row below, and
    # what does not fit has scrolled up.
    rows.append(blank)
    return (rows[-ROWS:] + [blank] * ROWS)[:ROWS]


# SGR codes that set one field of the pane cell's state.
SGR_FIELDS = {1: ("bold", True), 22: ("bold", False), 5: ("blink", True), 25: ("blink", False),
              7: ("reverse", True), 27: ("reverse", False), 39: ("fg", None), 49: ("bg", None)}
# SGR code ranges of colours: (first code, field, first colour number)
SGR_COLOURS = [(30, "fg", 0), (90, "fg", 8), (40, "bg", 0), (100, "bg", 8)]


def parse_sgr(params, state):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg=None, bg=None, bold=False, blink=False, reverse=False)
        elif c in SGR_FIELDS:
            field, value = SGR_FIELDS[c]
            state[field] = value
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            state["fg" if c == 38 else "bg"] = codes[i + 2]
            i += 2
        else:
            for first, field, colour in SGR_COLOURS:
                if first <= c < first + 8:
                    state[field] = colour + c - first
        i += 1


def pc_attribute(state):
    """The PC attribute byte of a pane cell's colours."""
    fg = 7 if state["fg"] is None else state["fg"]
    bg = 0 if state["bg"] is None else state["bg"]
    if state["reverse"]:
        fg, bg = bg, fg
    bright = fg >= 8 or state["bold"]
    attr = ANSI_TO_PC[fg & 7] | (8 if bright else 0) | (ANSI_TO_PC[bg & 7] << 4)
    return attr | (128 if state["blink"] else 0)


def parse_capture(text, rows=ROWS, cols=COLS):
    """capture-pane -p -e output as rows of (char, attr), padded with blanks."""
    screen = []
    # tmux carries the attributes over line ends: a row may start in the
    # state the previous row's escapes left.
    state = dict(fg=None, bg=None, bold=False, blink=False, reverse=False)
    for line in text.split("\n")[:rows]:
        row = []
        i = 0
        while i < len(line):
            m = re.match(r"\x1b\[([0-9;]*)m", line[i:])
            if m:
                parse_sgr(m.group(1), state)
                i += m.end()
                continue
            if line[i] == "\x1b":  # any other sequence: skip it whole
                m = re.match(r"\x1b(\[[0-9;?]*[ -/]*[@-~]|\][^\x07]*\x07|.)", line[i:])
                i += m.end() if m else 1
                continue
            row.append((line[i], pc_attribute(state)))
            i += 1
        row += [(" ", 7)] * (cols - len(row))
        screen.append(row[:cols])
    while len(screen) < rows:
        screen.append([(" ", 7)] * cols)
    return screen


def text_rows(cells):
    return ["".join(ch for ch, _ in row).rstrip() for row in cells]


def differences(got, want, rows=ROWS, cols=COLS):
    """Cells that differ: the character, and the attribute where it shows
    (only the background and blink of a blank)."""
    out = []
    for r in range(rows):
        for c in range(cols):
            (gc, ga), (wc, wa) = got[r][c], want[r][c]
            if gc != wc:
                out.append("row %d col %d: char %r, expected %r" % (r + 1, c + 1, gc, wc))
            elif (ga != wa) if wc != " " else ((ga & 0xF0) != (wa & 0xF0)):
                out.append("row %d col %d %r: attr %02x, expected %02x" % (r + 1, c + 1, wc, ga, wa))
    return out


def assert_same_screen(got, want, what):
    diff = differences(got, want)
    if diff:
        raise AssertionError("%s differs from the headless screen:\n  %s\n--- pane:\n%s\n--- headless:\n%s"
                             % (what, "\n  ".join(diff[:20]), "\n".join(text_rows(got)),
                                "\n".join(text_rows(want))))


# How long a wait for the pane, the recording or the end of the run may
# take before the test gives up: only a safety net, as every wait ends as
# soon as what it waits for is there; long enough for a sanitizer build on
# a machine busy with other tests.
WAIT = 30.0


class Pane:
    """The program in a tmux pane of its own server."""

    counter = 0

    def __init__(self, vano, script, term="tmux-256color", args="", size=(COLS, ROWS), prefix=""):
        Pane.counter += 1
        self.dir = tempfile.mkdtemp(prefix="vano-term-")
        self.socket = "vano-test-%d-%d" % (os.getpid(), Pane.counter)
        os.symlink(os.path.abspath(vano), os.path.join(self.dir, "test"))
        write_script(self.dir, script)
        conf = os.path.join(self.dir, "tmux.conf")
        with open(conf, "w") as f:
            f.write('set -g default-terminal "%s"\nset -g status off\n' % term)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("VANO_") and k != "TMUX"}
        self.env["LC_ALL"] = "C.UTF-8"
        self.started = False
        self.conf = conf
        self.term = term
        self.args = args
        self.prefix = prefix  # put before the program in the pane's command, e.g. "TERM=dumb"
        self.size = size

    def start(self, record=False):
        """Starts the program; with record, every byte it sends to the
        terminal is kept for output()."""
        cmd = ("cd '%s' && while [ ! -e go ]; do sleep 0.01; done; %s ./test %s 2> stderr; "
               "echo $? > rc; stty -a > stty; exec sleep 3600") % (self.dir, self.prefix, self.args)
        self.tmux("-f", self.conf, "new-session", "-d", "-x", str(self.size[0]), "-y", str(self.size[1]),
                  "-s", "t", cmd)
        self.started = True
        if record:
            self.tmux("pipe-pane", "-O", "-t", "t", "cat > '%s'" % os.path.join(self.dir, "output"))
        open(os.path.join(self.dir, "go"), "w").close()

    def start_in_shell(self):
        """Starts the program as a job of an interactive shell with job
        control (so that the shell's fg resumes it); finish_in_shell()
        records its exit code and the terminal's modes after it ended."""
        self.tmux("-f", self.conf, "new-session", "-d", "-x", str(self.size[0]), "-y", str(self.size[1]),
                  "-s", "t", "cd '%s' && exec env PS1='$ ' bash --norc --noprofile -i" % self.dir)
        self.started = True
        self.wait_text("$")
        self.send("%s ./test %s 2> stderr" % (self.prefix, self.args), "Enter")

    def finish_in_shell(self):
        self.wait_for(lambda rows: [r for r in rows if r][-1:] == ["$"], "the shell's prompt after the run")
        self.send("echo $? > rc; stty -a > stty", "Enter")

    def output(self):
        """The bytes the program sent so far (start with record)."""
        with open(os.path.join(self.dir, "output"), "rb") as f:
            return f.read()

    def wait_output(self, predicate, what, timeout=WAIT):
        """The bytes sent so far, once predicate holds for them: the
        recording may lag behind the pane."""
        end = time.time() + timeout
        while True:
            out = self.output()
            if predicate(out):
                return out
            if time.time() > end:
                raise AssertionError("timed out waiting for %s in the bytes sent: %r" % (what, out[-2000:]))
            time.sleep(0.05)

    def tmux(self, *args, check=True):
        r = subprocess.run(["tmux", "-u", "-L", self.socket] + list(args), env=self.env,
                           capture_output=True, text=True, timeout=20)
        if check and r.returncode != 0:
            raise AssertionError("tmux %s failed: %s" % (" ".join(args), r.stderr))
        return r.stdout

    def capture(self, rows=ROWS, cols=COLS):
        return parse_capture(self.tmux("capture-pane", "-p", "-e", "-N", "-t", "t"), rows, cols)

    def text(self):
        """The pane's rows as plain text, as many as it has."""
        out = self.tmux("capture-pane", "-p", "-t", "t")
        return [r.rstrip() for r in out.split("\n")[:-1]]

    def send(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def cursor(self):
        """(visible, column, row) of the pane's cursor, counted from 1."""
        out = self.tmux("display-message", "-p", "-t", "t", "#{cursor_flag} #{cursor_x} #{cursor_y}")
        flag, x, y = out.split()
        return flag == "1", int(x) + 1, int(y) + 1

    def wait_for(self, predicate, what, timeout=WAIT):
        end = time.time() + timeout
        while True:
            rows = self.text()
            if predicate(rows):
                return rows
            if time.time() > end:
                raise AssertionError("timed out waiting for %s; the pane shows:\n%s" % (what, "\n".join(rows)))
            time.sleep(0.05)

    def wait_text(self, needle, timeout=WAIT):
        return self.wait_for(lambda rows: any(needle in r for r in rows), repr(needle), timeout)

    def program_pid(self):
        """The interpreter's process id: the pane shell's child."""
        shell = self.tmux("display-message", "-p", "-t", "t", "#{pane_pid}").strip()
        end = time.time() + WAIT
        while time.time() < end:
            try:
                with open("/proc/%s/task/%s/children" % (shell, shell)) as f:
                    kids = f.read().split()
                if kids:
                    return int(kids[0])
            except OSError:
                pass
            time.sleep(0.02)
        raise AssertionError("the program did not start")

    def exit_code(self, timeout=WAIT):
        path = os.path.join(self.dir, "stty")
        end = time.time() + timeout
        while not (os.path.exists(path) and os.path.getsize(path) > 0):
            if time.time() > end:
                raise AssertionError("the program did not end; the pane shows:\n" + "\n".join(self.text()))
            time.sleep(0.05)
        time.sleep(0.05)
        err = self.stderr()
        if "Sanitizer" in err or "runtime error" in err:
            raise AssertionError("the sanitizer reported:\n" + err)
        with open(os.path.join(self.dir, "rc")) as f:
            return int(f.read().strip())

    def stderr(self):
        with open(os.path.join(self.dir, "stderr"), errors="replace") as f:
            return f.read()

    def modes(self):
        """The terminal's modes after the run, as stty -a names them."""
        with open(os.path.join(self.dir, "stty")) as f:
            return set(re.split(r"[\s;]+", f.read()))

    def assert_sane_modes(self):
        modes = self.modes()
        for flag in ("echo", "icanon", "isig", "icrnl", "opost", "ixon"):
            if flag not in modes or "-" + flag in modes:
                raise AssertionError("terminal mode %s not restored: %s" % (flag, sorted(modes)))

    def close(self):
        if self.started:
            self.tmux("kill-server", check=False)
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def main(tests):
    """Runs test functions (each given the binary's path); prints and exits."""
    need_tmux()
    args = parse_args()
    failed = 0
    for t in tests:
        try:
            t(args.vano)
            print("ok   %s" % t.__name__)
        except AssertionError as e:
            failed += 1
            print("FAIL %s: %s" % (t.__name__, e))
    sys.exit(1 if failed else 0)
