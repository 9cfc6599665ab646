#!/usr/bin/env python3
"""A display line and a "/WRITE" line run again by their fast forms show and
write exactly what the general code shows and writes. With the trace on,
the forms hand every line to the general code (substitutions are watched),
so each of many random scripts runs both ways: the screens, their colours,
the file written, exit code and output must agree.

Each script loops some dozens of passes over display lines and "/WRITE"
lines of generated pieces: plain text, character codes, calls, built-in
names, references with and without a picture or a justification (a
picture that holds a code or a call), "%%" and a lone "%", mark-up of every kind of
code (a "+" for blink, codes with arguments, a code that switches the
typing on), "»»", a "»" without its "«", a "&" at the end, double quotes,
backslashes. Between the passes the loop gives the referenced variables
other values (texts that hold mark-up, a "&" or backslashes, long texts
that make the line pass 255 characters, numbers negative, decimal or
beyond the default form's digits), removes them and makes them again of
either kind; some scripts change the delimiter with "/PARSE" halfway.
Half of the scripts are saved in UTF-8, whose display lines are kept in
code page 437 with their form.

The test asks the program (VANO_FAST_COUNT) how many lines the forms ran:
it fails when either never ran without the trace, or ran at all with it."""
import argparse
import os
import random
import sys
import tempfile

import checks

OPEN, CLOSE = "»", "«"
NAMES = ["A", "B", "Nm", "T"]
VALUES = ["0", "1", "7", "-3", "2.5", "12.345", "-0.5", "99999999999999", "1000000000000000", "1E20", "0-0"]
TEXTS = ["Anna", "", "x" * 120, "»YE«yellow", "a«b", "»", "ends&", "back\\\\slash", "\\", "50%", "é", '"q"',
         "»»", "~065", "%A"]
PICTURES = ["(#######)", "(###.##)", "(@@@)", "(#)", "(-###)", "($$$,$$$.##)", "(+#.#)", "(R8)", "(L3)",
            "(C9)", "()", "(abc)", "(R-2)", "(~065)", "(@LEN(ab)", "(R5"]
CODES = ["YE", "NO", "+RE", "C 15 4", "c 14 1", "GO 5 3", "EOL", "BO", "UL", "GY", "FA", "QU", "XYZ", "+",
         "WI 10 4 60 20", "WI FULL", "RE", "STD", "CLICK", "TYPE", "SP 0", "YE NO CY", "PAGE", "PA 0"]
PLAIN = ["Item ", " costs ", " each", "x", " ", "a long stretch of plain text ", "%%", "50% off", "»»",
         "é", '"', "\\\\", "&", "=", "(", ")", "~065~0661", "~", "~175YE~174", "@LEN(abc)", "a@b", "{X}",
         "{date}", "$", "$$"]


class Script:
    def __init__(self, rng):
        self.rng = rng

    def piece(self):
        rng = self.rng
        r = rng.random()
        if r < 0.35:
            return rng.choice(PLAIN)
        if r < 0.65:
            ref = "%" + rng.choice(NAMES)
            return ref + rng.choice(PICTURES) if rng.random() < 0.5 else ref
        if r < 0.95:
            return OPEN + rng.choice(CODES) + CLOSE
        return OPEN  # without its close: the rest is plain text

    def text(self):
        rng = self.rng
        parts = [self.piece() for _ in range(rng.randint(1, 8))]
        text = "".join(parts)
        if rng.random() < 0.1:
            text = '"' + text + '"'
        if rng.random() < 0.15:
            text += "&"
        return text

    def change(self):
        rng = self.rng
        name = rng.choice(NAMES)
        r = rng.random()
        if r < 0.4:
            return [f"/CLEAR {name}", f"/MATH {name} {rng.choice(VALUES)}"]
        if r < 0.5:
            return [f"/CLEAR {name}"]
        if r < 0.85:
            return [f"/CLEAR {name}", f'/SET {name} "{rng.choice(TEXTS)}"']
        return [f"/INC {name}"]

    def lines(self):
        rng = self.rng
        lines = ["/OPEN 1 OUT.TXT W", "/MATH C1 1", "/MATH A 12", "/MATH B 12.5", "/SET Nm Anna", "/MATH T 7"]
        passes = rng.randint(5, 30)
        lines += ["/MATH G 0", "/REPEAT", "/INC G"]
        for _ in range(rng.randint(0, 3)):
            skip = f"S{len(lines)}"
            lines += [f"/IF (%G LT {rng.randint(2, passes)}) {skip}", *self.change(), f":{skip}"]
        if rng.random() < 0.2:
            # From a pass on, the words are split with a comma.
            skip = f"P{len(lines)}"
            lines += [f"/IF (%G NE {passes // 2}) {skip}", "/PARSE ,", f":{skip}"]
        for _ in range(rng.randint(1, 4)):
            lines.append(self.text().lstrip("/.:* ") or "x")
            lines.append(f"/WRITE {rng.choice(['1', '01', '+1', '%C1'])} {self.text()}")
        lines += [f"/UNTIL (%G EQ {passes})", "/CLOSE 1", "end %G"]
        return lines


def run(exe, d, data, trace):
    if os.path.exists(os.path.join(d, "OUT.TXT")):
        os.remove(os.path.join(d, "OUT.TXT"))
    with open(os.path.join(d, "TEST.SCR"), "wb") as f:
        f.write(data)
    ended, counts = checks.run_counted(exe, d, " " * 400, trace, kept=("dump", "OUT.TXT"))
    return ended, counts.get("display", 0), counts.get("/WRITE", 0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    ap.add_argument("--scripts", type=int, default=120)
    ap.add_argument("--seed", type=int, default=0)
    a = ap.parse_args()
    failures = 0
    shown = written = traced_ran = 0
    with tempfile.TemporaryDirectory() as d:
        exe = os.path.join(d, "test")
        os.symlink(os.path.abspath(a.vano), exe)
        for i in range(a.scripts):
            text = "\r\n".join(Script(random.Random(a.seed + i)).lines()) + "\r\n"
            data = text.encode("utf-8") if i % 2 else text.encode("cp437", errors="replace")
            (plain, s, w), (traced, ts, tw) = run(exe, d, data, False), run(exe, d, data, True)
            shown += s
            written += w
            traced_ran += ts + tw
            if plain != traced:
                failures += 1
                print(f"script {a.seed + i} ends otherwise with the trace on:\n{text}", file=sys.stderr)
                print(f"plain: {plain[:3]}\ntraced: {traced[:3]}", file=sys.stderr)
    return checks.fast_verdict({"display": shown, "/WRITE": written}, traced_ran, failures, a.scripts)


if __name__ == "__main__":
    sys.exit(main())
