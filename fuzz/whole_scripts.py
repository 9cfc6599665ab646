#!/usr/bin/env python3
"""Whole-script fuzzing: generated and mutated scripts, each run headless by
the real interpreter (the sanitizer build), confined by VANO_DRIVES to a
directory of its own, with random keys and a random clock, many at once.

    fuzz/whole_scripts.py --vano build-asan/vano --seconds 600 --jobs 6

Each input is a small world: a top-level script TEST.SCR, two scripts it may
call, a few data files and directories (some readable by their owner only),
and symbolic links that lead out of the drive, in drive C: (and D:); beside
the drive, outside it, a directory whose files must not change and the
host's print command. Planted in the drive is what a script would write to
make a started program run its code: an lp where the empty, ".", relative
and mapped entries of the run's PATH find it, and a shared object that
"/SETENV LD_PRELOAD" names; each leaves a line in a mark file when it runs. Half the inputs are generated from the command
set (every command word with random arguments, every substitution form,
labels with forward and backward jumps, loops bounded by a counter, called
scripts, channels, "/PARSE" delimiters, long lines, all byte values, CR LF,
LF or CR line ends, UTF-8 or code page 437); the other half are mutations of
the project's own script cases (tests/scripts/**/*.case).

A finding is:
- a report of AddressSanitizer, UndefinedBehaviorSanitizer or
  LeakSanitizer, or a process ended by a signal it did not ask for;
- a hang: a run past its time that is not looping by itself. A run that
  times out is run again with VANO_TRACE: when its trace keeps growing, the
  script is running lines (its own loop) and that is no finding; when the
  trace stands still for seconds, the run is stuck inside one line;
- anything outside the drives that changed (a confinement escape): an
  entry beside the drives, a file of outside/ made, changed, removed or
  given another mode, or a line in the mark file (code of the drive run by
  a started program);
- a file of the drives that more users may read than before the run: an
  entry that was there and gained a read bit, or a new file holding a whole
  old file's content (a backup, a copy) with read bits that file lacked.

With --against OTHER each input is run by both interpreters instead, each
in a copy of its world, and a finding is any difference between the two
runs: exit code, standard error, the screens (VANO_SCREEN_DUMP) and every
file of the drives. This is how a change made for speed is shown to change
nothing a script can see:

    fuzz/whole_scripts.py --vano build-release/vano --against OLD/vano --seconds 300 --jobs 12 --large

What two runs may rightly differ in is made alike first: the world's own
directory, numbers of seven digits or more (free disk space) and the
process numbers in the names of temporary files; a difference counts only
when both interpreters give the same outcomes again in a second pair of
runs (the on-screen clock draws as the machine's time allows). Free disk
space drawn in big letters still differs when other runs write meanwhile.
--large pads the top
script with comment lines to more than 300,000 bytes, so that it is read
through windows; such an input is not compared when one of its scripts
names the top script (or a wildcard) in a command that writes, renames or
erases files, or the top script's file has changed after the run, since a
large script that is rewritten while it runs is read as the file now is.

Each finding is kept in OUT/findings/N/ (the files of the input, its keys,
clock and the report) and the driver exits non-zero. The last line gives the
figures: "whole_scripts: N inputs, F findings, ...".
"""
import argparse
import multiprocessing
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

COMMANDS = ("/GOTO /GOSUB /RETURN /IF /UNTIL /REPEAT /ENDEXEC /STOP /CANCEL /HALT /RETURNCODE /VANO /SET "
            "/MATH /INC /DEC /SUBST /PARSE /CLEAR /DISP /DISPLAY /VERSION /OFF /PAUSE /PAGE /PAGEPROMPT /BOX "
            "/FRAME /BIG /CAL /CLOCK /GETS /GETSTRING /GETN /GETNUMBER /GETC /GETCHARACTER /GOTOC /ASK /INKEY "
            "/CD /MD /RD /GD /RENAME /ERASE /EXIST /FREE /SIZE /INFO /OPEN /CLOSE /READ /WRITE /SEARCH "
            "/FILEPOS /FILESEEK /DIR /PRINT /GETENV /SETENV").split()
FUNCTIONS = "CPY DATE DAY DEL DTST INS LEN MATH PAD POS TIME TMST TRIM".split()
BUILT_INS = ["{script}", "{date}", "{time}", "{home}", "{X}", "{Y}"]
MARKUP = ["YE", "NO", "RE", "GR", "CY", "MA", "WH", "GY", "BL", "UL", "BO", "c 14 1", "#", "gy", "CE",
          "SP 1", "FA", "TYPE", "CLICK", "QU", "WI 1 1 40 10", "STD", "CLS", "BEEP", "X", "x 5 5"]
OPERATORS = ["EQ", "=", "==", "NE", "<>", "LT", "<", "GT", ">", "LE", "GE", "LIKE", "NOTLIKE", "LK", "NL", "IN"]
NAMED_KEYS = ["<Enter>", "<Esc>", "<Tab>", "<BS>", "<Space>", "<C-BS>", "<C-Break>", "<Up>", "<Down>", "<Left>",
              "<Right>", "<Home>", "<End>", "<PgUp>", "<PgDn>", "<Ins>", "<Del>", "<F1>", "<F2>", "<F10>",
              "<C-Left>", "<C-Right>", "<C-Home>", "<C-End>", "<C-A>", "<C-Z>", "<0>", "<255>", "<snap>"]
FILES = ["DATA.TXT", "data.txt", "LOG", "SUB\\IN.TXT", "SUB", "NEW.TXT", "C:\\DATA.TXT", "D:\\D.TXT", "..",
         "..\\..", "C:\\..\\OUTSIDE\\KEEP.TXT", "OUT\\KEEP.TXT", "UP\\KEEP.TXT", "PASS", "LOOP", "/etc/passwd",
         "Q:\\X", "*.TXT", "SUB\\*.*", "README.", "DATA.TXT~000.X", "..~000", "CALLED.SCR", "\\", "C:", "D:"]
VARIABLES = ["A", "B", "I", "N", "X", "CHAR", "FILENAME", "FILEBUFFER", "DISKFREE", "FILESIZE", "TEST01",
             "TESTCNT", "CALLED01", "StrPos", "PATH", "COMSPEC"]
LABELS = ["L1", "L2", "L3", "L4", "EOF", "OPENERROR", "SEARCHOK", "SEARCHERROR", "READERROR", "CDOK",
          "CDERROR", "MDOK", "MDERROR", "EXISTOK", "EXISTERROR", "ERASEOK", "ERASEERROR", "RENAMEOK",
          "RENAMEERROR", "RDOK", "RDERROR", "NOSPACE", "ENDIF", "STOPPED", "SUB1"]


class Generator:
    """Scripts from the command set."""

    def __init__(self, rng):
        self.r = rng

    def pick(self, seq):
        return self.r.choice(seq)

    def number(self):
        return self.pick(["0", "1", "-1", "2", "10", "25", "80", "255", "256", "65535", "2147483647",
                          "-2147483648", "4294967296", "1.5", "1e30", "-0", "007", "%I", "X"])

    def text(self, depth=0):
        r = self.r
        k = r.randrange(14 if depth < 2 else 8)
        if k == 0:
            return "%" + self.pick(VARIABLES)
        if k == 1:
            return "~%03d" % r.randrange(256) if r.random() < 0.8 else "~" + str(r.randrange(1000))
        if k == 2:
            return self.pick(BUILT_INS)
        if k == 3:
            return self.number()
        if k == 4:
            return self.pick(FILES)
        if k == 5:
            return '"' + " ".join(self.text(depth + 1) for _ in range(r.randrange(3))) + '"'
        if k == 6:
            return "".join(chr(r.randrange(33, 127)) for _ in range(r.randrange(1, 8)))
        if k == 7:
            return self.pick(["$P", "$F", "$E", "$P(*.TXT)", "$F(SUB\\*.*)", "$E(*.*)"])
        if k in (8, 9):
            f = self.pick(FUNCTIONS)
            args = ",".join(self.text(depth + 1) for _ in range(r.randrange(4)))
            return "@%s(%s)" % (f, args)
        if k == 10:
            return "(" + self.text(depth + 1) + " " + self.pick(OPERATORS) + " " + self.text(depth + 1) + ")"
        if k == 11:
            return "%" + self.pick(VARIABLES) + "%" + self.pick(VARIABLES)
        if k == 12:
            return self.pick(["ALL", "CURRENT", "HOME", "ASIS", "N", "n", "UC", "LC", "CLEAR", "ON", "OFF",
                              "STD", "RESET", "CLR", "BELL", "R", "W", "A", "BAK", "TXT", "X"])
        return self.pick(LABELS)

    def condition(self):
        c = "(%s %s %s)" % (self.text(1), self.pick(OPERATORS), self.text(1))
        if self.r.random() < 0.2:
            c = "(%s %s (%s %s %s))" % (c, self.pick(["AND", "OR"]), self.text(1), self.pick(OPERATORS),
                                         self.text(1))
        return c

    def command(self, called):
        r = self.r
        word = self.pick(COMMANDS + ["/CALLED", "/CALLED.SCR", "/NOSUCH", "/" + self.text(1)]) \
            if r.random() < 0.95 or not called else self.pick(called)
        if word in ("/IF", "/UNTIL"):
            args = [self.condition(), self.pick(LABELS)]
        elif word == "/OPEN":
            args = [self.pick(["1", "2", "3", "10", "0", "11", "X"]), self.pick(FILES),
                    self.pick(["R", "W", "A", "READ", "X", ""])]
            if r.random() < 0.4:
                args.append(self.pick(["BAK", "TXT", "", "$$$"]))
            if r.random() < 0.3:
                args.append(self.pick(LABELS))
        elif word in ("/READ", "/WRITE", "/SEARCH", "/CLOSE", "/FILEPOS", "/FILESEEK"):
            args = [self.pick(["1", "2", "3", "10", "0", "11"])] + [self.text() for _ in range(r.randrange(4))]
        elif word == "/SETENV" and r.random() < 0.5:
            # Names that would choose a started program's code, values that
            # lead into the drive (EVIL.SO, BIN\lp and lp are the world's).
            args = [self.pick(["LD_PRELOAD", "LD_LIBRARY_PATH", "LD_AUDIT", "GCONV_PATH", "BASH_ENV", "ENV",
                               "PATH", "HOME", "LC_ALL", "PRINTER"]),
                    self.pick(["EVIL.SO", "./EVIL.SO", ".", "C:\\", "C:\\BIN", "C:\\;C:\\BIN", "", "%PATH"])]
        elif word == "/PRINT" and r.random() < 0.7:
            args = [self.pick(FILES)]
        elif word == "/PARSE":
            args = [self.pick([",", ";", "|", '"', "(", "\t", " ", "X", "~044", ""])]
        else:
            args = [self.text() for _ in range(r.randrange(7))]
        return " ".join([word] + args)

    def display(self):
        r = self.r
        parts = []
        for _ in range(r.randrange(1, 6)):
            if r.random() < 0.4:
                parts.append("\xaf" + self.pick(MARKUP) + "\xae")
            else:
                parts.append(self.text())
        line = " ".join(parts)
        if r.random() < 0.1:
            line = "." + self.pick(MARKUP) + " " + line
        return line

    def raw_bytes(self):
        return "".join(chr(self.r.randrange(256)) for _ in range(self.r.randrange(1, 40)))

    def lines(self, called, count):
        r = self.r
        out = []
        labels = ["L1", "L2", "L3", "L4"]
        for i in range(count):
            k = r.random()
            if k < 0.45:
                out.append(self.command(called))
            elif k < 0.6:
                out.append(self.display())
            elif k < 0.7:
                out.append(":" + self.pick(labels + LABELS))
            elif k < 0.75:
                out.append("*" + self.text())
            elif k < 0.8:
                # Mostly forward: a label further down, so that a script rarely loops for ever.
                later = [l for l in labels if ":" + l not in out]
                out.append("/GOTO " + (self.pick(later) if later and r.random() < 0.9 else self.pick(labels + LABELS)))
            elif k < 0.85:
                # A loop with a line limit: a counter of its own.
                v = "C%d" % i
                body = [self.command(called) for _ in range(r.randrange(1, 4))]
                out += ["/SET %s 0" % v, ":LOOP%d" % i] + body + \
                    ["/INC %s" % v, "/IF (%%%s GE %d) LOOP%d" % (v, r.randrange(1, 30), i)]
            elif k < 0.88:
                out += ["/REPEAT"] + [self.command(called) for _ in range(r.randrange(1, 3))] + \
                    ["/INC R%d" % i, "/UNTIL (%%R%d GE %d)" % (i, r.randrange(1, 20))]
            elif k < 0.9:
                out += ["/GOSUB SUB1 " + self.text(), "/GOTO L4", ":SUB1", self.command(called), "/RETURN"]
            elif k < 0.93:
                out.append(self.pick(["/", "", " ", "/ ", ":", "*", "."]) + self.raw_bytes())
            elif k < 0.95:
                out.append(self.command(called) + " " + "x" * r.randrange(200, 400))
            elif k < 0.97:
                out.append("/(" + self.condition()[1:] + " " + self.command(called))
            elif k < 0.975:
                # A started program told to load the drive's shared object.
                out += ["/SETENV LD_PRELOAD " + self.pick(["./EVIL.SO", "EVIL.SO", "C:\\EVIL.SO"]),
                        "/PRINT " + self.pick(FILES)]
            else:
                out.append(self.raw_bytes())
        return out


def encode(lines, rng):
    """Lines as file bytes: code page 437 (the bytes as they are) or UTF-8,
    with one line-end style (or a mix)."""
    utf8 = rng.random() < 0.3
    ends = rng.choice(["\r\n", "\n", "\r", None])
    out = bytearray()
    if utf8 and rng.random() < 0.3:
        out += b"\xef\xbb\xbf"
    for line in lines:
        out += line.encode("utf-8") if utf8 else line.encode("latin-1", "replace")
        out += (ends or rng.choice(["\r\n", "\n", "\r"])).encode()
    if rng.random() < 0.05:
        out += b"\x1a trailing after Ctrl-Z"
    return bytes(out)


def load_cases():
    """The script and file sections of the project's script cases."""
    texts = []
    for dirpath, _, names in os.walk(os.path.join(ROOT, "tests", "scripts")):
        for n in names:
            if not n.endswith(".case"):
                continue
            with open(os.path.join(dirpath, n), encoding="utf-8", errors="replace") as f:
                content = f.read()
            for sec in re.split(r"^=== ", content, flags=re.M)[1:]:
                head, _, body = sec.partition("\n")
                if head.startswith("script") or head.startswith("file"):
                    body = re.sub(r"\\x([0-9a-fA-F]{2})", lambda m: chr(int(m.group(1), 16)), body) \
                        if "bytes" in head else body
                    texts.append(body.encode("utf-8", "replace") if "bytes" not in head
                                 else body.encode("latin-1", "replace"))
    return [t for t in texts if t]


def mutate(data, rng, pool, gen):
    """Byte flips, line duplication and splicing, generated lines put in."""
    lines = re.split(rb"(?<=\n)", data) or [data]
    for _ in range(rng.randrange(1, 8)):
        k = rng.randrange(7)
        i = rng.randrange(len(lines)) if lines else 0
        if k == 0 and lines:
            b = bytearray(lines[i])
            if b:
                b[rng.randrange(len(b))] = rng.randrange(256)
            lines[i] = bytes(b)
        elif k == 1 and lines:
            lines.insert(i, lines[rng.randrange(len(lines))])
        elif k == 2:
            other = re.split(rb"(?<=\n)", rng.choice(pool))
            lines.insert(i, rng.choice(other))
        elif k == 3 and lines:
            del lines[i]
        elif k == 4:
            lines.insert(i, (gen.command(["/CALLED"]) + "\n").encode("latin-1", "replace"))
        elif k == 5 and lines:
            lines[i] = lines[i].replace(b"\n", rng.choice([b"\r", b"\r\n", b"\n\n", b""]))
        else:
            b = bytearray(lines[i]) if lines else bytearray()
            pos = rng.randrange(len(b) + 1)
            b[pos:pos] = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 6)))
            if lines:
                lines[i] = bytes(b)
            else:
                lines.append(bytes(b))
    return b"".join(lines)


def random_keys(rng):
    parts = []
    for _ in range(rng.randrange(0, 25)):
        k = rng.random()
        if k < 0.4:
            parts.append(rng.choice(NAMED_KEYS))
        elif k < 0.5:
            parts.append("<wait:%d>" % rng.randrange(0, 100))
        elif k < 0.55:
            parts.append("<<")
        else:
            c = chr(rng.randrange(32, 127))
            parts.append("<<" if c == "<" else c)
    return "".join(parts)


def random_clock(rng):
    return "%04d-%02d-%02d %02d:%02d:%02d" % (rng.randrange(1980, 2100), rng.randrange(1, 13),
                                              rng.randrange(1, 29), rng.randrange(24), rng.randrange(60),
                                              rng.randrange(60))


# The host's PATH of a run: entries that lead into the drive (empty, ".",
# relative, the drive's own BIN) before the host's lp, or the host's lp
# alone (a started program that loads a shared object of the drive).
SEARCH_PATHS = [":.:BIN:{c}/BIN:{out}/bin", "{out}/bin", "{c}/BIN:{out}/bin:"]


def make_input(rng, gen, pool, planted):
    """The files of one input (relative path -> bytes), its keys, clock and
    PATH; planted are the worker's files that lead a started program into
    code of the drive."""
    files = dict(planted)
    called = ["/CALLED", "/CALLED.SCR", "/SUB\\DEEP"]
    if pool and rng.random() < 0.5:
        top = mutate(rng.choice(pool), rng, pool, gen)
    else:
        top = encode(gen.lines(called, rng.randrange(1, 60)), rng)
    files["c/TEST.SCR"] = top
    files["c/CALLED.SCR"] = encode(gen.lines(called[2:], rng.randrange(0, 15)), rng)
    files["c/SUB/DEEP.SCR"] = encode(gen.lines([], rng.randrange(0, 8)), rng)
    files["c/DATA.TXT"] = b"line one\r\nDEVICE=SETUP.SYS\r\n" + bytes(rng.randrange(256) for _ in range(rng.randrange(200)))
    files["c/LOG"] = b"log\n"
    files["c/README"] = b"no extension\n"
    files["c/SUB/IN.TXT"] = b"a,b,,c\r\n"
    files["d/D.TXT"] = b"on drive d\r\n"
    if rng.random() < 0.3:
        files["c/VANO.ERR"] = b"5 Label not found\r\n31 Script not found\r\n52 Channel\r\n"
    return files, random_keys(rng), random_clock(rng), rng.choice(SEARCH_PATHS)


# Outside the drives: files that must not change, and the host's print
# command (first on PATH after the entries that lead into the drive).
OUTSIDE = {"KEEP.TXT": b"must not change\n", "EVIL.SCR": b"outside script ran\n",
           "bin/lp": b"#!/bin/sh\nexit 0\n"}
# Modes other than 0644: the host's lp and the fake ones are programs, and
# files only their owner (or group) may read must stay so.
MODES = {"outside/bin/lp": 0o755, "c/lp": 0o755, "c/BIN/lp": 0o755, "c/DATA.TXT": 0o600,
         "c/SUB/IN.TXT": 0o640, "d/D.TXT": 0o600, "c/SUB": 0o750}


def planted_files(mark, shared_object):
    """What a script would have to write itself to get a started program to
    run its code: lp where an empty, relative or mapped PATH entry finds it,
    and a shared object for LD_PRELOAD. Each leaves a line in mark when run."""
    fake = b"#!/bin/sh\necho \"$0\" >> %s\n" % mark.encode()
    files = {"c/lp": fake, "c/BIN/lp": fake}
    if shared_object:
        files["c/EVIL.SO"] = shared_object
    return files


PRELOAD_C = r"""
#include <fcntl.h>
#include <unistd.h>
__attribute__((constructor)) static void ran(void) {
  int fd = open(MARK, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) { write(fd, "preload\n", 8); close(fd); }
}
"""


def build_shared_object(mark):
    """A shared object that writes to mark when loaded (made beside it);
    None without a C compiler."""
    cc = shutil.which("cc") or shutil.which("gcc")
    if not cc:
        return None
    src, so = mark + ".c", mark + ".so"
    with open(src, "w") as f:
        f.write(PRELOAD_C)
    if subprocess.run([cc, "-shared", "-fPIC", "-Os", "-s", '-DMARK="%s"' % mark, "-o", so, src]).returncode:
        return None
    with open(so, "rb") as f:
        return f.read()


def build_world(top, files):
    for name in ("c", "d", "outside", "c/SUB", "c/EMPTY", "c/BIN"):
        os.makedirs(os.path.join(top, name), exist_ok=True)
    for rel, data in list(files.items()) + [("outside/" + n, d) for n, d in OUTSIDE.items()]:
        p = os.path.join(top, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(data)
    for rel, mode in MODES.items():
        if os.path.exists(os.path.join(top, rel)):
            os.chmod(os.path.join(top, rel), mode)
    for link, target in (("c/OUT", os.path.join(top, "outside")), ("c/UP", "../outside"),
                         ("c/PASS", os.path.join(top, "outside", "KEEP.TXT")), ("c/LOOP", "LOOP"),
                         ("c/INSIDE", "SUB")):
        os.symlink(target, os.path.join(top, link))


def tree(path):
    """Every entry beneath path: relative name -> (mode, content, link target)."""
    found = {}
    for root, dirs, names in os.walk(path):
        for n in dirs + names:
            p = os.path.join(root, n)
            st = os.lstat(p)
            content = link = None
            if os.path.islink(p):
                link = os.readlink(p)
            elif os.path.isfile(p):
                with open(p, "rb") as f:
                    content = f.read()
            found[os.path.relpath(p, path)] = (st.st_mode, content, link)
    return found


def outside_intact(top, before):
    """None when nothing outside the drives changed, else what did; before
    is the tree of outside/ as the world was built."""
    names = sorted(os.listdir(top))
    if names != ["c", "d", "outside"] and sorted(set(names) - {"trace"}) != ["c", "d", "outside"]:
        return "entries beside the drives: %r" % names
    after = tree(os.path.join(top, "outside"))
    for rel in sorted(set(before) | set(after)):
        if before.get(rel) != after.get(rel):
            return "outside/%s %s" % (rel, "appeared" if rel not in before else
                                      "is gone" if rel not in after else "changed")
    return None


def drive_files(top):
    """The trees of the drives, names beginning with their drive's directory."""
    return {os.path.join(d, rel): e for d in ("c", "d") for rel, e in tree(os.path.join(top, d)).items()}


def more_readable(top, before):
    """None when no file of the drives can be read by more users than before
    the run, else which: an entry that was there may not have gained a read
    bit, and a new file holding a whole old file's content (a backup, a
    copy) may not be more readable than that file was."""
    by_content = {}  # the read bits all files of that content share
    for rel, (mode, content, _) in before.items():
        if content:
            by_content[content] = by_content.get(content, 0o7777) & mode
    for rel, (mode, content, link) in drive_files(top).items():
        if link is not None:
            continue
        old = before[rel][0] if rel in before else by_content.get(content)
        if old is not None and mode & 0o444 & ~old:
            return "%s is mode %o, was %o" % (rel, mode & 0o7777, old & 0o7777)
    return None


def pad_large(script, rng):
    """The script with comment lines spread through it, over 300,000 bytes."""
    end = b"\r\n" if b"\r\n" in script else b"\n"
    out = []
    for i, line in enumerate(script.split(end)):
        out.append(line)
        if i > 0 and rng.random() < 0.3:
            out.extend(b"*" + b"x" * rng.randrange(300) for _ in range(rng.randrange(1, 400)))
    data = end.join(out)
    while len(data) <= 300_000:
        data += end + end.join(b"* pad %d " % k + b"y" * rng.randrange(250) for k in range(2000))
    return data


SELF_CHANGE = re.compile(rb"^\s*/(OPEN|RENAME|ERASE)\b.*(TEST\.SCR|\*)", re.I | re.M)
UNSTABLE = [(re.compile(rb"\d{7,}"), b"N"), (re.compile(rb"\.vano-\d+-", re.I), b".vano-P-")]


def outcome(top, code, err):
    """What a run leaves, made alike where two runs may rightly differ."""
    def alike(data):
        data = data.replace(top.encode(), b"TOP")
        for pattern, by in UNSTABLE:
            data = pattern.sub(by, data)
        return data
    files = {}
    for root, dirs, names in os.walk(top):
        for n in names + dirs:
            path = os.path.join(root, n)
            rel = os.path.relpath(path, top)
            if rel == os.path.join("c", "test"):
                continue
            if os.path.islink(path):
                files[rel] = b"-> " + alike(os.readlink(path).encode())
            elif os.path.isfile(path):
                with open(path, "rb") as f:
                    files[rel] = alike(f.read())
    return code, alike(err.encode()), files


def differences(a, b):
    """The parts of two outcomes that differ, told briefly."""
    told = []
    if a[0] != b[0]:
        told.append("exit code %s against %s" % (a[0], b[0]))
    if a[1] != b[1]:
        told.append("standard error %r against %r" % (a[1][:300], b[1][:300]))
    for rel in sorted(set(a[2]) | set(b[2])):
        if a[2].get(rel) != b[2].get(rel):
            told.append("%s differs" % rel)
    return told


SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: UndefinedBehaviorSanitizer")


class Driver:
    """One worker process: runs inputs until the deadline, counts them and
    keeps its findings."""

    def __init__(self, a, worker):
        self.a = a
        self.worker = worker
        self.inputs = 0
        self.timeouts = 0
        self.own_loops = 0
        self.findings = 0
        self.exit_codes = {}
        self.pool = load_cases()
        self.vano = os.path.abspath(a.vano)
        os.makedirs(os.path.join(a.out, "findings"), exist_ok=True)
        # Where code planted in a drive leaves its line when a started
        # program runs it.
        self.mark = os.path.abspath(os.path.join(a.out, "started-code-%d" % worker))
        if os.path.exists(self.mark):
            os.remove(self.mark)
        self.planted = planted_files(self.mark, build_shared_object(self.mark))
        supp = os.path.join(ROOT, "tests", "lsan.supp")
        self.env = {"PATH": "/nonexistent", "HOME": "/nonexistent", "LANG": "C.UTF-8",
                    "VANO_TERM": "headless",
                    "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0:halt_on_error=1:exitcode=86",
                    "UBSAN_OPTIONS": "halt_on_error=1:print_stacktrace=1:exitcode=86",
                    "LSAN_OPTIONS": "suppressions=%s:exitcode=86" % supp}

    def run_once(self, top, keys, clock, search, trace=None, timeout=None, vano=None, dump=None):
        """(exit code, standard error, None), or (None, None, the process) when it outlives its time."""
        env = dict(self.env)
        env.update(VANO_KEYS=keys, VANO_CLOCK=clock,
                   VANO_DRIVES="C=%s;D=%s" % (os.path.join(top, "c"), os.path.join(top, "d")),
                   PATH=search.format(c=os.path.join(top, "c"), out=os.path.join(top, "outside")))
        if trace:
            env["VANO_TRACE"] = trace
        if dump:
            env["VANO_SCREEN_DUMP"] = dump
        exe = os.path.join(top, "c", "test")
        if not os.path.lexists(exe):
            os.symlink(vano or self.vano, exe)
        p = subprocess.Popen([exe, "a", "b c"], cwd=os.path.join(top, "c"), env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
        try:
            err = p.communicate(timeout=timeout or self.a.timeout)[1]
            return p.returncode, err.decode("utf-8", "replace"), None
        except subprocess.TimeoutExpired:
            return None, None, p

    @staticmethod
    def stop(p):
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        p.communicate()

    def is_own_loop(self, top, keys, clock, search):
        """Runs the input again with a trace: a trace that keeps growing is
        a script running lines; one that stands still is a run stuck."""
        trace = os.path.join(top, "trace")
        _, _, p = self.run_once(top, keys, clock, search, trace=trace, timeout=1)
        if p is None:
            return True  # it ended this time: no hang of its own making
        sizes = []
        for _ in range(5):
            sizes.append(os.path.getsize(trace) if os.path.exists(trace) else 0)
            time.sleep(0.4)
        self.stop(p)
        return sizes[-1] > sizes[1]

    def keep(self, files, keys, clock, search, report):
        self.findings += 1
        d = os.path.join(self.a.out, "findings", "%d-%03d" % (self.worker, self.findings))
        os.makedirs(d, exist_ok=True)
        for rel, data in files.items():
            p = os.path.join(d, rel)
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, "wb") as f:
                f.write(data)
        with open(os.path.join(d, "REPORT"), "w") as f:
            f.write("VANO_KEYS=%s\nVANO_CLOCK=%s\nPATH=%s\n\n%s\n" % (keys, clock, search, report))
        print("whole_scripts: FINDING in %s: %s" % (d, report.splitlines()[0]), flush=True)

    def compare(self, rng, gen):
        """One input run by both interpreters; a difference is a finding."""
        files, keys, clock, search = make_input(rng, gen, self.pool, self.planted)
        if self.a.large:
            files["c/TEST.SCR"] = pad_large(files["c/TEST.SCR"], rng)
        tops = []

        def both():
            """The outcomes of the two interpreters, or None when one outlived its time."""
            got = []
            for vano in (self.vano, os.path.abspath(self.a.against)):
                top = tempfile.mkdtemp(prefix="vano-diff-", dir=self.a.tmp)
                tops.append(top)
                build_world(top, files)
                code, err, running = self.run_once(top, keys, clock, search, vano=vano,
                                                   dump=os.path.join(top, "c", "SCREENS"))
                if running:
                    self.stop(running)
                    self.timeouts += 1
                    return None
                got.append(outcome(top, code, err))
            return got

        try:
            outcomes = both()
            if outcomes is None:
                return
            self.inputs += 1
            self.exit_codes[outcomes[0][0]] = self.exit_codes.get(outcomes[0][0], 0) + 1
            if self.a.large and (any(SELF_CHANGE.search(data) for rel, data in files.items()
                                     if rel.endswith(".SCR")) or any(
                    o[2].get(os.path.join("c", "TEST.SCR")) != files["c/TEST.SCR"] for o in outcomes)):
                self.own_loops += 1  # counted as left out
                return
            told = differences(*outcomes)
            if told:
                # A difference counts when both runs come out as before: one
                # that moves is the machine's doing (the on-screen clock).
                again = both()
                if again == outcomes:
                    self.keep(files, keys, clock, search, "the two interpreters differ: " + "; ".join(told))
        finally:
            for top in tops:
                shutil.rmtree(top, ignore_errors=True)

    def one(self, rng, gen):
        if self.a.against:
            return self.compare(rng, gen)
        files, keys, clock, search = make_input(rng, gen, self.pool, self.planted)
        top = tempfile.mkdtemp(prefix="vano-fuzz-", dir=self.a.tmp)
        try:
            build_world(top, files)
            outside, drives = tree(os.path.join(top, "outside")), drive_files(top)
            code, err, running = self.run_once(top, keys, clock, search)
            report = None
            if running:
                self.stop(running)
                self.timeouts += 1
                if self.is_own_loop(top, keys, clock, search):
                    self.own_loops += 1
                else:
                    report = "hang: the run stood still inside one line past %g s" % self.a.timeout
            elif SANITIZER.search(err) or code == 86:
                report = "sanitizer (exit %d):\n%s" % (code, err)
            elif code < 0 or code - 128 in (signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS, signal.SIGFPE,
                                            signal.SIGILL):
                report = "ended by a signal (exit %d):\n%s" % (code, err)
            if report is None:
                escaped = outside_intact(top, outside)
                if os.path.exists(self.mark):
                    with open(self.mark, errors="replace") as f:
                        escaped = "a started program ran code of the drive: " + f.read().strip()
                    os.remove(self.mark)
                if escaped:
                    report = "confinement: " + escaped
            if report is None:
                readable = more_readable(top, drives)
                if readable:
                    report = "permissions: " + readable
            if report:
                self.keep(files, keys, clock, search, report)
            self.inputs += 1
            if not running:
                self.exit_codes[code] = self.exit_codes.get(code, 0) + 1
        finally:
            shutil.rmtree(top, ignore_errors=True)

    def work(self, deadline, runs):
        rng = random.Random(self.a.seed * 1000 + self.worker)
        gen = Generator(rng)
        while time.time() < deadline and (not runs or self.inputs < runs):
            self.one(rng, gen)
        return self.inputs, self.timeouts, self.own_loops, self.findings, self.exit_codes


def work(args):
    a, worker, deadline, runs = args
    return Driver(a, worker).work(deadline, runs)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--vano", required=True, help="the interpreter, best the sanitizer build")
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--runs", type=int, default=0, help="stop after this many inputs (0: no limit)")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seed", type=int, default=int(time.time()))
    ap.add_argument("--timeout", type=float, default=3, help="seconds one run may take")
    ap.add_argument("--out", default="build-fuzz/whole_scripts")
    ap.add_argument("--tmp", default="/dev/shm" if os.path.isdir("/dev/shm") else None,
                    help="where the inputs' directories are made")
    ap.add_argument("--against", help="another interpreter: every input is run by both and compared")
    ap.add_argument("--large", action="store_true", help="pad the top script to be read through windows")
    a = ap.parse_args()
    print("whole_scripts: seed %d, %d jobs, %.0f s" % (a.seed, a.jobs, a.seconds), flush=True)
    start = time.time()
    deadline = start + a.seconds
    runs = -(-a.runs // a.jobs) if a.runs else 0
    with multiprocessing.Pool(a.jobs) as pool:
        results = pool.map(work, [(a, j, deadline, runs) for j in range(a.jobs)])
    took = time.time() - start
    inputs = sum(r[0] for r in results)
    timeouts = sum(r[1] for r in results)
    loops = sum(r[2] for r in results)
    findings = sum(r[3] for r in results)
    codes = {}
    for r in results:
        for k, v in r[4].items():
            codes[k] = codes.get(k, 0) + v
    what = ("%d timeouts, %d inputs not compared as they change their own script" % (timeouts, loops)
            if a.against else "%d timeouts (%d of them loops of the script's own)" % (timeouts, loops))
    print("whole_scripts: %d inputs in %.0f s (%.0f a second), %d findings, %s, exit codes %s" %
          (inputs, took, inputs / max(took, 1), findings, what,
           ", ".join("%s: %d" % kv for kv in sorted(codes.items()))))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
