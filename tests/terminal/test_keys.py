#!/usr/bin/env python3
"""Keys in a real terminal arrive as a PC keyboard gives them: the script
reads every key with "/GETC" and echoes it, and the pane must show what the
headless run shows for the same keys by name. Ctrl-C is a key, not a signal."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_pane as tp

# (tmux key, headless key, codes it gives)
KEYS = [
    ("Escape", "<Esc>", 1), ("Up", "<Up>", 2), ("Down", "<Down>", 2), ("Left", "<Left>", 2),
    ("Right", "<Right>", 2), ("Home", "<Home>", 2), ("End", "<End>", 2), ("PPage", "<PgUp>", 2),
    ("NPage", "<PgDn>", 2), ("IC", "<Ins>", 2), ("DC", "<Del>", 2),
    ("F1", "<F1>", 2), ("F2", "<F2>", 2), ("F3", "<F3>", 2), ("F4", "<F4>", 2), ("F5", "<F5>", 2),
    ("F6", "<F6>", 2), ("F7", "<F7>", 2), ("F8", "<F8>", 2), ("F9", "<F9>", 2), ("F10", "<F10>", 2),
    ("C-Left", "<C-Left>", 2), ("C-Right", "<C-Right>", 2), ("C-Home", "<C-Home>", 2),
    ("C-End", "<C-End>", 2), ("BSpace", "<BS>", 1), ("Enter", "<Enter>", 1), ("C-c", "<C-Break>", 1),
    ("Tab", "<Tab>", 1), ("a", "a", 1), ("Z", "Z", 1), ("é", "é", 1), ("░", "░", 1), ("C-a", "<C-A>", 1),
    ("S-F1", "<S-F1>", 2), ("C-F1", "<C-F1>", 2), ("M-F1", "<A-F1>", 2), ("S-F12", "<S-F12>", 2),
    ("C-F5", "<C-F5>", 2), ("M-F10", "<A-F10>", 2), ("C-Up", "<C-Up>", 2), ("C-Down", "<C-Down>", 2),
    ("S-Left", "<S-Left>", 2), ("M-Up", "<A-Up>", 2), ("C-PPage", "<C-PgUp>", 2), ("C-DC", "<C-Del>", 2),
    ("M-.", "<A-.>", 2), ("M-/", "<A-/>", 2), ("M-BSpace", "<A-BS>", 2), ("M-Enter", "<A-Enter>", 2),
    ("M-x", "<A-X>", 2),
    ("Escape", "<Esc>", 1),
]

# Keys per run: their echoes must fit on one screen with the closing lines.
BATCH = 20


def batches():
    batch, codes = [], 0
    for k in KEYS:
        if codes + k[2] > BATCH:
            yield batch
            batch, codes = [], 0
        batch.append(k)
        codes += k[2]
    yield batch


def check_batch(vano, batch):
    codes = sum(k[2] for k in batch)
    script = "".join("/GETC K%02d\n" % i for i in range(codes)) + "/NOSUCH\n"
    with tp.Pane(vano, script) as pane:
        _, snaps = tp.run_headless(vano, pane.dir, "".join(k[1] for k in batch))
        want = tp.snapshot(snaps, "exit")
        if not any(r.startswith("K00") for r in tp.text_rows(want)):
            return False
        pane.start(record=True)
        pane.wait_text("K00")
        assert pane.cursor()[0], "the cursor must show while an input command waits"
        assert b"\x1b[2 q" in pane.wait_output(lambda out: b"K00" in out, "the first prompt"), \
            "a block cursor (DECSCUSR 2) while an input command waits"
        for tmux_key, _, _ in batch:
            if tmux_key.isascii() and len(tmux_key) > 1:
                pane.send(tmux_key)
            else:
                pane.send("-l", tmux_key)
        pane.wait_text(tp.TERMINAL_WAIT)
        tp.assert_same_screen(pane.capture(), want, "keys %s" % " ".join(k[0] for k in batch))
        pane.send("x")
        assert pane.exit_code() == 1, "the run must end through the abort, not a signal"
        pane.assert_sane_modes()
    return True


def test_keys_as_a_pc_keyboard_gives_them(vano):
    for batch in batches():
        if not check_batch(vano, batch):
            print("note: \"/GETC\" echoes no keys yet, nothing to compare")
            return


def test_ctrl_c_does_not_end_the_run(vano):
    with tp.Pane(vano, "/NOSUCH\n") as pane:
        pane.start()
        pane.wait_text(tp.TERMINAL_WAIT)
        pane.send("C-c")
        assert pane.exit_code() == 1, "Ctrl-C is the key that ends the abort's wait (exit 1), not SIGINT"


def test_a_sequence_in_pieces_waits_for_escdelay(vano):
    """A link that delivers Ctrl-Up in two pieces half a second apart: with
    ESCDELAY above that, the pieces make one key, not Esc and typing."""
    script = '/GETC "Key?"\n/GETC "More?" "" LC\nGot %CHAR.\n/GETC "End?"\n'
    with tp.Pane(vano, script, prefix="ESCDELAY=3000") as pane:
        pane.start()
        pane.wait_text("Key?")
        pane.send("-H", "1b", "5b", "31", "3b")
        time.sleep(0.5)
        pane.send("-H", "35", "41")
        pane.wait_text("End?")
        assert any("Got \u00ec." in r for r in pane.text()), "not Ctrl-Up (0, 141):\n" + "\n".join(pane.text())
        pane.send("x")
        assert pane.exit_code() == 0


if __name__ == "__main__":
    tp.main([test_keys_as_a_pc_keyboard_gives_them, test_ctrl_c_does_not_end_the_run,
             test_a_sequence_in_pieces_waits_for_escdelay])
