// The playground: a script editor beside a terminal emulator that shows
// the run. Each run is a new worker (runner.js) with a new module; Stop
// ends the worker. A page opened with "#" and a script in the fragment
// starts with that script; presentation.json beside the page (what
// vano-web writes) makes it play one script full-page.
'use strict';

// The PC palette, for what the emulator draws outside the cells (none of
// the cells use it: the backend sends direct colours).
const term = new Terminal({
  cols: 80, rows: 25, scrollback: 200, fontFamily: 'DejaVu Sans Mono, Consolas, monospace', fontSize: 16,
  cursorBlink: true, theme: {background: '#000000', foreground: '#aaaaaa'},
});
const screenBox = document.getElementById('screen');
term.open(screenBox);

const ui = {
  editor: document.getElementById('editor'),
  examples: document.getElementById('examples'),
  name: document.getElementById('name'),
  run: document.getElementById('run'),
  stop: document.getElementById('stop'),
  share: document.getElementById('share'),
  status: document.getElementById('status'),
  downloads: document.getElementById('downloads'),
};

// What the tests and vano-web's pages read: the state of the run.
const state = {running: false, exitCode: null, outputs: 0, files: []};
let worker = null;
let messages = null;  // VANO.ERR, fetched once

// The screen scaled to fit its box, never above its natural size twice over.
function fit() {
  const el = term.element;
  el.style.transform = '';
  const w = el.offsetWidth, h = el.offsetHeight;
  if (!w || !h) return;
  const s = Math.min(screenBox.clientWidth / w, screenBox.clientHeight / h, 2);
  el.style.transform = `scale(${s})`;
}
window.addEventListener('resize', fit);

function setStatus(text) { ui.status.textContent = text; }

function finish(code, files) {
  state.running = false;
  state.exitCode = code;
  state.files = files;
  ui.run.disabled = false;
  ui.stop.disabled = true;
  setStatus(code === null ? 'stopped' : `ended (exit ${code})`);
  ui.downloads.textContent = '';
  const scriptName = ui.name.value.toUpperCase() + '.SCR';
  for (const f of files) {
    if (f.name === scriptName) continue;
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([f.data]));
    a.download = f.name.replace(/\//g, '_');
    a.textContent = `${f.name} (${f.data.length} bytes)`;
    ui.downloads.appendChild(a);
  }
}

async function run(name, script, files) {
  stop(false);
  if (messages === null) {
    try { messages = new Uint8Array(await (await fetch('VANO.ERR')).arrayBuffer()); } catch (e) { messages = undefined; }
  }
  term.reset();
  ui.downloads.textContent = '';
  state.running = true;
  state.exitCode = null;
  state.outputs = 0;
  ui.run.disabled = true;
  ui.stop.disabled = false;
  setStatus('running');
  worker = new Worker('runner.js');
  worker.onmessage = (e) => {
    const msg = e.data;
    if (msg.type === 'out') {
      term.write(msg.text);
      ++state.outputs;
    } else if (msg.type === 'exit') {
      worker = null;
      finish(msg.code, msg.files);
    }
  };
  worker.postMessage({type: 'run', name, script, files: files || [], messages});
  term.focus();
}

function stop(report = true) {
  if (!worker) return;
  worker.terminate();
  worker = null;
  if (report) {
    term.write('\x1b[0m\x1b[?25h\x1b[25;1H\r\nvano: stopped\r\n');
    finish(null, []);
  }
}

term.onData((text) => { if (worker) worker.postMessage({type: 'keys', text}); });

// The rows of the emulator's screen as text, 80 columns each.
function rows() {
  const buf = term.buffer.active;
  const out = [];
  for (let r = 0; r < term.rows; ++r) {
    const line = buf.getLine(buf.viewportY + r);
    out.push(line ? line.translateToString(false, 0, term.cols) : '');
  }
  return out;
}

function scriptName() { return (ui.name.value || 'PLAY').toUpperCase().replace(/[^A-Z0-9_$~!#%&'()@^{}-]/g, '').slice(0, 8) || 'PLAY'; }

ui.run.onclick = () => run(scriptName(), ui.editor.value);
ui.stop.onclick = () => stop();
ui.share.onclick = () => {
  history.replaceState(null, '', '#' + encodeURIComponent(ui.editor.value));
  if (navigator.clipboard) navigator.clipboard.writeText(location.href).catch(() => {});
  setStatus('link in the address bar');
};
ui.examples.onchange = async () => {
  const name = ui.examples.value;
  if (!name) return;
  ui.editor.value = await (await fetch('examples/' + name)).text();
  ui.name.value = name.replace(/\.SCR$/i, '');
};

async function start() {
  try {
    const presentation = await fetch('presentation.json');
    if (presentation.ok) {
      const p = await presentation.json();
      document.body.classList.add('presentation');
      fit();
      const files = [];
      for (const f of p.files) files.push({name: f, data: new Uint8Array(await (await fetch('files/' + f)).arrayBuffer())});
      run(p.name, await (await fetch('files/' + p.script)).text(), files);
      return;
    }
  } catch (e) { /* a playground */ }
  try {
    for (const name of await (await fetch('examples/examples.json')).json()) {
      const o = document.createElement('option');
      o.value = o.textContent = name;
      ui.examples.appendChild(o);
    }
  } catch (e) { /* no examples */ }
  if (location.hash.length > 1) {
    try {
      ui.editor.value = decodeURIComponent(location.hash.slice(1));
    } catch (e) {
      setStatus('the link does not hold a script');
    }
  } else if (ui.examples.options.length > 1) {
    ui.examples.value = ui.examples.options[1].value;
    await ui.examples.onchange();
  }
  fit();
}

window.vano = {run, stop, rows, state, term, ready: start()};
