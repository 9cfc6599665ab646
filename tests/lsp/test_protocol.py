#!/usr/bin/env python3
"""The language server answers an editor session: diagnostics with the
checker's codes on open and again on a change, hover texts of command words,
functions, display codes and abort codes, definitions of labels and of a
called script, references of a label, a label only a called script has, completion by context, the labels as
symbols; a malformed message gets an error and the session goes on; exit
after shutdown ends it with 0."""
import argparse
import json
import os
import subprocess
import sys
import tempfile

SCRIPT = ("/GOTO DONE\n"                 # 0
          "/GOTO NOWHERE\n"              # 1
          ":DONE\n"                      # 2
          "/SET NAME Anna\n"             # 3
          "Hi \u00bbYE\u00abthere %NAME @LEN(%NAME)\n"  # 4
          "/OTHER\n"                     # 5
          "* after abort 21 the run ends\n"  # 6
          "/IF (%NAME EQ Anna) DONE\n"   # 7
          "\u00bbRESET\u00ab\n"           # 8
          "/GOSUB INOTHER\n")            # 9


def frame(m):
    b = json.dumps(m).encode()
    return b"Content-Length: %d\r\n\r\n" % len(b) + b


def messages(out):
    while out:
        head, _, rest = out.partition(b"\r\n\r\n")
        n = int(head.split(b":")[1])
        yield json.loads(rest[:n])
        out = rest[n:]


def at(uri, line, ch, **extra):
    return dict(textDocument={"uri": uri}, position={"line": line, "character": ch}, **extra)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lsp", required=True)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "other.scr"), "w") as f:
            f.write("Called %OTHER03\n/HALT\n:INOTHER\n/RETURN\n")
        uri = "file://" + d + "/MAIN.SCR"
        # (id, method, params, check of the result)
        requests = [
            (2, "textDocument/hover", at(uri, 0, 2), lambda r: '"/GOTO"' in r["contents"]["value"]),
            (3, "textDocument/hover", at(uri, 4, 5), lambda r: "yellow" in r["contents"]["value"]),
            (4, "textDocument/hover", at(uri, 4, 22), lambda r: "the length" in r["contents"]["value"]),
            (5, "textDocument/hover", at(uri, 6, 15), lambda r: "abort 21" in r["contents"]["value"]),
            (6, "textDocument/hover", at(uri, 8, 3), lambda r: "line count" in r["contents"]["value"]),
            (7, "textDocument/hover", at(uri, 4, 0), lambda r: r is None),
            (8, "textDocument/definition", at(uri, 0, 7),
             lambda r: r["uri"] == uri and r["range"]["start"]["line"] == 2),
            (9, "textDocument/definition", at(uri, 7, 22), lambda r: r["range"]["start"]["line"] == 2),
            (10, "textDocument/definition", at(uri, 5, 3), lambda r: r["uri"].endswith("/other.scr")),
            (11, "textDocument/references", at(uri, 2, 1, context={"includeDeclaration": True}),
             lambda r: sorted(x["range"]["start"]["line"] for x in r) == [0, 2, 7]),
            (12, "textDocument/completion", at(uri, 4, 14),
             lambda r: [i["label"] for i in r] == ["NAME"]),
            (13, "textDocument/completion", at(uri, 5, 3),
             lambda r: {"/GOTO", "/SET", "/GETS"} <= {i["label"] for i in r}),
            (14, "textDocument/completion", at(uri, 4, 4),
             lambda r: {"YE", "CLR", "GO"} <= {i["label"] for i in r}),
            (15, "textDocument/completion", at(uri, 7, 20),
             lambda r: {"DONE", "@LEN(", "NAME"} <= {i["label"] for i in r}),
            (16, "textDocument/documentSymbol", {"textDocument": {"uri": uri}},
             lambda r: [(s["name"], s["range"]["start"]["line"]) for s in r] == [(":DONE", 2)]),
            (17, "textDocument/hover", {"textDocument": {"uri": uri}, "position": "nowhere"},
             None),
        ]
        session = [{"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}},
                   {"jsonrpc": "2.0", "method": "initialized", "params": {}},
                   {"jsonrpc": "2.0", "method": "textDocument/didOpen",
                    "params": {"textDocument": {"uri": uri, "languageId": "vano", "version": 1, "text": SCRIPT}}}]
        session += [{"jsonrpc": "2.0", "id": i, "method": m, "params": p} for i, m, p, _ in requests]
        session.append({"jsonrpc": "2.0", "method": "textDocument/didChange",
                        "params": {"textDocument": {"uri": uri, "version": 2},
                                   "contentChanges": [{"text": SCRIPT.replace("NOWHERE", "DONE")}]}})
        session += [{"jsonrpc": "2.0", "id": 99, "method": "shutdown"}, {"jsonrpc": "2.0", "method": "exit"}]
        data = b"Content-Length: 5\r\n\r\n{nope" + b"".join(frame(m) for m in session)
        r = subprocess.run([args.lsp], input=data, capture_output=True, timeout=30)
        assert r.returncode == 0, (r.returncode, r.stderr)
        got = list(messages(r.stdout))
        assert got[0].get("error", {}).get("code") == -32700, got[0]
        caps = next(m for m in got if m.get("id") == 1)["result"]["capabilities"]
        for c in ("hoverProvider", "definitionProvider", "referencesProvider", "documentSymbolProvider",
                  "completionProvider"):
            assert caps.get(c), c
        diags = [m["params"]["diagnostics"] for m in got if m.get("method") == "textDocument/publishDiagnostics"]
        assert len(diags) == 2, diags
        unknown = [x for x in diags[0] if x["code"] == "unknown-label"]
        assert len(unknown) == 1 and unknown[0]["severity"] == 1, diags[0]
        assert unknown[0]["range"]["start"] == {"line": 1, "character": 6}, unknown[0]
        assert unknown[0]["range"]["end"] == {"line": 1, "character": 13}, unknown[0]
        assert not [x for x in diags[1] if x["code"] == "unknown-label"], diags[1]
        # The called script's labels are known; its own findings are not the open file's.
        elsewhere = [x for x in diags[1] if x["code"] == "label-in-other-script"]
        assert len(elsewhere) == 1 and elsewhere[0]["range"]["start"] == {"line": 9, "character": 7}, diags[1]
        assert "other.scr" in elsewhere[0]["message"], elsewhere
        assert not [x for x in diags[1] if x["code"] == "unpassed-argument"], diags[1]
        answers = {m["id"]: m for m in got if "id" in m and m["id"] is not None}
        for i, method, _, ok in requests:
            if ok is None:
                assert "error" in answers[i], answers[i]
                continue
            assert ok(answers[i]["result"]), (i, method, answers[i])
    print("ok")


if __name__ == "__main__":
    main()
