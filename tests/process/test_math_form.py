#!/usr/bin/env python3
"""A "/MATH" line run again by its fast form stores exactly what the general
code of the handler stores. With the trace on, the fast form hands every
line to the general code (substitutions are watched), so each of many
random scripts runs both ways: what they write, the screens, exit code and
output must agree.

Each script loops some dozens of passes over "/MATH" lines of generated
expressions: numbers, decimals, exponents, dates, functions, division by
zero, nesting, spaces, lower case, pictures, references to numbers and
texts. Between the passes the loop gives the referenced variables other
values (negative, decimal, beyond the default form's whole digits, a date
written as text), removes them and makes them again of either kind; a
pass writes every result to a file. Some scripts end by storing into a
text variable, which aborts.

The test asks the program (VANO_FAST_COUNT) how many "/MATH" lines the fast
form ran: it fails when the form never ran without the trace, or ran at all
with it (then the two runs would not compare the fast form with the general
code)."""
import argparse
import os
import random
import sys
import tempfile

import checks

NAMES = ["A", "B", "C", "Dd", "T"]
VALUES = ["0", "1", "7", "12", "25", "94", "1994", "2", "-3", "-12", "2.5", "0.1", "-0.5", "99999999999999",
          "100000000000000", "999999999999999", "1000000000000000", "123456789012", "0-0", "1/3"]
TEXTS = ["12", "7", "12/25/94", "Dec 25 1994", "abc", "", "3+4", "-2", " 5", "1E2", "0", "007", "12 ", "+5",
         "999999999999999", "1000000000000000", "1994"]


# Expressions near the edges of the fast form; every script has one of them.
SPECIALS = [
    "%A/25/%B+1", "%A/%B/94", "%A-%B-%C*2", "%A/25/94+0", "%A+%B", "%A%B+1", "1%A+2", "%A.5+1", "%AE2+1",
    "%A(##)+1", "%A(R5)+1", "2E-%A+1", "2E%A+1", "%A*%T", "(%A)*(%B)", "%A^%B", "-%A+%B", "2*-%A+1", "--%A+1",
    "%+1", "%A +  %B * ( %C - 1 )", "%a*%b+%c", "1/(%A-%A)+1", "%A*1E14+%B", "%A " * 30 + "+1",
    "(((((((((((((((((%A+1)))))))))))))))))", "((((((((((((((((((%A+1))))))))))))))))))",
    "2^2^2^2^2^2^2^2^2^%A", "2^2^2^2^2^2^2^2^2^2^%A", "%Dd*2+%T", "%A*%A*%A*%A*%A+1", "%A+%B+%C+%Dd+%T",
    "12/25/%A+1", "(%A+%B)/2-(%A-1)*3", "%A/%B/%C" + " " * 14 + "+1", "%A-%B-%C      *0", "%A %B %C" + " " * 9 + "^2",
    "%A" + "+1" * 38, "%A" + "*1" * 38, "%A+" + "1" * 30, "SQRT(%A)+LN(%B)", "%A/%B+%C", "%A-(-%B)+1",
]


# The first values of A, B, C, Dd, T for the first rounds over SPECIALS
# (a date, a long text, negative values); random ones later.
FIRST = [["12", "25", "94", "3", "2"], ["1994", "-3", "0.5", "-12", "7"], ["-3", "2", "1994", "25", "12"]]


class Script:
    def __init__(self, rng, special, first):
        self.rng = rng
        self.special = special
        self.first = first

    def number(self):
        return self.rng.choice(["0", "1", "2", "3", "6", "10", "25", "4.5", ".5", "12", "1E2", "2e3", "1E999",
                                "007", "94", "31", "1.", "5"])

    def operand(self, depth):
        rng = self.rng
        r = rng.random()
        if r < 0.4:
            return "%" + rng.choice(NAMES)
        if r < 0.6 or depth > 3:
            return self.number()
        if r < 0.75:
            return "(" + self.expression(depth + 1) + ")"
        if r < 0.85:
            return rng.choice(["SQRT", "ABS", "round", "TRUNC", "Sqr", "LN"]) + "(" + self.expression(depth + 1) + ")"
        return rng.choice(["-", "- "]) + self.operand(depth + 1)

    def expression(self, depth=0):
        rng = self.rng
        parts = [self.operand(depth)]
        for _ in range(rng.randint(0, 4)):
            op = rng.choice(["+", "-", "*", "/", "+", "*", "^", "/0*", "-"])
            gap = rng.choice(["", "", "", " "])
            parts += [gap + op + gap, self.operand(depth)]
        return "".join(parts)

    def change(self):
        rng = self.rng
        name = rng.choice(NAMES)
        r = rng.random()
        if r < 0.5:
            return [f"/CLEAR {name}", f"/MATH {name} {rng.choice(VALUES)}"]
        if r < 0.55:
            return [f"/MATH {name} 0-{rng.choice(['1', '12', '3'])}"]
        if r < 0.6:
            return [f"/CLEAR {name}"]
        if r < 0.85:
            return [f"/CLEAR {name}", f'/SET {name} "{rng.choice(TEXTS)}"']
        return [f"/INC {name}"] if rng.random() < 0.5 else [f"/MATH {name} %{name}*{rng.choice(['-1', '10', '0.5', '3'])}"]

    def text(self):
        rng = self.rng
        lines = ["/OPEN 1 OUT.TXT W"]
        for k, name in enumerate(NAMES):
            first = self.first[k] if self.first else rng.choice(['1', '2', '12', '25', '94', '3', '-3', '1994', '0.5'])
            lines.append(f"/MATH {name} {first}")
        exprs = [self.special] + [self.expression() for _ in range(rng.randint(1, 4))]
        passes = rng.randint(10, 40)
        lines += ["/MATH G 0", "/REPEAT", "/INC G"]
        for _ in range(rng.randint(0, 3)):
            # A change from a pass on, so that the lines have their fast forms by then.
            skip = f"S{len(lines)}"
            lines += [f"/IF (%G LT {rng.randint(2, passes)}) {skip}", *self.change(), f":{skip}"]
        for k, e in enumerate(exprs):
            # Blanks are kept in the word between double quotes.
            lines += [f'/MATH R{k} "{e}"' if " " in e else f"/MATH R{k} {e}", f'/WRITE 1 "%G {k} %R{k} %R{k}(@@@@@@@@@@@@@@@.##########)"']
        lines += [f"/UNTIL (%G EQ {passes})"]
        if rng.random() < 0.1:
            lines += ['/SET Q "text"', "/MATH Q %A+1"]
        lines += ["/CLOSE 1", "end %G"]
        return "\r\n".join(lines) + "\r\n"


def run(exe, d, trace):
    if os.path.exists(os.path.join(d, "OUT.TXT")):
        os.remove(os.path.join(d, "OUT.TXT"))
    ended, counts = checks.run_counted(exe, d, " " * 400, trace, kept=("dump", "OUT.TXT"))
    return ended, counts.get("/MATH", 0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    ap.add_argument("--scripts", type=int, default=150)
    ap.add_argument("--seed", type=int, default=0)
    a = ap.parse_args()
    failures = 0
    ran = traced_ran = 0
    with tempfile.TemporaryDirectory() as d:
        exe = os.path.join(d, "test")
        os.symlink(os.path.abspath(a.vano), exe)
        for i in range(a.scripts):
            first = FIRST[i // len(SPECIALS)] if i < len(FIRST) * len(SPECIALS) else None
            text = Script(random.Random(a.seed + i), SPECIALS[i % len(SPECIALS)], first).text()
            with open(os.path.join(d, "TEST.SCR"), "w") as f:
                f.write(text)
            (plain, count), (traced, traced_count) = run(exe, d, False), run(exe, d, True)
            ran += count
            traced_ran += traced_count
            if plain != traced:
                failures += 1
                print(f"script {a.seed + i} ends otherwise with the trace on:\n{text}", file=sys.stderr)
                print(f"plain: {plain[:3]}\ntraced: {traced[:3]}", file=sys.stderr)
    return checks.fast_verdict({"/MATH": ran}, traced_ran, failures, a.scripts)


if __name__ == "__main__":
    sys.exit(main())
