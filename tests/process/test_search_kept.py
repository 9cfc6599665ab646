#!/usr/bin/env python3
"""A "/SEARCH" that keeps its channel's file open (the file as the last
search left it, no file written since) ends as one that opens the file
again and judges its form anew; one that scans the window of the file its
channel kept (shortly after the last look at the file, no file written
since), and the "/READ" that takes its line from that window, end as the
search and the read of the file itself. With the trace on, every search
takes the general road, so each of many random scripts runs both ways: the
log each writes, the screens, exit code and output must agree.

The scripts search, read, seek and note positions on a channel while the
same file is changed under it: appended to through a second channel, made
anew in the other form (code page 437 with CR LF, UTF-8 with LF), emptied,
opened again, another file renamed or copied in its place; files of a few lines and of
several pages, so that a line may cross a page. A search's text is written
as it stands or comes from a variable changed between the searches, so
that the text searched for and its fold change from one search to the next
and stay the same over others. A busy loop between two searches lets the
time pass after which a search looks at its file again. The test asks the
program (VANO_FAST_COUNT) how many searches kept their file, how many
scanned their channel's window and how many searched with the searcher of
their channel's last search, and fails when none did any of them without
the trace, or any did with it."""
import argparse
import os
import random
import sys
import tempfile

import checks

WORDS = ["setup", "files", "Buffers", "déjà", "ÄRGER", "device", "nothing", "x"]


def script(rng):
    lines = ["/OPEN 3 LOG.TXT W", "/OPEN 1 DATA.TXT R"] + [f"/SET {v} none" for v in ("KEY", "VALUE", "A", "B", "C", "F")]
    block = 0

    def log(text):
        lines.append(f'/WRITE 3 "{text}"')

    for _ in range(rng.randint(5, 40)):
        block += 1
        kind = rng.random()
        if kind < 0.45:
            word = rng.choice(WORDS)
            asis = " ASIS" if rng.random() < 0.3 else ""
            if rng.random() < 0.4:
                # One search line whose text changes between its runs.
                lines += [f"/SET WORD {word}", f"/GOTO S{block}", f":T{block}", f"/SET WORD {rng.choice(WORDS)}",
                          f":S{block}", f"/SEARCH 1 %WORD{asis}", ":SEARCHOK", "/FILEPOS 1 AT"]
                log(f"{block} found %WORD at %AT")
                lines += [f"/GOTO B{block}", ":SEARCHERROR"]
                log(f"{block} no %WORD")
                lines.append(f":B{block}")
                lines += [f"/INC R{block}", f"/IF %R{block} < 3 /GOTO T{block}"]
                continue
            lines += [f"/SEARCH 1 {word}{asis}", ":SEARCHOK", "/FILEPOS 1 AT"]
            log(f"{block} found {word} at %AT")
            lines += [f"/GOTO B{block}", ":SEARCHERROR"]
            log(f"{block} no {word}")
            lines.append(f":B{block}")
        elif kind < 0.65:
            # Lines read, also split into fields, by one line run once or more.
            lines += [f"/MATH Q{block} 0", f":Q{block}", f"/INC Q{block}",
                      rng.choice(["/READ 1", "/READ 1", "/READ 1 = KEY VALUE", '/READ 1 " =:" A B C', "/READ 1 , F"]),
                      ":EOF"]
            log(f"{block} read [%FILEBUFFER] @LEN(%FILEBUFFER) [%KEY|%VALUE|%A|%B|%C|%F]")
            lines.append(f"/IF (%Q{block} EQ {rng.randint(1, 3)}) Q{block}")
        elif kind < 0.73:
            lines.append(f"/FILESEEK 1 {rng.choice([0, 1, 5, 17, 40, 1000])}")
        elif kind < 0.83:
            text = rng.choice(["more setup here", "Déjà vu setup", "files=20", "plain"])
            lines += ["/OPEN 2 DATA.TXT A", f'/WRITE 2 "{text}"', "/CLOSE 2"]
        elif kind < 0.90:
            # The file made anew in the script's form (UTF-8 with LF), also
            # under the channel reading it.
            reopen = rng.random() < 0.5
            lines += (["/CLOSE 1"] if reopen else []) + [
                "/OPEN 2 DATA.TXT W", '/WRITE 2 "fresh déjà setup"', '/WRITE 2 "files"', "/CLOSE 2"] + (
                ["/OPEN 1 DATA.TXT R"] if reopen else [])
        elif kind < 0.92:
            lines += ["/CLOSE 1", "/OPEN 1 DATA.TXT R"]
        elif kind < 0.94:
            # Emptied under the channel, or another file put in its place.
            lines += rng.choice([["/OPEN 2 DATA.TXT W", "/CLOSE 2"],
                                 ["/RENAME DATA.TXT OLD.TXT N", "/RENAME OTHER.TXT DATA.TXT N",
                                  "/RENAME OLD.TXT OTHER.TXT N"],
                                 ["/ERASE DATA.TXT N", "/COPY OTHER.TXT DATA.TXT N"]])
        elif kind < 0.97:
            # Long enough for the next search to look at its file again.
            lines += [f"/MATH W{block} 0", f":W{block}", f"/INC W{block}", f"/IF (%W{block} EQ 20000) W{block}"]
        else:
            # A line between two searches that changes no file; a field's
            # variable made a number, which a read into it aborts on.
            lines.append(rng.choice(["/MATH Z 1", "/MATH Z 1", "/MATH Z 1", "/MATH B 1"]))
    lines += ["/CLOSE 1", "/CLOSE 3", "done"]
    return "\n".join(lines) + "\n"


def data(rng):
    """The file searched: code page 437 with CR LF, or UTF-8 with LF."""
    rows = [rng.choice(["FILES=20", "device=c:\\setup.sys", "BUFFERS=30", "rem déjà", "ÄRGER setup",
                        "nothing here"]) for _ in range(rng.choice([rng.randint(0, 30), rng.randint(300, 900)]))]
    if rng.random() < 0.5:
        return "".join(r + "\r\n" for r in rows).encode("cp437")
    return "".join(r + "\n" for r in rows).encode()


def run(exe, d, files, trace):
    for name in os.listdir(d):
        if name != "test":
            os.remove(os.path.join(d, name))
    for name, content in files.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(content)
    ended, counts = checks.run_counted(exe, d, " " * 100, trace, kept=("dump", "LOG.TXT", "DATA.TXT"))
    return ended, counts.get("/SEARCH", 0), counts.get("/SEARCH text", 0), counts.get("/SEARCH view", 0), \
        counts.get("/READ", 0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vano", required=True)
    ap.add_argument("--scripts", type=int, default=120)
    ap.add_argument("--seed", type=int, default=0)
    a = ap.parse_args()
    failures = kept = traced_kept = same = traced_same = view = traced_view = read = traced_read = 0
    with tempfile.TemporaryDirectory() as d:
        exe = os.path.join(d, "test")
        os.symlink(os.path.abspath(a.vano), exe)
        for i in range(a.scripts):
            rng = random.Random(a.seed + i)
            text = script(rng)
            files = {"TEST.SCR": text.encode(), "DATA.TXT": data(rng), "OTHER.TXT": data(rng)}
            (plain, k, t, v, r), (traced, tk, tt, tv, tr) = run(exe, d, files, False), run(exe, d, files, True)
            kept += k
            traced_kept += tk
            same += t
            traced_same += tt
            view += v
            traced_view += tv
            read += r
            traced_read += tr
            if plain != traced:
                failures += 1
                print(f"script {a.seed + i} ends otherwise with the trace on:\n{text}", file=sys.stderr)
    return checks.fast_verdict({"searches that kept their file": kept,
                                "searches with the searcher of the last": same,
                                "searches that scanned their channel's window": view,
                                "reads into variables bound by their form": read},
                               traced_kept + traced_same + traced_view + traced_read, failures, a.scripts)


if __name__ == "__main__":
    sys.exit(main())
