#!/usr/bin/env python3
"""Loop lines run again by their fast forms end exactly as the general code
of their handlers ends them. With the trace on, every fast form hands its
line to the general code (substitutions are watched), so each of many
random loop scripts runs both ways: the screens, exit code and output must
agree.

The scripts run their loops: every label they jump to is defined, and
every variable a loop reads has its kind before the first pass. Loops of
"/REPEAT" and "/UNTIL", of a label and a false "/IF", and of "/GOTO" count
up or down to a bound; their bodies change what a fast form must notice
between two runs of the same line: variables removed, cleared or made
again of text kind, decimals, numbers beyond the whole digits of the
default form, a delimiter set by "/PARSE", a label that occurs twice, a
jump to a label named by a variable, nested loops, subroutines called with
and without arguments. A guard counted in every
loop ends the run after a few thousand passes (its variable is never
removed).

The test asks the program (VANO_FAST_COUNT) how many lines each fast form
ran: it prints the counts, and fails when a form never ran without the
trace, or ran at all with it (then the two runs would not compare the
fast forms with the general code)."""
import argparse
import os
import random
import sys
import tempfile

import checks

FORMS = ["/INC", "/DEC", "/IF", "/IF jump", "/UNTIL", "/GOTO", "/GOSUB", "/SET"]
GUARD_LIMIT = 3000
GOSUBS = ["/GOSUB SA", "/GOSUB SB %M", "/GOSUB sb 2 %A", "/GOSUB SC %M %A x", "/GOSUB %S", "/GOSUB SC"]
# Subroutines that make variables after their arguments and remove one,
# and one that calls another: in many loop bodies.
NESTED_GOSUBS = ["/GOSUB SD %M x", "/GOSUB SD", "/GOSUB sd 1 2 3", "/GOSUB SE %A", "/GOSUB SE %M %X", "/GOSUB SE",
                 "/GOSUB SD %W %W"]


class Script:
    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.labels = 0
        self.loops = 0

    def label(self):
        self.labels += 1
        return f"F{self.labels}"

    def add(self, *lines):
        self.lines += lines

    def body(self, depth):
        """Lines of a loop body: what may change under the loop's lines."""
        rng = self.rng
        if rng.random() < 0.3:
            self.add(rng.choice(NESTED_GOSUBS))
        if rng.random() < 0.3:
            self.add(rng.choice(["/SET X %M", "/SET X %W", "/SET V %X", "/SET V %M"]), "X=%X V=%V")
        for _ in range(rng.randint(0, 4)):
            # Some changes begin only after a few passes, once the loop's
            # lines have their fast forms.
            later = rng.random() < 0.3
            if later:
                f = self.label()
                self.add(f"/IF (%G GE {rng.randint(3, 60)}) {f}")
            self.item(depth)
            if later:
                self.add(f":{f}")

    def item(self, depth):
        rng = self.rng
        kind = rng.random()
        if kind < 0.30:
            self.add(rng.choice(["/INC M", "/INC M", "/DEC M", "/INC M 2", "/DEC M 0.5", "/INC A"]))
        elif kind < 0.45:
            self.add(rng.choice(["/MATH M 2.5", "/MATH M -3", "/MATH M 999999999999998",
                                 "/MATH M 99999999999998", "/MATH M 0-99999999999998",
                                 "/MATH M 2147483648", "/MATH M 9007199254740992", "/MATH M 0",
                                 "/MATH M 4.99999999999999", "/CLEAR M", "/CLEAR A"]))
        elif kind < 0.50:
            # A variable made again of the other kind.
            self.add("/CLEAR A", rng.choice(["/SET A x", "/MATH A 1", "/SET A 1"]))
        elif kind < 0.62:
            # A forward jump over a line, by a label written as it stands,
            # lower-cased, by a variable, or to "ENDIF".
            f = self.label()
            how = rng.randint(0, 4)
            cond = rng.choice(["(%M LT 5)", "(%M GE 2)", "(1 EQ %M)", "(%M > 0)", "(%M != 2)", "(%M EQ 5)",
                               "(%A EQ 1)", "(%M EQ 2147483648)", "(%M LE 7)", "(%A LT %M)"])
            if how == 0:
                self.add(f"/IF {cond} {f}", "/INC M", f":{f}")
            elif how == 1:
                self.add(f"/IF {cond} {f.lower()}", "/DEC M", f":{f}")
            elif how == 2:
                self.add(f"/SET T {f}", f"/IF {cond} %T", "/INC M", f":{f}")
            elif how == 3:
                self.add(f"/IF {cond}", "/INC M", ":ENDIF")
            else:
                self.add(f"/IF {cond} {f} ASIS", "/INC M", f":{f}")
        elif kind < 0.66:
            # A change after a few passes, and a line with a fast form by
            # then that reads what changed.
            f, g = self.label(), self.label()
            change = rng.choice([["/MATH M 4.99999999999999"], ["/MATH M 1e15"], ["/MATH M 2.5"],
                                 ["/CLEAR M"], ["/CLEAR A", "/SET A x"], ["/CLEAR A", "/SET A 5"],
                                 ["/CLEAR A", "/MATH A -0.5"]])
            reader = rng.choice([["/INC M"], ["/INC A"], ["/DEC A"], [f"/IF (%M LT 5) {g}", "/INC M", f":{g}"],
                                 [f"/IF (%M EQ 5) {g}", "/DEC M", f":{g}"], [f"/IF (%A LT %M) {g}", f":{g}"],
                                 [f"/IF (%A GE 5)", "/INC M", ":ENDIF"]])
            self.add(f"/IF (%G GE {rng.randint(3, 40)}) {f}", *change, f":{f}", *reader)
        elif kind < 0.72:
            # Lines split under another delimiter.
            f = self.label()
            self.add("/PARSE ,", "/INC,M", f"/IF,(%M,LT,4),{f}", "/DEC,M", f":{f}", "/PARSE")
        elif kind < 0.77:
            f = self.label()
            self.add(rng.choice([f"/GOTO {f}", f"/GOTO {f} L0", f"/GOTO {f.lower()}"]), "/INC M", f":{f}")
        elif kind < 0.82:
            # A subroutine with arguments or none, its label written as it
            # stands, lower-cased or by a variable.
            self.add(rng.choice(GOSUBS + NESTED_GOSUBS))
        elif kind < 0.84:
            self.add("M=%M A=%A X=%X")
        elif kind < 0.86:
            # A text variable written, removed, made again, read.
            self.add(rng.choice(["/SET X %M", "/SET x @LEN(%X)", "/CLEAR X", "/SET X", "/SET X \"%X \\\\\"",
                                 "/SET X %X%M", "/SET X @CPY(%X,2,3)", "/SET A %M", "/SET W C:\\\\DIR", "/SET X %W",
                                 "/CLEAR W", "/SET X %W"]), "X=%X")
        elif kind < 0.90:
            # A label that occurs twice: the jump finds the one ahead.
            f = self.label()
            self.add(f"/GOTO {f}", f":{f}", "/INC M", f":{f}")
        elif kind < 0.92:
            # The script's labels are dropped: every jump after it fails.
            self.add("/ENDEXEC")
        elif depth < 2:
            self.loop(depth + 1)
        elif kind < 0.95:
            # Rarely, a loop's own counter is disturbed.
            self.add(rng.choice(["/MATH C1 2.5", "/CLEAR C1", "/SET C1 abc", "/MATH C1 1e20"]))

    def loop(self, depth=0):
        rng = self.rng
        self.loops += 1
        k = self.loops
        c = f"C{k}"
        n = rng.randint(2, 25)
        shape = rng.randint(0, 3)
        down = rng.random() < 0.3
        self.add(f"/MATH {c} {n if down else 0}")
        step = f"/DEC {c}" if down else f"/INC {c}"
        done = rng.choice([f"(%{c} LE 0)", f"(0 GE %{c})", f"(%{c} EQ 0)"]) if down else \
            rng.choice([f"(%{c} GE {n})", f"(%{c} EQ {n})", f"({n} LE %{c})", f"(%{c} > {n - 1})"])
        top = f"L{k}"
        guard = ["/INC G", f"/IF (%G LT {GUARD_LIMIT}) END"]
        if shape == 0:
            self.add("/REPEAT", *guard)
            self.body(depth)
            self.add(step, rng.choice([f"/UNTIL {done}", f"/UNTIL {done} x ASIS"]))
        elif shape == 1:
            # A false "/IF" jumps back to the loop's top.
            self.add(f":{top}", *guard)
            self.body(depth)
            self.add(step, rng.choice([f"/IF {done} {top}", f"/IF {done} {top.lower()}"]))
        elif shape == 2:
            # "/GOTO" jumps back until a false "/IF" leaves.
            out = self.label()
            self.add(f":{top}", *guard)
            self.body(depth)
            stay = f"(%{c} GT 0)" if down else f"(%{c} LT {n})"
            jump = rng.choice([f"/GOTO {top}", f"/GOTO {top}", f"/GOTO {top.lower()}", f"/GOTO %T{k}",
                               f"/GOTO {top} {out}"])
            self.add(f"/SET T{k} {top}", step, f"/IF {stay} {out}", jump, f":{out}")
        else:
            # The loop's top is the "ENDIF" a false "/IF" without a label finds.
            self.add(":ENDIF", *guard)
            self.body(depth)
            self.add(step, f"/IF {done}")

    def text(self):
        self.add("/MATH G 0", "/MATH M 0", "/MATH A 0", "/SET T L0", "/SET S SB", "/SET X x", "/GOTO BEGIN",
                 ":SA", "/INC M", "/RETURN",
                 ":SB", "/SET A %SB01", "/RETURN",
                 ":SC", "/INC M", "/IF (%SCCNT EQ 3) SC1", "/SET A %SC02", ":SC1", "/RETURN",
                 ":SD", "/SET Y%SDCNT %SD01", "/CLEAR SD01", "/SET X %X%SD02", "/RETURN",
                 ":SE", "/GOSUB SD %SE01 %SECNT", "/GOSUB SD %SECNT %SE02", "/RETURN",
                 ":BEGIN")
        for _ in range(self.rng.randint(1, 3)):
            self.loop()
        self.add(":L0", ":END", "/PARSE", "end %G %M %A %X [%SB01 %SDCNT %SD02 %SE01 %SECNT %Y2 %Y3]")
        return "\r\n".join(self.lines) + "\r\n"


def run(exe, d, trace):
    return checks.run_counted(exe, d, " " * 400, trace, timeout=60)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    ap.add_argument("--scripts", type=int, default=150)
    ap.add_argument("--seed", type=int, default=0)
    a = ap.parse_args()
    failures = 0
    ran = dict.fromkeys(FORMS, 0)
    traced_ran = 0
    with tempfile.TemporaryDirectory() as d:
        exe = os.path.join(d, "test")
        os.symlink(os.path.abspath(a.vano), exe)
        for i in range(a.scripts):
            text = Script(random.Random(a.seed + i)).text()
            with open(os.path.join(d, "TEST.SCR"), "w") as f:
                f.write(text)
            (plain, counts), (traced, traced_counts) = run(exe, d, False), run(exe, d, True)
            for form in FORMS:
                ran[form] += counts.get(form, 0)
            traced_ran += sum(traced_counts.values())
            if plain != traced:
                failures += 1
                print(f"script {a.seed + i} ends otherwise with the trace on:\n{text}", file=sys.stderr)
    return checks.fast_verdict(ran, traced_ran, failures, a.scripts)


if __name__ == "__main__":
    sys.exit(main())
