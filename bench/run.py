#!/usr/bin/env python3
"""The interpreter against the tools people use for the same work.

    python3 bench/run.py BUILD_DIR [--quick] [--work=math,gosub,...]

BUILD_DIR holds a release build of `vano` and `vano_bench`. Every benchmark
runs our script and its peer's alternately, in rounds of hyperfine runs, so
that both see the same load on a shared machine; the document reports the
medians over all rounds and their ratio. Peak memory is each program's
maximum resident set (GNU time), the median of three runs; beside it the private peak
(bench/memory.py: the anonymous pages, the run's own heap, stacks and tables,
without the program file's and the shared libraries' pages), the same of an
empty program linked with the same libraries (bench/floor.cpp), and with
--portable the peak of the self-contained build on the same script. The
instructions per loop iteration come
from callgrind: the difference between two loop lengths, divided by the
difference of their iteration counts, so that start-up cancels out.

The work table (WORK) runs the same work in VANO, bash, dash, Python 3,
mawk, gawk, Lua 5.4 and tclsh, the outputs compared. --work=KEYS runs only
those rows of it (with --quick at a tenth of their size), one round, and
prints them without writing the document: the measure of a change.

Writes docs/PERFORMANCE.md. The peers, hyperfine and valgrind are installed
from the distribution with apt-get when missing.
"""
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from memory import measure as measure_memory  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
QUICK = "--quick" in sys.argv
# --work=math,gosub: only those rows of the work table (a tenth of their size
# with --quick), one round, printed and not written to the document.
ONLY = next((a.split("=", 1)[1].split(",") for a in sys.argv if a.startswith("--work=")), None)
# --portable=DIR: the self-contained build ("make portable") to time the
# start-up of as well.
PORTABLE = next((a.split("=", 1)[1] for a in sys.argv if a.startswith("--portable=")), None)


# The interpreter itself: a launcher in front of it (pyenv's) would be timed too.
PYTHON = subprocess.run(["python3", "-c", "import sys; print(sys.executable)"], capture_output=True,
                        text=True).stdout.strip() or "python3"


def need(tool, package):
    if shutil.which(tool):
        return
    print(f"bench: installing {package}", flush=True)
    subprocess.run(["apt-get", "install", "-y", "-qq", package], check=True,
                   stdout=subprocess.DEVNULL)


class Bench:
    def __init__(self, build):
        self.vano = os.path.join(os.path.abspath(build), "vano")
        self.micro = os.path.join(os.path.abspath(build), "bench", "vano_bench")
        self.floor = os.path.join(os.path.abspath(build), "bench", "vano_floor")
        self.portable = os.path.join(os.path.abspath(PORTABLE), "vano") if PORTABLE else None
        self.dir = tempfile.mkdtemp(prefix="vano-bench-")
        # A key for every page prompt of the display lines benchmark.
        self.env = dict(os.environ, VANO_TERM="headless", LC_ALL="C", VANO_KEYS=" " * 10000)
        self.env.pop("VANO_SCREEN_DUMP", None)
        self.rows = []

    # A script is run by a link to the interpreter named after it.
    def script(self, name, text, vano=None):
        data = text.encode("latin-1") if isinstance(text, str) else text
        with open(os.path.join(self.dir, name.upper() + ".SCR"), "wb") as f:
            f.write(data)
        link = os.path.join(self.dir, name.lower())
        if not os.path.lexists(link):
            os.symlink(vano or self.vano, link)
        return "./" + name.lower()

    def file(self, name, text):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def time(self, commands, runs, rounds, flags=()):
        """Median seconds of each command over rounds of alternating runs."""
        times = {c: [] for c in commands}
        out = os.path.join(self.dir, "hyperfine.json")
        for _ in range(rounds):
            subprocess.run(["hyperfine", "-N", "--style", "none", "--warmup", "1", "--runs", str(runs),
                            "--export-json", out] + list(flags) + list(commands),
                           cwd=self.dir, env=self.env, check=True, stdout=subprocess.DEVNULL)
            with open(out) as f:
                for r in json.load(f)["results"]:
                    times[r["command"]] += r["times"]
        return {c: statistics.median(t) for c, t in times.items()}

    def peak(self, command, runs=3):
        """Maximum resident set of a run, in MB, as GNU time reports it (a
        child of this process would count this process's memory too); the
        median of a few runs, since one run's figure moves by a few hundred KB."""
        out = os.path.join(self.dir, "peak.txt")
        peaks = []
        for _ in range(runs):
            subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out] + command.split(), cwd=self.dir,
                           env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(out) as f:
                peaks.append(int(f.read().split()[-1]) / 1024.0)
        return statistics.median(peaks)

    def private(self, command):
        """The private peak of a run (bench/memory.py), in MB; None where it
        cannot be traced."""
        _, kb = measure_memory(command.split(), cwd=self.dir, env=self.env)
        return None if kb is None else kb / 1024.0

    def memory(self, command):
        """A run's peak, its private peak and, for one of our scripts run by
        a link ("./name"), the self-contained build's peak on it."""
        portable = None
        if self.portable and command.startswith("./"):
            portable = self.peak(f"{self.portable} {command[2:].upper()}.SCR")
        return dict(peak=self.peak(command), private=self.private(command), portable=portable)

    def instructions(self, command):
        out = os.path.join(self.dir, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + command.split(),
                       cwd=self.dir, env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out) as f:
            for line in f:
                if line.startswith("summary:") or line.startswith("totals:"):
                    return int(line.split()[1])
        raise RuntimeError("callgrind wrote no summary")

    def per_iteration(self, make, small, large):
        """Instructions per iteration of the loop that make(n) builds."""
        a = self.instructions(make(small))
        b = self.instructions(make(large))
        return (b - a) / (large - small)

    def profile(self, top=14):
        """The functions of the last callgrind run with their share of its
        instructions (inclusive of nothing: each function's own)."""
        out = subprocess.run(["callgrind_annotate", os.path.join(self.dir, "callgrind.out")],
                             capture_output=True, text=True, check=True).stdout
        rows = []
        for line in out.splitlines():
            m = re.match(r"\s*([\d,]+)\s+\(\s*([\d.]+)%\)\s+(.*)$", line)
            if not m or "PROGRAM TOTALS" in line:
                continue
            where = m.group(3)
            name = where.split(":", 1)[1] if ":" in where else where
            name = re.sub(r"\s*\[.*\]$", "", name).replace("(anonymous namespace)::", "")
            if "_Hashtable" in name:
                name = "std::unordered_map::find (the store's index)"
            name = re.sub(r"<.*>", "", re.sub(r"\(.*", "", name)).strip()
            rows.append((float(m.group(2)), name or where))
            if len(rows) == top:
                break
        return rows

    def add(self, key, title, goal, ours, peers, runs=3, rounds=3, notes="", listing="", ipi=None):
        """ours: (label, command); peers: list of (label, command)."""
        peers = [p for p in peers if p is not None]
        commands = [ours[1]] + [c for _, c in peers]
        print(f"bench: {title}", flush=True)
        med = self.time(commands, runs, rounds)
        mem = {c: self.peak(c) for c in commands}
        self.rows.append(dict(key=key, title=title, goal=goal, ours=ours, peers=peers, med=med, mem=mem,
                              notes=notes, listing=listing, ipi=ipi))
        return med


def have(tool):
    return shutil.which(tool) is not None


def ms(s):
    return f"{s * 1000:.1f} ms" if s < 10 else f"{s:.2f} s"


def counter_repeat(n):
    return f"/REPEAT\r\n/INC N\r\n/UNTIL (%N EQ {n})\r\n"


def counter_label(n):
    return f":LOOP\r\n/INC N\r\n/IF (%N EQ {n}) LOOP\r\n"


def shell_counter(n):
    return f'n=0\nwhile :; do\n  n=$((n+1))\n  [ "$n" -eq {n} ] && break\ndone\n'


def variables(count, rounds):
    body = "".join(f"/SET V{i} value{i}\r\n" for i in range(1, count + 1))
    body += "".join(f"/SET X %V{i}\r\n" for i in range(1, count + 1))
    return f"/REPEAT\r\n/INC R\r\n{body}/UNTIL (%R EQ {rounds})\r\n"


def shell_variables(count, rounds):
    body = "".join(f"  V{i}=value{i}\n" for i in range(1, count + 1))
    body += "".join(f"  X=$V{i}\n" for i in range(1, count + 1))
    return f"r=0\nwhile [ $r -lt {rounds} ]; do\n  r=$((r+1))\n{body}done\n"


def display_lines(n):
    head = "/SET NAME world\r\n/MATH N 42\r\n"
    return head + "".join(f"Line {i}: \xafYE\xae%NAME\xafNO\xae has %N items\r\n" for i in range(n))


def shell_display_lines(n):
    head = "NAME=world\nN=42\n"
    return head + "".join(f"printf 'Line {i}: \\033[33m%s\\033[0m has %s items\\n' \"$NAME\" \"$N\"\n"
                          for i in range(n))


def jumps(labels, n, computed=False):
    """A loop that jumps over labels-1 labels; computed: to a label named by a variable."""
    filler = "".join(f":L{i}\r\n" for i in range(1, labels))
    head, target = (f"/SET T L{labels}\r\n", "%T") if computed else ("", f"L{labels}")
    return (f"{head}/REPEAT\r\n/INC N\r\n/GOTO {target}\r\n{filler}:L{labels}\r\n"
            f"/UNTIL (%N EQ {n})\r\n")


WORDS = ["device", "files", "buffers", "shell", "path", "set", "himem", "emm386",
         "lastdrive", "country", "stacks", "dos", "high", "umb", "prompt", "echo"]


def search_file(path, megabytes):
    rng = random.Random(42)
    lines = []
    size = 0
    while size < 1 << 20:
        words = []
        for _ in range(rng.randint(3, 12)):
            w = rng.choice(WORDS)
            words.append(w.upper() if rng.random() < 0.25 else w)
        line = "".join(w + rng.choice(" =") for w in words)[:-1] + "\r\n"
        lines.append(line)
        size += len(line)
    chunk = "".join(lines).encode()
    with open(path, "wb") as f:
        for _ in range(megabytes):
            f.write(chunk)
    with open(path, "rb") as f:
        while f.read(1 << 24):
            pass
    return chunk


def search_texts(chunk):
    """For each length 1..30 a text made of the file's own letters that
    never occurs in it (folded), so that every byte is scanned."""
    rng = random.Random(7)
    folded = chunk.lower()
    letters = sorted(set("".join(WORDS)) - set("0123456789"))
    texts = {1: "q", 2: "qz"}
    for n in range(3, 31):
        while True:
            t = "".join(rng.choice(letters) for _ in range(n))
            if t.encode() not in folded:
                texts[n] = t
                break
    return texts


# The work a script author gives these languages: each row makes its
# scripts for a size n, for VANO and its peers; every peer prints (or
# writes) what VANO shows, and the outputs are compared before timing.
def vano_lines(*lines, end="\r\n"):
    return "".join(l + end for l in lines)


def work_math(n):
    return dict(
        vano=vano_lines("/MATH S 0", "/REPEAT", "/INC I", "/MATH S %S+(%I*6+4)/2-(%I-1)*3",
                        f"/UNTIL (%I EQ {n})", ".CLR", "RESULT %S"),
        sh=f"s=0\ni=0\nwhile [ $i -lt {n} ]; do\n  i=$((i+1))\n  s=$((s+(i*6+4)/2-(i-1)*3))\ndone\n"
           'echo "RESULT $s"\n',
        py=f"s = 0\nfor i in range(1, {n} + 1):\n    s = s + (i * 6 + 4) / 2 - (i - 1) * 3\n"
           'print("RESULT %d" % s)\n',
        awk=f'BEGIN {{\n  s = 0\n  for (i = 1; i <= {n}; i++) s = s + (i * 6 + 4) / 2 - (i - 1) * 3\n'
            '  printf "RESULT %d\\n", s\n}\n',
        lua=f"local s = 0\nfor i = 1, {n} do s = s + (i * 6 + 4) / 2 - (i - 1) * 3 end\n"
            'print(string.format("RESULT %d", s))\n',
        tcl=f"set s 0\nfor {{set i 1}} {{$i <= {n}}} {{incr i}} {{\n  set s [expr {{$s + ($i * 6 + 4) / 2 - ($i - 1) * 3}}]\n}}\n"
            'puts "RESULT $s"\n')


def work_gosub(n):
    return dict(
        vano=vano_lines(":LOOP", "/INC I", "/GOSUB ADD %I", f"/IF (%I EQ {n}) LOOP", "/GOTO DONE",
                        ":ADD", "/SET LAST %ADD01", "/RETURN", ":DONE", ".CLR", "RESULT %LAST"),
        sh=f'add() {{\n  last=$1\n}}\ni=0\nwhile [ $i -lt {n} ]; do\n  i=$((i+1))\n  add $i\ndone\necho "RESULT $last"\n',
        py=f"def add(a):\n    global last\n    last = a\n\nfor i in range(1, {n} + 1):\n    add(i)\n"
           'print("RESULT %d" % last)\n',
        awk=f'function add(a) {{ last = a }}\nBEGIN {{\n  for (i = 1; i <= {n}; i++) add(i)\n  print "RESULT " last\n}}\n',
        lua=f"local last\nlocal function add(a) last = a end\nfor i = 1, {n} do add(i) end\n"
            'print("RESULT " .. last)\n',
        tcl=f"proc add {{a}} {{\n  global last\n  set last $a\n}}\nfor {{set i 1}} {{$i <= {n}}} {{incr i}} {{ add $i }}\n"
            'puts "RESULT $last"\n')


def work_call(n):
    return dict(
        vano=vano_lines("/REPEAT", "/INC I", "/CALLEE %I", f"/UNTIL (%I EQ {n})", ".CLR", "RESULT %LAST"),
        files={"CALLEE.SCR": vano_lines("/SET LAST %CALLEE01"), "callee.sh": "last=$arg\n",
               "callee.py": "last = arg\n", "callee.lua": "last = arg1\n", "callee.tcl": "set last $arg\n"},
        sh=f'i=0\nwhile [ $i -lt {n} ]; do\n  i=$((i+1))\n  arg=$i\n  . ./callee.sh\ndone\necho "RESULT $last"\n',
        py=f'for i in range(1, {n} + 1):\n    arg = i\n    exec(open("callee.py").read())\nprint("RESULT %d" % last)\n',
        lua=f'for i = 1, {n} do\n  arg1 = i\n  dofile("callee.lua")\nend\nprint("RESULT " .. last)\n',
        tcl=f'for {{set i 1}} {{$i <= {n}}} {{incr i}} {{\n  set arg $i\n  source callee.tcl\n}}\nputs "RESULT $last"\n')


def work_display(n):
    fmt = "Item %7d: \\033[33m%s\\033[0m costs %6.2f each\\n"
    lua_fmt, tcl_fmt = fmt.replace("033", "27"), fmt.replace("[", "\\[")
    return dict(
        vano=vano_lines("/SET NAME Anna", "/MATH PRICE 12.5", "/REPEAT", "/INC I",
                        "Item %I(#######): \xafYE\xae%NAME\xafNO\xae costs %PRICE(###.##) each",
                        f"/UNTIL (%I EQ {n})", "RESULT %I", ""),
        sh=f"NAME=Anna\nPRICE=12.5\ni=0\nwhile [ $i -lt {n} ]; do\n  i=$((i+1))\n"
           f"  printf '{fmt}' $i \"$NAME\" $PRICE\ndone\necho \"RESULT $i\"\n",
        py=f'name = "Anna"\nprice = 12.5\nfor i in range(1, {n} + 1):\n'
           '    print(f"Item {i:7d}: \\x1b[33m{name}\\x1b[0m costs {price:6.2f} each")\n'
           f'print("RESULT {n}")\n',
        awk=f'BEGIN {{\n  name = "Anna"; price = 12.5\n  for (i = 1; i <= {n}; i++) printf "{fmt}", i, name, price\n'
            f'  print "RESULT {n}"\n}}\n',
        lua=f'local name, price = "Anna", 12.5\nfor i = 1, {n} do\n'
            f'  io.write(string.format("{lua_fmt}", i, name, price))\nend\nprint("RESULT {n}")\n',
        tcl=f'set name Anna\nset price 12.5\nfor {{set i 1}} {{$i <= {n}}} {{incr i}} {{\n'
            f'  puts -nonewline [format "{tcl_fmt}" $i $name $price]\n}}\nputs "RESULT {n}"\n')


def work_read(n):
    data = f"DATA{n}.TXT"
    return dict(
        vano=vano_lines("/MATH S 0", f"/OPEN 1 {data} R", ":NEXT", "/READ 1 , NAME QTY TOWN", "/MATH S %S+%QTY",
                        "/GOTO NEXT", ":EOF", "/CLOSE 1", ".CLR", "RESULT %S"),
        files={data: "".join(f"item{i},{(i * 7) % 1000},town{i % 10}\n" for i in range(n))},
        sh=f's=0\nwhile IFS=, read -r name qty town; do\n  s=$((s+qty))\ndone < {data}\necho "RESULT $s"\n',
        py=f's = 0\nwith open("{data}") as f:\n    for line in f:\n        s += int(line.split(",")[1])\n'
           'print("RESULT %d" % s)\n',
        awk='BEGIN { FS = "," }\n{ s += $2 }\nEND { printf "RESULT %d\\n", s }\n',
        awk_args=[data],
        lua=f'local s = 0\nfor line in io.lines("{data}") do\n  s = s + tonumber(line:match("^[^,]*,([^,]*)"))\nend\n'
            'print(string.format("RESULT %d", s))\n',
        tcl=f'set f [open {data}]\nset s 0\nwhile {{[gets $f line] >= 0}} {{\n'
            f'  set s [expr {{$s + [lindex [split $line ,] 1]}}]\n}}\nclose $f\nputs "RESULT $s"\n')


def work_write(n):
    # With LF line ends, a script of plain ASCII writes UTF-8, as the peers do.
    def out(lang):
        return f"OUT{n}{lang.upper()}.TXT"
    return dict(
        vano=vano_lines(f"/OPEN 1 {out('vano')} W", "/REPEAT", "/INC I", '/WRITE 1 "Line %I of the output"',
                        f"/UNTIL (%I EQ {n})", "/CLOSE 1", ".CLR", "RESULT %I", end="\n"),
        sh=f'i=0\nwhile [ $i -lt {n} ]; do\n  i=$((i+1))\n  echo "Line $i of the output"\ndone > "$1"\necho "RESULT $i"\n',
        sh_args=[out("sh")],
        py=f'with open("{out("py")}", "w") as f:\n    for i in range(1, {n} + 1):\n'
           '        f.write(f"Line {i} of the output\\n")\n' f'print("RESULT {n}")\n',
        awk=f'BEGIN {{\n  for (i = 1; i <= {n}; i++) print "Line " i " of the output" > "{out("awk")}"\n'
            f'  close("{out("awk")}")\n  print "RESULT {n}"\n}}\n',
        lua=f'local f = io.open("{out("lua")}", "w")\nfor i = 1, {n} do f:write("Line ", i, " of the output\\n") end\n'
            f'f:close()\nprint("RESULT {n}")\n',
        tcl=f'set f [open {out("tcl")} w]\nfor {{set i 1}} {{$i <= {n}}} {{incr i}} {{ puts $f "Line $i of the output" }}\n'
            f'close $f\nputs "RESULT {n}"\n',
        outputs={lang: out(lang) for lang in ("vano", "sh", "py", "awk", "lua", "tcl")})


def work_text(n):
    t = "  quick brown fox  "
    return dict(
        vano=vano_lines(f'/SET T "{t}"', "/REPEAT", "/INC I", "/SET A @CPY(%T,5,5)", "/SET B @DEL(%T,4,6)",
                        '/SET C @INS(%T,"very ",5)', "/SET D @PAD(%A,10,R)", "/SET E @TRIM(%T)",
                        "/SET L @LEN(%T)", "/SET P @POS(%T,fox)", f"/UNTIL (%I EQ {n})", ".CLR",
                        "R1 [%A][%B][%C]", "R2 [%D][%E][%L][%P]"),
        bash=f't="{t}"\ni=0\nwhile [ $i -lt {n} ]; do\n  i=$((i+1))\n  a=${{t:4:5}}\n  b=${{t:0:3}}${{t:9}}\n'
             '  c="${t:0:4}very ${t:4}"\n  printf -v d "%10s" "$a"\n  e=${t#"${t%%[! ]*}"}\n  e=${e%"${e##*[! ]}"}\n'
             '  printf -v l "%03d" ${#t}\n  x=${t%%fox*}\n  printf -v p "%03d" $(( ${#x} + 1 ))\ndone\n'
             'echo "R1 [$a][$b][$c]"\necho "R2 [$d][$e][$l][$p]"\n',
        py=f't = "{t}"\nfor i in range({n}):\n    a = t[4:9]\n    b = t[:3] + t[9:]\n    c = t[:4] + "very " + t[4:]\n'
           '    d = a.rjust(10)\n    e = t.strip(" ")\n    l = "%03d" % len(t)\n    p = "%03d" % (t.find("fox") + 1)\n'
           'print(f"R1 [{a}][{b}][{c}]")\nprint(f"R2 [{d}][{e}][{l}][{p}]")\n',
        awk=f'BEGIN {{\n  t = "{t}"\n  for (i = 0; i < {n}; i++) {{\n    a = substr(t, 5, 5)\n'
            '    b = substr(t, 1, 3) substr(t, 10)\n    c = substr(t, 1, 4) "very " substr(t, 5)\n'
            '    d = sprintf("%10s", a)\n    e = t; gsub(/^ +| +$/, "", e)\n    l = sprintf("%03d", length(t))\n'
            '    p = sprintf("%03d", index(t, "fox"))\n  }\n'
            '  print "R1 [" a "][" b "][" c "]"\n  print "R2 [" d "][" e "][" l "][" p "]"\n}\n',
        lua=f'local t = "{t}"\nlocal a, b, c, d, e, l, p\nfor i = 1, {n} do\n  a = t:sub(5, 9)\n'
            '  b = t:sub(1, 3) .. t:sub(10)\n  c = t:sub(1, 4) .. "very " .. t:sub(5)\n  d = string.format("%10s", a)\n'
            '  e = t:match("^ *(.-) *$")\n  l = string.format("%03d", #t)\n  p = string.format("%03d", (t:find("fox", 1, true)))\n'
            'end\nprint("R1 [" .. a .. "][" .. b .. "][" .. c .. "]")\nprint("R2 [" .. d .. "][" .. e .. "][" .. l .. "][" .. p .. "]")\n',
        tcl=f'set t "{t}"\nfor {{set i 0}} {{$i < {n}}} {{incr i}} {{\n  set a [string range $t 4 8]\n'
            '  set b [string range $t 0 2][string range $t 9 end]\n  set c "[string range $t 0 3]very [string range $t 4 end]"\n'
            '  set d [format %10s $a]\n  set e [string trim $t " "]\n  set l [format %03d [string length $t]]\n'
            '  set p [format %03d [expr {[string first fox $t] + 1}]]\n}\n'
            'puts "R1 \\[$a\\]\\[$b\\]\\[$c\\]"\nputs "R2 \\[$d\\]\\[$e\\]\\[$l\\]\\[$p\\]"\n')


def work_search(megabytes):
    big = f"BIG{megabytes}.TXT"
    return dict(
        vano=vano_lines(f"/OPEN 1 {big} R", ":AGAIN", "/SEARCH 1 himem", ":SEARCHOK", "/READ 1", "/INC C",
                        "/GOTO AGAIN", ":SEARCHERROR", "/CLOSE 1", ".CLR", "RESULT %C"),
        big=(big, megabytes),
        py=f'c = 0\nwith open("{big}", encoding="latin-1") as f:\n    for line in f:\n'
           '        if "himem" in line.lower():\n            c += 1\nprint("RESULT %d" % c)\n',
        awk='index(tolower($0), "himem") { c++ }\nEND { print "RESULT " c + 0 }\n',
        awk_args=[big],
        lua=f'local c = 0\nfor line in io.lines("{big}") do\n  if line:lower():find("himem", 1, true) then c = c + 1 end\nend\n'
            'print("RESULT " .. c)\n',
        tcl=f'set f [open {big}]\nfconfigure $f -encoding iso8859-1\nset c 0\nwhile {{[gets $f line] >= 0}} {{\n'
            '  if {[string first himem [string tolower $line]] >= 0} { incr c }\n}\nclose $f\nputs "RESULT $c"\n',
        grep=f"grep -c -i himem {big}")


# key, title, the item counted, its maker, the full size, the sizes of the
# callgrind count, the goal's Lua share on the display row.
WORK = [
    ("math", "/MATH with a mixed expression (+ - * / and parentheses)", "iteration", work_math, 1_000_000,
     (2_000, 12_000)),
    ("gosub", "/GOSUB with one argument", "call", work_gosub, 1_000_000, (2_000, 12_000)),
    ("call", "calling another script", "call", work_call, 100_000, (1_000, 6_000)),
    ("display", "display lines with mark-up, a picture and references", "line", work_display, 100_000,
     (2_000, 12_000)),
    ("read", "reading a file line by line, a field summed", "line", work_read, 1_000_000, (20_000, 120_000)),
    ("write", "writing lines to a file", "line", work_write, 1_000_000, (20_000, 120_000)),
    ("text", "the text functions, 7 lines an iteration", "iteration", work_text, 100_000, (2_000, 12_000)),
    ("search", "counting the lines that hold a word by /SEARCH and /READ", "MB", work_search, 64, (2, 6)),
]

PEERS = [  # label, language of the script, how it is run
    ("bash", ("bash", "sh"), "bash {}"), ("dash", ("sh",), "dash {}"), ("Python 3", ("py",), PYTHON + " {}"),
    ("mawk", ("awk",), "mawk -f {}"), ("gawk", ("awk",), "gawk -f {}"), ("Lua 5.4", ("lua",), "lua5.4 {}"),
    ("tclsh", ("tcl",), "tclsh {}")]


def shown(text):
    """The lines a run shows: a headless run's screen without its closing
    line, a peer's output without its colour sequences."""
    text = re.sub(r"\x1b\[[0-9;]*m", "", text)
    lines = [l.rstrip() for l in text.splitlines() if l.strip()]
    return [l for l in lines if not l.startswith("VANO: ")][-2:]


class Work:
    """One row of the work table: our script and its peers at one size."""
    def __init__(self, b, key, maker, n):
        self.spec, self.n = maker(n), n
        name = f"w{key}{n}"
        for path, text in self.spec.get("files", {}).items():
            if not os.path.exists(os.path.join(b.dir, path)):
                b.file(path, text)
        if "big" in self.spec:
            path = os.path.join(b.dir, self.spec["big"][0])
            if not os.path.exists(path):
                search_file(path, self.spec["big"][1])
        self.ours = b.script(name, self.spec["vano"])
        self.peers = []
        for label, langs, run in PEERS:
            lang = next((l for l in langs if l in self.spec), None)
            if lang is None or not have(run.split()[0]):
                continue
            ext = {"bash": "sh"}.get(lang, lang)
            path = b.file(f"{name}.{ext}", self.spec[lang])
            args = self.spec.get(lang + "_args", [])
            self.peers.append((label, lang, " ".join([run.format(os.path.basename(path))] + args)))
        if "grep" in self.spec:
            self.peers.append(("grep -c -i", "grep", self.spec["grep"]))
        self.b = b

    def items(self):
        """What the run counts: its iterations, or the lines found."""
        if "big" not in self.spec:
            return self.n
        out = subprocess.run(self.ours, cwd=self.b.dir, env=self.b.env, capture_output=True, text=True,
                             encoding="latin-1").stdout
        return int(shown(out)[-1].split()[-1])

    def compare(self):
        """The peers whose output differs from ours."""
        def run(cmd):
            return subprocess.run(cmd.split(), cwd=self.b.dir, env=self.b.env, capture_output=True,
                                  encoding="latin-1").stdout
        ours = shown(run(self.ours))
        differ = []
        outputs = self.spec.get("outputs", {})
        for label, lang, cmd in self.peers:
            theirs = shown(run(cmd))
            if lang == "grep":
                theirs = ["RESULT " + theirs[-1]]
            same = theirs == ours
            if same and lang in outputs:
                with open(os.path.join(self.b.dir, outputs["vano"]), "rb") as f:
                    a = f.read().replace(b"\r\n", b"\n")
                with open(os.path.join(self.b.dir, outputs[{"bash": "sh"}.get(lang, lang)]), "rb") as f:
                    same = a == f.read()
            if not same:
                differ.append(label)
                print(f"bench: {label} differs: {theirs} against {ours}", flush=True)
        return differ


def run_work(b, keys, scale, runs, rounds):
    """The rows of WORK named in keys, at scale times their full size."""
    rows = []
    for key, title, unit, maker, full, cg in WORK:
        if key not in keys:
            continue
        n = max(1, int(full * scale))
        print(f"bench: {title}, {n:,} {unit}s", flush=True)
        w = Work(b, key, maker, n)
        differ = w.compare()
        med = b.time([w.ours] + [c for _, _, c in w.peers], runs, rounds)
        # Growth: our time per item at a quarter, a half and the whole size.
        growth = []
        for k in (n // 4, n // 2):
            s = Work(b, key, maker, k)
            growth.append(b.time([s.ours], runs, 1)[s.ours] / s.items())
        items = w.items()
        growth.append(med[w.ours] / items)
        small, large = Work(b, key, maker, cg[0]), Work(b, key, maker, cg[1])
        a, z = b.instructions(small.ours), b.instructions(large.ours)
        ipi = (z - a) / (large.items() - small.items())
        rows.append(dict(key=key, title=f"{title}, {n:,} {unit}s" if unit != "MB" else f"{title}, {n} MB ({items:,} lines found)",
                         unit="search" if key == "search" else unit, items=items, ours=med[w.ours],
                         peers=[(label, med[c]) for label, _, c in w.peers], differ=differ, growth=growth,
                         ipi=ipi, profile=b.profile(10), mem=b.memory(w.ours), listing=w.spec["vano"]))
    return rows


def work_verdicts(r):
    """The row's ratios against the goals: (minimum met, goal met, text)."""
    ratio = {label: t / r["ours"] for label, t in r["peers"]}
    minimum = ratio.get("Python 3", 1) >= 1
    if r["key"] == "display":
        minimum = minimum and ratio.get("Lua 5.4", 1) >= 0.5
    best = min([ratio[p] for p in ("Lua 5.4", "mawk") if p in ratio] or [1])
    goal = best >= 1
    if r["key"] == "search":
        goal = goal and ratio.get("grep -c -i", 1) >= 0.5
    if r["key"] == "call":
        goal = goal and ratio.get("dash", 1) >= 1
    return minimum, goal


def memory_text(m):
    """A run's memory figures (Bench.memory) for a table cell."""
    more = []
    if m.get("private") is not None:
        more.append(f"{m['private']:.1f} private")
    if m.get("portable") is not None:
        more.append(f"self-contained {m['portable']:.1f}")
    return f"{m['peak']:.1f} MB" + (f" ({'; '.join(more)})" if more else "")


def print_work(rows):
    for r in rows:
        peers = ", ".join(f"{label} {t / r['ours']:.2f}" for label, t in r["peers"])
        minimum, goal = work_verdicts(r)
        print(f"{r['key']}: {ms(r['ours'])}, {r['ipi']:,.0f} instructions a {r['unit']}; {peers}; "
              f"growth {' / '.join(f'{g * 1e6:.2f}' for g in r['growth'])} µs; {memory_text(r['mem'])}; "
              f"minimum {'met' if minimum else 'not met'}, goal {'met' if goal else 'not met'}"
              f"{'; OUTPUT DIFFERS: ' + ', '.join(r['differ']) if r['differ'] else ''}")
        for share, fn in r["profile"][:6]:
            print(f"    {share:5.1f} % {fn}")


def main():
    build = [a for a in sys.argv[1:] if not a.startswith("--")][0]
    need("hyperfine", "hyperfine")
    need("valgrind", "valgrind")
    if not os.path.exists("/usr/bin/time"):
        need("/usr/bin/time", "time")
    for tool, package in [("dash", "dash"), ("mawk", "mawk"), ("gawk", "gawk"), ("lua5.4", "lua5.4"),
                          ("tclsh", "tcl")]:
        need(tool, package)
    b = Bench(build)
    if ONLY:
        print_work(run_work(b, ONLY, 0.1 if QUICK else 1, 1, 1))
        shutil.rmtree(b.dir)
        return
    runs, rounds = (1, 1) if QUICK else (3, 3)
    work = run_work(b, [w[0] for w in WORK], 0.1 if QUICK else 1, runs, rounds)
    big = 100_000 if QUICK else 1_000_000

    # Counter loops.
    profiles = {}
    for name, make, goal in [("counter", counter_repeat, "20× faster than bash (5× at least)"),
                             ("labelloop", counter_label, "20× faster than bash (5× at least)")]:
        ours = b.script(name, make(big))
        sh = b.file(name + ".sh", shell_counter(big))
        tcl = b.file(name + ".tcl", f"set n 0\nwhile 1 {{\n  incr n\n  if {{$n == {big}}} break\n}}\n")
        lua = b.file(name + ".lua", f"local n = 0\nrepeat n = n + 1 until n == {big}\n")
        ipi = b.per_iteration(lambda n: b.script(name + "cg", make(n)), 20_000, 120_000)
        profiles[name] = b.profile()
        b.add(name, f"{'/REPEAT' if name == 'counter' else 'label and /IF'} counter loop, {big:,} iterations", goal,
              ("vano", ours),
              [("bash", f"bash {sh}"), ("dash", f"dash {sh}") if have("dash") else None,
               ("tclsh", f"tclsh {tcl}") if have("tclsh") else None,
               ("lua", f"lua {lua}") if have("lua") else None],
              runs, rounds, listing=make(big), ipi=ipi)

    # Variables written and read back.
    for count, times in [(1000, 100), (10000, 10)]:
        if QUICK:
            times //= 10
        name = f"vars{count}"
        ours = b.script(name, variables(count, times))
        sh = b.file(name + ".sh", shell_variables(count, times))
        b.add(name, f"{count:,} variables written and read back, {times} times", "5× faster than bash, flat per access",
              ("vano", ours), [("bash", f"bash {sh}")], runs, rounds,
              listing=variables(3, times).replace("V3", "V3 … (one line per variable)"))

    # Display lines.
    n = 20_000
    ours = b.script("lines", display_lines(n))
    sh = b.file("lines.sh", shell_display_lines(n))
    b.add("lines", f"{n:,} display lines with mark-up and references, headless", "2× faster than bash printf",
          ("vano", ours), [("bash", f"bash {sh}")], runs, rounds,
          listing=display_lines(2).replace("\xaf", "»").replace("\xae", "«"))

    # Start-up: the packaged build (the distribution's shared libraries)
    # against bash, the self-contained one ("make portable") against dash.
    ours = b.script("hello", "*\r\n")
    b.add("hello", "start-up, a one-line script (shared libraries)", "no slower than bash -c true", ("vano", ours),
          [("bash", "bash -c true"), ("dash", "dash -c true") if have("dash") else None],
          20 if QUICK else 100, 1 if QUICK else 3, listing="*\r\n")
    if PORTABLE:
        ours = b.script("hellop", "*\r\n", os.path.join(os.path.abspath(PORTABLE), "vano"))
        b.add("hellop", "start-up, a one-line script (make portable)", "no slower than dash -c true",
              ("vano", ours), [("dash", "dash -c true") if have("dash") else None, ("bash", "bash -c true")],
              20 if QUICK else 100, 1 if QUICK else 3, listing="*\r\n")

    # Jumps with few and many labels.
    n = 20_000 if QUICK else 200_000
    few = b.script("jump10", jumps(10, n))
    many = b.script("jump10000", jumps(10_000, n))
    # The cost of a jump itself, without the opening of the longer script:
    # to a label written as it stands, and to one named by a variable, which
    # is looked up in the label index each time.
    def jump_cost(labels, computed):
        name = f"jump{labels}{'c' if computed else ''}cg"
        return b.per_iteration(lambda k: b.script(name, jumps(labels, k, computed)), 20_000, 120_000)
    ipi_many, ipi_few = jump_cost(10_000, False), jump_cost(10, False)
    computed_many, computed_few = jump_cost(10_000, True), jump_cost(10, True)
    b.add("jumps", f"{n:,} jumps in a script with 10,000 labels", "the same cost as with 10 labels",
          ("vano, 10,000 labels", many), [("vano, 10 labels", few)], runs, rounds,
          listing=jumps(3, n).replace(":L2\r\n", ":L2\r\n… (the other labels)\r\n"), ipi=ipi_many)
    b.rows[-1].update(ipi_few=ipi_few, computed_many=computed_many, computed_few=computed_few)

    # "/SEARCH" against grep.
    megabytes = 16 if QUICK else 256
    chunk = search_file(os.path.join(b.dir, "BIG.TXT"), megabytes)
    texts = search_texts(chunk)
    search = []
    lengths = [1, 2, 8, 30] if QUICK else range(1, 31)
    for n in lengths:
        t = texts[n]
        for asis in (True, False):
            s = b.script(f"s{n}{'a' if asis else 'f'}",
                         f"/OPEN 1 BIG.TXT R\r\n/SEARCH 1 {t}{' ASIS' if asis else ''}\r\n"
                         f":SEARCHOK\r\n:SEARCHERROR\r\n/CLOSE 1\r\n")
            grep = f"grep -F {'' if asis else '-i '}-c {t} BIG.TXT"
            print(f"bench: /SEARCH {n} {'ASIS' if asis else 'folded'}", flush=True)
            # grep -c that counts no line exits 1.
            med = b.time([s, grep], 2 if not QUICK else 1, 2 if not QUICK else 1, ["--ignore-failure"])
            search.append((n, t, asis, med[s], med[grep]))

    # Memory.
    memory = []
    v = [r for r in b.rows if r["key"] == "vars10000"][0]
    memory.append(("10,000 variables", b.memory(v["ours"][1]), ""))
    lines = b.script("million", "".join("/INC N\n" for _ in range(1_000_000)))
    memory.append(("a 1,000,000-line script of \"/INC N\" lines (7 MB)", b.memory(lines), ""))
    labels = b.script("labels", "".join(f":LABEL{i:07d}\n" for i in range(800_000)))
    memory.append(("a 10 MB script of 800,000 labels", b.memory(labels), ""))
    for n in (1_000_000, 10_000_000):
        loop = b.script(f"loop{n}", counter_repeat(n))
        memory.append((f"the /REPEAT counter loop, {n:,} iterations", b.memory(loop), ""))
    floor = None
    if os.path.exists(b.floor):
        floor = dict(peak=b.peak(b.floor), private=b.private(b.floor), portable=None)

    # Five repetitions, their median: one run moves with the machine's load.
    micro = subprocess.run([b.micro, "--benchmark_format=json", "--benchmark_min_time=0.2",
                            "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                           capture_output=True, text=True, check=True, env=b.env)
    micro = [dict(m, name=m["run_name"]) for m in json.loads(micro.stdout)["benchmarks"]
             if m.get("aggregate_name") == "median"]
    write_document(b, search, memory, micro, profiles, work, floor)
    shutil.rmtree(b.dir)


def write_goals(w, b, search, memory, micro, work):
    """Each goal, what this run measured, and whether it is met."""
    def ratio(row, peer=0):
        ours = row["med"][row["ours"][1]]
        return row["med"][row["peers"][peer][1]] / ours
    rows = {r["key"]: r for r in b.rows}
    goals = []
    for key, what in [("counter", "/REPEAT counter loop"), ("labelloop", "label and /IF loop")]:
        r = ratio(rows[key])
        goals.append((f"{what}: 20× faster than bash (5× at least)", f"{r:.1f}×",
                      "met" if r >= 20 else "not met; 5× met" if r >= 5 else "not met", "loops"))
    for key in ("vars1000", "vars10000"):
        r = ratio(rows[key])
        goals.append((f"{rows[key]['title']}: 5× faster than bash", f"{r:.1f}×", "met" if r >= 5 else "not met",
                      "vars"))
    line = {m["name"]: m["real_time"] for m in micro}
    flat = line["BM_SubstituteDisplayLine/10000"] / line["BM_SubstituteDisplayLine/1000"]
    goals.append(("time per access flat in the number of variables",
                  f"a display line with six references: {flat:.2f}× the time with 10,000 variables as with 1,000",
                  "met" if flat < 1.25 else "not met", "vars"))
    r = ratio(rows["lines"])
    goals.append(("display lines: 2× faster than bash printf", f"{r:.1f}×", "met" if r >= 2 else "not met",
                  "lines"))
    worst = min(grep / ours for _, _, _, ours, grep in search)
    lost = sorted({n for n, _, _, ours, grep in search if grep < ours})
    goals.append(("/SEARCH at least as fast as grep -F -c and grep -F -i -c at every length",
                  f"lowest ratio {worst:.2f}", "met" if not lost else
                  "not met at length " + ", ".join(str(n) for n in lost), "search"))
    r = ratio(rows["hello"])
    goals.append(("start-up with shared libraries no slower than bash -c true", f"{r:.2f}×",
                  "met" if r >= 1 else "not met", "startup"))
    if "hellop" in rows:
        r = ratio(rows["hellop"])
        goals.append(("start-up of the self-contained build no slower than dash -c true", f"{r:.2f}×",
                      "met" if r >= 1 else "not met", "startup"))
    j = rows["jumps"]
    r = max(j["ipi"] / j["ipi_few"], j["computed_many"] / j["computed_few"])
    goals.append(("a jump costs the same with 10 or 10,000 labels",
                  f"at most {r:.2f}× the instructions of a jump with 10, by its label or through a variable "
                  f"(whole runs, the opening of the longer script included: {1 / ratio(j):.2f}× the time)",
                  "met" if r < 1.15 else "not met", "jumps"))
    mem = {what: m["peak"] for what, m, _ in memory}
    for what, mb in mem.items():
        if "label" in what:
            goals.append(("the label index within a small factor of the script's size",
                          f"{mb:.1f} MB for a 10 MB script", "met" if mb < 40 else "not met", "labels"))
        elif "iterations" not in what:
            goals.append((f"peak memory under 8 MB: {what}", f"{mb:.1f} MB", "met" if mb < 8 else "not met",
                          "memory"))
    loops = [mb for what, mb in mem.items() if "iterations" in what]
    goals.append(("no growth from 1 M to 10 M loop iterations", f"{loops[0]:.1f} / {loops[1]:.1f} MB",
                  "met" if loops[1] <= loops[0] * 1.05 else "not met", "growth"))
    # The self-contained build maps no shared library: its peak is the
    # program's own, and the counter loops and the work rows stay under 2 MB.
    small = [(what, m["portable"]) for what, m, _ in memory if "iterations" in what and m["portable"] is not None]
    small += [(r["key"], r["mem"]["portable"]) for r in work if r["mem"].get("portable") is not None]
    if small:
        over = [what for what, mb in small if mb >= 2]
        goals.append(("peak memory of the self-contained build under 2 MB: the counter loops and the work rows",
                      f"at most {max(mb for _, mb in small):.1f} MB",
                      "met" if not over else "not met: " + ", ".join(over), "portable-memory"))
    w("## Goals\n")
    w("| Goal | This run | |")
    w("|---|---|---|")
    for goal, got, verdict, _ in goals:
        w(f"| {goal} | {got} | {verdict} |")
    w("")
    return {key for _, _, verdict, key in goals if verdict != "met"}


def write_work(w, rows):
    """The work table, its goals and each row's profile; the keys of the
    rows whose goal this run did not meet."""
    labels = [label for label, _, _ in PEERS] + ["grep -c -i"]
    w("## Work against the scripting languages\n")
    w("The same work written as each language's users write it; the outputs (the lines shown or printed, "
      "the file written) are compared before the timing. A ratio is the peer's time over ours: below 1 the "
      "peer is faster. Instructions are callgrind's count per item, start-up taken out; growth is our time "
      "per item at a quarter, a half and the whole size. Shell scripts count lines with grep, so the search "
      "row has no shell of its own, awk has no calls of other scripts, and dash no text functions.\n")
    w("| Work | VANO | Instructions an item | " + " | ".join(labels) + " | Growth (µs an item) | Peak memory | "
      "Minimum | Goal |")
    w("|---|---|---|" + "---|" * len(labels) + "---|---|---|---|")
    missed = set()
    for r in rows:
        ratio = {label: t / r["ours"] for label, t in r["peers"]}
        minimum, goal = work_verdicts(r)
        if not goal:
            missed.add("work-" + r["key"])
        cells = [f"{ratio[l]:.2f}" if l in ratio else "" for l in labels]
        differ = f" (output differs: {', '.join(r['differ'])})" if r["differ"] else ""
        w(f"| {r['title']}{differ} | {ms(r['ours'])} | {r['ipi']:,.0f} {'an' if r['unit'][0] in 'aeiou' else 'a'} {r['unit']} | " + " | ".join(cells) +
          f" | {' / '.join(f'{g * 1e6:.2f}' for g in r['growth'])} | {memory_text(r['mem'])} | "
          f"{'met' if minimum else 'not met'} | {'met' if goal else 'not met'} |")
    w("\nThe minimum: at least as fast as Python 3 (and half as fast as Lua on the display row). The goal: "
      "as fast as the faster of Lua and mawk, the search within 2× of `grep -c`, a call no slower than "
      "dash's `.`.\n")
    w("Where the time of each row goes (callgrind, each function's own instructions as a share of the run "
      "of the larger count):\n")
    for r in rows:
        w(f"{r['title']}:\n")
        w("    " + r["listing"].replace("\xaf", "»").replace("\xae", "«").replace("\r\n", "\n").rstrip("\n").replace("\n", "\n    ") + "\n")
        w("| Share | Function |")
        w("|---|---|")
        for share, fn in r["profile"]:
            w(f"| {share:.1f} % | `{fn}` |")
        w("")
    return missed


def write_document(b, search, memory, micro, profiles, work, floor):
    cpu = "unknown processor"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    out = []
    w = out.append
    w("# Performance\n")
    w("`make bench` builds a release binary and writes this document. Each benchmark runs our script and "
      "its peer alternately in one run (rounds of hyperfine runs), on a shared and loaded machine "
      f"({cpu}, {os.cpu_count()} cores); the ratios are what counts, the absolute times move by about "
      "15 % between runs. Peak memory is the largest resident set of a run, the median of three runs (the private "
      "peak, in the memory table, is the run's own anonymous pages). Instructions per iteration "
      "are callgrind's count for the loop, start-up taken out (two loop lengths, the difference divided by "
      "the difference of iterations).\n")
    if QUICK:
        w("This is the quick run (`--quick`): the loops, the work table and the search file at a tenth of "
          "their size, one round each; start-up weighs more in each figure.\n")
    w("| Benchmark | Goal | VANO | Peer | Ratio (peer time / ours) | Peak memory (ours / peer) |")
    w("|---|---|---|---|---|---|")
    for r in b.rows:
        ours = r["med"][r["ours"][1]]
        for i, (label, cmd) in enumerate(r["peers"]):
            peer = r["med"][cmd]
            w(f"| {r['title'] if i == 0 else ''} | {r['goal'] if i == 0 else ''} | "
              f"{ms(ours) if i == 0 else ''} | {label} {ms(peer)} | {peer / ours:.2f} | "
              f"{r['mem'][r['ours'][1]]:.1f} / {r['mem'][cmd]:.1f} MB |")
    w("\nA ratio above 1 means VANO is faster.\n")
    w("## Instructions per loop iteration\n")
    w("| Loop | Instructions per iteration |")
    w("|---|---|")
    for r in b.rows:
        if r["ipi"] is not None:
            w(f"| {r['title']} | {r['ipi']:.0f} |")
        if "ipi_few" in r:
            w(f"| the same jumps in a script with 10 labels | {r['ipi_few']:.0f} |")
            w(f"| the same jumps to a label named by a variable (\"/GOTO %T\"), 10,000 labels | "
              f"{r['computed_many']:.0f} |")
            w(f"| the same, 10 labels | {r['computed_few']:.0f} |")
    w("")
    w("## \"/SEARCH\" against grep\n")
    w("A 256 MB file of CR LF configuration lines, in the page cache; each text is made of the file's "
      "own letters and does not occur in it, so every byte is scanned. `grep -F -c` and `grep -F -i -c` "
      "run in the C locale.\n")
    w("| Length | Text | ASIS | grep -F -c | Ratio | folded | grep -F -i -c | Ratio |")
    w("|---|---|---|---|---|---|---|---|")
    by = {}
    for n, t, asis, ours, grep in search:
        by.setdefault((n, t), {})[asis] = (ours, grep)
    for (n, t), v in sorted(by.items()):
        a, f = v.get(True), v.get(False)
        w(f"| {n} | `{t}` | {ms(a[0])} | {ms(a[1])} | {a[1] / a[0]:.2f} | "
          f"{ms(f[0])} | {ms(f[1])} | {f[1] / f[0]:.2f} |")
    w("")
    w("## Memory\n")
    w("The peak counts every page of the program file and of the shared libraries a run touched; the "
      "private peak only the run's own anonymous pages (its heap, stacks and tables). The self-contained "
      "build (`make portable`) maps no shared library, so its peak is the program's own.\n")
    w("| Script | Peak memory | Private peak | Self-contained build's peak |")
    w("|---|---|---|---|")
    def mb(v):
        return "" if v is None else f"{v:.1f} MB"
    for what, m, note in memory:
        w(f"| {what} | {mb(m['peak'])} | {mb(m['private'])} | {mb(m['portable'])} |")
    if floor:
        w(f"| an empty program linked with the same shared libraries (the floor) | {mb(floor['peak'])} | "
          f"{mb(floor['private'])} | |")
    w("")
    missed = write_goals(w, b, search, memory, micro, work)
    missed |= write_work(w, work)
    w("## Where the time of a loop goes\n")
    w("callgrind's count of the instructions each function runs itself, as a share of a whole run of "
      "120,000 iterations (start-up included).\n")
    for name, rows in profiles.items():
        title = "The /REPEAT counter loop" if name == "counter" else "The label and /IF loop"
        w(f"{title}:\n")
        w("| Share | Function |")
        w("|---|---|")
        for share, fn in rows:
            w(f"| {share:.1f} % | `{fn}` |")
        w("")
    # The design, and what stands in the way of each goal this run missed.
    with open(os.path.join(ROOT, "bench", "design.md")) as f:
        parts = re.split(r"<!-- goal: ([\w-]+) -->\n", f.read())
    text = parts[0]
    missing = [part for key, part in zip(parts[1::2], parts[2::2]) if key in missed]
    if missing:
        text += "".join(missing)
    else:
        # Every goal met: the section that names what stands in the way goes.
        text = text[:text.index("## What stands in the way")]
    w(text.rstrip("\n") + "\n")
    w("## The scripts\n")
    w("Peers run the same work written the way their users write it (bash and dash share one script).\n")
    for r in b.rows:
        if r["listing"]:
            w(f"{r['title']}:\n")
            w("    " + r["listing"].replace("\xaf", "»").replace("\xae", "«").replace("\r\n", "\n").rstrip("\n").replace("\n", "\n    ") + "\n")
    w("## Micro-benchmarks\n")
    w("Google Benchmark (`bench/vars_bench.cpp`, target `vano_bench`) times the hot paths of "
      "substitution and evaluation inside the process; the median of five repetitions.\n")
    w("| Benchmark | Time |")
    w("|---|---|")
    for m in micro:
        w(f"| `{m['name']}` | {m['real_time']:.0f} {m['time_unit']} |")
    w("")
    path = os.path.join(ROOT, "docs", "PERFORMANCE.md")
    # The web build's section is measured by "make web-test": it stays.
    if os.path.exists(path):
        with open(path) as f:
            web = re.search(r"^## The web build\n.*?(?=^## |\Z)", f.read(), re.S | re.M)
        if web:
            w(web.group(0).rstrip("\n") + "\n")
    with open(path, "w") as f:
        f.write("\n".join(out))
    print(f"bench: wrote {path}")


if __name__ == "__main__":
    main()
