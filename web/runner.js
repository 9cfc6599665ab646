// The worker that runs one script: a fresh module per run, so that Stop
// (the page ends the worker) works even in a loop that never waits.
//
// Messages from the page: {type: 'run', name, script, files: [{name, data}]}
// first, then {type: 'keys', text} for what is typed. To the page:
// {type: 'out', text} (escape sequences for the terminal emulator),
// {type: 'exit', code, files: [{name, data}]} (every file on drive C:).
'use strict';
importScripts('vano.js');

let typed = '';

// Drive C: holds at most this much, so that a script that writes without
// end finds the disk full (abort 53) instead of taking the page's memory.
const DRIVE_BYTES = 64 << 20;
const ENOSPC = 51, O_APPEND = 1024;  // as the module numbers them

// Every file under dir of the in-memory file system, with names relative to it.
function listFiles(FS, dir, prefix, out) {
  for (const name of FS.readdir(dir)) {
    if (name === '.' || name === '..') continue;
    const full = dir + '/' + name;
    const st = FS.stat(full);
    if (FS.isDir(st.mode)) listFiles(FS, full, prefix + name + '/', out);
    else out.push({name: prefix + name, data: FS.readFile(full)});
  }
  return out;
}

function driveBytes(FS, dir) {
  let n = 0;
  for (const name of FS.readdir(dir)) {
    if (name === '.' || name === '..') continue;
    const st = FS.stat(dir + '/' + name);
    n += FS.isDir(st.mode) ? driveBytes(FS, dir + '/' + name) : st.size;
  }
  return n;
}

// Writes that grow a file are counted; past the limit, the drive is
// measured, and a write that does not fit fails as on a full disk.
function limitDrive(FS) {
  const write = FS.write;
  let used = driveBytes(FS, '/c');
  FS.write = (stream, buffer, offset, length, position, canOwn) => {
    const size = stream.node.usedBytes || 0;
    const at = position !== undefined ? position : (stream.flags & O_APPEND) ? size : stream.position;
    const growth = Math.max(0, at + length - size);
    if (growth && used + growth > DRIVE_BYTES) {
      used = driveBytes(FS, '/c');
      if (used + growth > DRIVE_BYTES) throw new FS.ErrnoError(ENOSPC);
    }
    used += growth;
    return write(stream, buffer, offset, length, position, canOwn);
  };
}

function run(msg) {
  const encoder = new TextEncoder();
  const config = {
    thisProgram: '/c/' + msg.name,
    vanoOutput: (text) => postMessage({type: 'out', text}),
    vanoTake: () => {
      const t = typed;
      typed = '';
      return t;
    },
    // What the run says at its end (and what it writes to standard
    // output) lands below the screen, as in a terminal.
    print: (s) => postMessage({type: 'out', text: s + '\r\n'}),
    printErr: (s) => postMessage({type: 'out', text: s + '\r\n'}),
    onExit: (code) => {
      postMessage({type: 'exit', code, files: listFiles(config.FS, '/c', '', [])});
      close();
    },
    preRun: [() => {
      const FS = config.FS;
      FS.mkdir('/c');
      for (const f of msg.files || []) {
        const parts = f.name.split('/');
        let dir = '/c';
        for (const p of parts.slice(0, -1)) {
          dir += '/' + p;
          try { FS.mkdir(dir); } catch (e) { /* there already */ }
        }
        FS.writeFile('/c/' + f.name, f.data);
      }
      FS.writeFile('/c/' + msg.name + '.SCR', encoder.encode(msg.script));
      FS.mkdir('/share');
      FS.mkdir('/share/vano');
      if (msg.messages) FS.writeFile('/share/vano/VANO.ERR', msg.messages);
      FS.chdir('/c');
      config.ENV.VANO_DRIVES = 'C=/c';
      limitDrive(FS);
    }],
  };
  VanoModule(config).then((Module) => {
    try {
      Module.callMain([]);
    } catch (e) {
      if (!(e && e.name === 'ExitStatus')) postMessage({type: 'out', text: `\r\nvano: ${e}\r\n`});
    }
  });
}

onmessage = (e) => {
  const msg = e.data;
  if (msg.type === 'run') run(msg);
  else if (msg.type === 'keys') typed += msg.text;
};
