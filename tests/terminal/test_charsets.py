#!/usr/bin/env python3
"""What a terminal type and a locale give: the 16 colours where the family
takes them though its description says 8; the glyphs without any locale
files (the terminal's line-drawing set and ASCII, with a notice); the
characters of a Latin-1 locale, typed and shown."""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp

BRIGHT = "»c 8 0«dark grey»c 14 1«yellow on blue»NO«\n"


def test_xterm_gets_16_colours(vano):
    for term in ("xterm", "screen", "tmux"):
        with tp.Pane(vano, BRIGHT + '/GETC "End?"\n', prefix="TERM=" + term) as pane:
            pane.start(record=True)
            pane.wait_text("End?")
            sent = pane.wait_output(lambda out: b"End?" in out, "the prompt").decode("utf-8", "replace")
            sgr = [c for params in re.findall(r"\x1b\[([0-9;]*)m", sent) for c in params.split(";")]
            assert "90" in sgr and "93" in sgr, "%s: no SGR 90-97 for the bright colours: %r" % (term, sent)
            row = pane.capture()[0]
            assert row[0] == ("d", 0x08) and row[9] == ("y", 0x1E), "%s: %r" % (term, row[:12])
            pane.send("x")
            assert pane.exit_code() == 0


# The terminal's line-drawing characters (the letters of "acsc") as the
# glyphs they stand for.
LINE_DRAWING = dict(zip("qxlkmjtuvwnah0fg~`+,-.yz{}", "─│┌┐└┘├┤┴┬┼▒░█°±·◆→←↑↓≤≥π£"))


def shown_rows(pane):
    """The pane's rows, with what it shows in its line-drawing set (between
    SO and SI) as those glyphs."""
    out = pane.tmux("capture-pane", "-p", "-e", "-t", "t")
    rows = []
    for line in out.split("\n"):
        line = re.sub(r"\x1b\[[0-9;]*m", "", line)
        text, drawing = "", False
        for ch in line:
            if ch in "\x0e\x0f":
                drawing = ch == "\x0e"
            else:
                text += LINE_DRAWING.get(ch, ch) if drawing else ch
        rows.append(text.rstrip())
    return rows


HIDE_LOCALES = "unshare -m sh -c 'mount -t tmpfs none /usr/lib/locale && exec \"$@\"' sh"


def test_no_locale_files(vano):
    """With /usr/lib/locale hidden (no C.UTF-8) every glyph still shows:
    frames in the terminal's line-drawing set, the rest as ASCII like it."""
    probe = os.system("unshare -m sh -c 'mount -t tmpfs none /usr/lib/locale' 2>/dev/null")
    if probe != 0:
        print("note: no mount namespace to hide the locale files in: skipped")
        return
    script = '/BOX 1 1 20 3 7 0 " Hi "\n.GO 1 5\né ä ░ █ ° ± Σ ─ ═ ☺ »c 14 1«ok»NO«\n/GETC "End?"\n'
    with tp.Pane(vano, script, prefix=HIDE_LOCALES) as pane:
        pane.start()
        pane.wait_text("End?")
        rows = shown_rows(pane)
        want = ["┌─────── Hi ───────┐", "│                  │", "└──────────────────┘", "",
                "e a ░ █ ° ± S ─ ─ o ok", "End?"]
        assert rows[:6] == want, "\n".join(rows[:6])
        pane.send("x")
        assert pane.exit_code() == 0
        assert "no UTF-8 locale" in pane.stderr(), "no notice: %r" % pane.stderr()


def test_latin1_locale(vano):
    """In a Latin-1 locale the keys typed are read in Latin-1 and text is
    written in it, frames in the terminal's line-drawing set."""
    locales = tempfile.mkdtemp(prefix="vano-locale-")
    made = os.system("localedef -i en_US -f ISO-8859-1 %s/en_US.ISO-8859-1 >/dev/null 2>&1" % locales)
    if made != 0:
        print("note: localedef cannot make a Latin-1 locale (package locales): skipped")
        return
    script = ('/OPEN 1 KEY.TXT W\n/BOX 1 1 20 3 7 0 " Hi "\n.GO 1 5\n[äöü]\n'
              '/GETC "Key?" "" LC\n/WRITE 1 %CHAR\n/CLOSE 1\n/GETC "End?"\n')
    prefix = "LOCPATH=%s LC_ALL=en_US.ISO-8859-1" % locales
    try:
        with tp.Pane(vano, script, prefix=prefix) as pane:
            pane.start(record=True)
            pane.wait_text("Key?")
            pane.send("-H", "e4")
            pane.wait_text("End?")
            sent = pane.wait_output(lambda out: b"End?" in out, "the last prompt")
            assert b"[\xe4\xf6\xfc]" in sent and b"\xc3" not in sent, "not written in Latin-1: %r" % sent
            assert b"\x0e" in sent, "frames not in the line-drawing set"
            pane.send("x")
            assert pane.exit_code() == 0
            with open(os.path.join(pane.dir, "KEY.TXT"), "rb") as f:
                key = f.read()
            # The channel writes code page 437 or, in a UTF-8 file, UTF-8.
            assert key.startswith((b"\x84", "\u00e4".encode())), "the key typed as Latin-1 \u00e4 was read as %r" % key
    finally:
        subprocess.run(["rm", "-rf", locales])


if __name__ == "__main__":
    tp.main([test_xterm_gets_16_colours, test_no_locale_files, test_latin1_locale])
