// The playground in a real browser: Debian's Chromium, headless, driven by
// playwright-core, the page served from 127.0.0.1 by this script.
//
//   node tests/web/browser.js --web build-web --vano build/vano [--shot docs/pictures/web-demo.png]
//
// Each case runs a shipped example in the page with keys typed through the
// page, and, at every "<snap>" of its keys, waits until the emulator's
// screen (xterm.js's buffer) equals the native headless dump at the same
// point, row by row. Then: a page written by vano-web plays the demo, a
// hostile link stays text, a script that fills drive C: finds it full, and
// Stop ends a loop that never waits.
// Exits 77 (skipped) with a message when the browser cannot start.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');

const ROOT = path.resolve(__dirname, '..', '..');
const args = process.argv.slice(2);
const opt = (name, def) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : def; };
const webDir = path.resolve(opt('--web', 'build-web'));
const vano = path.resolve(opt('--vano', 'build/vano'));
const shot = opt('--shot', null);
const chromiumPath = opt('--chromium', '/usr/bin/chromium');

// Cases: an example, its keys (VANO_KEYS form), the cells to leave out of
// the comparison (the clock shows each run's own time).
// A case with a script of its own names it, with the files it reads.
const CASES = [
  {example: 'DEMO.SCR', keys: '<snap>6<snap><Esc><snap><Esc>', ignore: {row: 25, from: 73, to: 80}},
  {example: 'SETUP.SCR', keys: '<snap>n'},
  {example: 'SHOW.SCR', keys: '<snap> <snap><PgDn><snap><Esc>', ignore: {row: 1, from: 73, to: 80}},
  {name: 'PICK', script: '/DIR *.TXT F\nYou picked %FILENAME.\n/GETC "Again? " YN K\n',
   files: {'A.TXT': 'a\n', 'B.TXT': 'b\n', 'C.DOC': 'c\n'}, keys: '<snap><Down><Down><Up><Enter><snap>y'},
  {example: 'MENU.SCR',
   keys: '<snap>1<C-Y>Anna<Enter><snap>x1<Enter><snap>x2<C-Y>7<Enter><snap> 3blue<Enter><snap> 3pink<Enter><snap> 4<snap> <Esc><snap>n<Esc>y'},
];

// VANO_KEYS names to the browser's key names.
const KEY_NAMES = {
  ESC: 'Escape', ENTER: 'Enter', TAB: 'Tab', BS: 'Backspace', BACKSPACE: 'Backspace', UP: 'ArrowUp',
  DOWN: 'ArrowDown', LEFT: 'ArrowLeft', RIGHT: 'ArrowRight', HOME: 'Home', END: 'End', PGUP: 'PageUp',
  PGDN: 'PageDown', INS: 'Insert', DEL: 'Delete',
};

// The keys as segments, one per "<snap>": [[presses before snap 1], ...].
function segments(keys) {
  const out = [[]];
  for (let i = 0; i < keys.length;) {
    if (keys[i] === '<') {
      const close = keys.indexOf('>', i);
      const name = keys.slice(i + 1, close).toUpperCase();
      i = close + 1;
      if (name === 'SNAP') out.push([]);
      else if (name.startsWith('C-')) out[out.length - 1].push('Control+' + name.slice(2).toLowerCase());
      else if (/^F\d+$/.test(name)) out[out.length - 1].push(name);
      else if (KEY_NAMES[name]) out[out.length - 1].push(KEY_NAMES[name]);
      else throw new Error(`no browser key for <${name}>`);
    } else {
      out[out.length - 1].push(keys[i] === ' ' ? 'Space' : keys[i]);
      ++i;
    }
  }
  return out;
}

// The snapshots of a native headless run with the same keys.
function nativeSnaps(c, keys) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vano-web-'));
  const program = c.name.toLowerCase();
  fs.writeFileSync(path.join(dir, c.name + '.SCR'), c.script);
  for (const [name, text] of Object.entries(c.files || {})) fs.writeFileSync(path.join(dir, name), text);
  fs.symlinkSync(vano, path.join(dir, program));
  const dump = path.join(dir, 'dump');
  const env = {...process.env, VANO_TERM: 'headless', VANO_KEYS: keys, VANO_SCREEN_DUMP: dump, VANO_DRIVES: `C=${dir}`};
  try { execFileSync(path.join(dir, program), [], {cwd: dir, env, stdio: 'ignore'}); } catch (e) { /* its exit code */ }
  const lines = fs.readFileSync(dump, 'utf8').split('\n');
  const snaps = [];
  for (let i = 0; i < lines.length; ++i)
    if (lines[i].startsWith('=== screen snap')) snaps.push(lines.slice(i + 1, i + 26));
  fs.rmSync(dir, {recursive: true, force: true});
  return snaps;
}

function masked(rows, ignore) {
  if (!ignore) return rows;
  return rows.map((r, i) => (i + 1 === ignore.row ? r.slice(0, ignore.from - 1) + ' '.repeat(ignore.to - ignore.from + 1) + r.slice(ignore.to) : r));
}

function serve(dir) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.json': 'application/json'};
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, path.normalize(rel.endsWith('/') ? rel + 'index.html' : rel));
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function waitFor(page, test, what, ms = 15000) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await page.evaluate(() => window.vano.rows());
    if (test(last)) return last;
    await page.waitForTimeout(50);
  }
  throw new Error(`timed out waiting for ${what}; the screen:\n${last.join('\n')}`);
}

async function main() {
  if (!fs.existsSync(path.join(webDir, 'vano.wasm'))) {
    console.log(`skipped: no web build in ${webDir} ("make web" builds it)`);
    return 77;
  }
  let chromium;
  try {
    ({chromium} = require('playwright-core'));
  } catch (e) {
    console.log('skipped: no playwright-core (cd web && npm ci)');
    return 77;
  }
  const server = await serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vano-chromium-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath, headless: true, viewport: {width: 1400, height: 800},
      args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync'],
    });
  } catch (e) {
    console.log(`skipped: the browser does not start (${chromiumPath}): ${String(e.message).split('\n')[0]}`);
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
    return 77;
  }
  let failures = 0;
  const page = context.pages()[0] || await context.newPage();
  page.on('pageerror', (e) => { console.log(`page error: ${e}`); ++failures; });
  try {
    await page.goto(url);
    await page.evaluate(() => window.vano.ready);
    for (const c of CASES) {
      if (c.example) {
        c.name = c.example.replace(/\.SCR$/, '');
        c.script = fs.readFileSync(path.join(ROOT, 'examples', c.example), 'utf8');
      }
      const snaps = nativeSnaps(c, c.keys);
      const segs = segments(c.keys);
      const files = Object.entries(c.files || {}).map(([name, text]) => ({name, data: new TextEncoder().encode(text)}));
      const started = Date.now();
      await page.evaluate(([n, s, f]) => window.vano.run(n, s, f.map((x) => ({name: x.name, data: new Uint8Array(x.data)}))),
                          [c.name, c.script, files.map((f) => ({name: f.name, data: [...f.data]}))]);
      let ok = true;
      for (let i = 0; i < snaps.length && ok; ++i) {
        for (const key of segs[i]) await page.keyboard.press(key);
        const want = masked(snaps[i], c.ignore);
        try {
          await waitFor(page, (rows) => JSON.stringify(masked(rows, c.ignore)) === JSON.stringify(want), `snapshot ${i + 1}`);
        } catch (e) {
          console.log(`FAIL ${c.name} snapshot ${i + 1}: ${e.message}\nwanted:\n${want.join('\n')}`);
          ok = false;
          ++failures;
        }
        if (ok && i === 0 && c.name === 'DEMO') {
          // Reported, never asserted: docs/PERFORMANCE.md quotes it.
          console.log(`the demo's first screen ${Date.now() - started} ms after Run`);
          if (shot) await page.locator('#screen .xterm').screenshot({path: shot});
        }
      }
      if (ok) console.log(`ok ${c.name}: ${snaps.length} screens as in the headless run`);
      await page.evaluate(() => window.vano.stop(false));
    }

    // Blinking text shows in its colour and in its background's in turn.
    await page.evaluate(() => window.vano.run('BLINK', '\u00bb+YE\u00abBlink\n/GETC "" X K\n'));
    await waitFor(page, (rows) => rows[0].startsWith('Blink'), 'the blinking line');
    const colours = new Set();
    for (let i = 0; i < 40 && colours.size < 2; ++i) {
      colours.add(await page.evaluate(() => window.vano.term.buffer.active.getLine(0).getCell(0).getFgColor()));
      await page.waitForTimeout(50);
    }
    if ([...colours].sort().join() === [0, 0xffff55].join()) {
      console.log('ok blinking text blinks');
    } else {
      console.log(`FAIL blinking text: colours ${[...colours].map((c) => c.toString(16))}`);
      ++failures;
    }
    await page.evaluate(() => window.vano.stop(false));

    // A loop that polls the keyboard ("/INKEY") gets the key typed.
    await page.evaluate(() => window.vano.run('POLL', ':A\n/INKEY q GOT\n/GOTO A\n:GOT\nGot it.\n/GETC "" X K\n'));
    await page.waitForTimeout(300);
    await page.keyboard.press('q');
    try {
      await waitFor(page, (rows) => rows.some((l) => l.startsWith('Got it.')), 'the polled key');
      console.log('ok a polling loop gets its key');
    } catch (e) {
      console.log(`FAIL polling: ${e.message}`);
      ++failures;
    }
    await page.evaluate(() => window.vano.stop(false));

    // A presentation that vano-web wrote plays its script when opened.
    const pres = path.join(webDir, 'presentation-test');
    fs.rmSync(pres, {recursive: true, force: true});
    execFileSync('python3', [path.join(webDir, 'vano-web'), path.join(ROOT, 'examples', 'DEMO.SCR'), '-o', pres], {stdio: 'ignore'});
    await page.goto(url + 'presentation-test/');
    const first = masked(nativeSnaps(CASES[0], '<snap><Esc>')[0], CASES[0].ignore);
    try {
      await waitFor(page, (rows) => JSON.stringify(masked(rows, CASES[0].ignore)) === JSON.stringify(first), 'the presentation');
      console.log('ok vano-web: the presentation plays the demo');
    } catch (e) {
      console.log(`FAIL vano-web: ${e.message}`);
      ++failures;
    }
    await page.goto(url);
    await page.evaluate(() => window.vano.ready);

    // A shared link is someone else's text: its fragment lands in the
    // editor as text, and what its script shows (escape sequences for a
    // title, a link, the clipboard) stays glyphs on the screen.
    const hostile = '<img src=x onerror="window.pwned=1"><script>window.pwned=2</script>\n' +
      'X\x1b]0;pwned\x07\x1b]8;;http://127.0.0.1:9/\x07link\x1b]8;;\x07\x1b]52;c;cHduZWQ=\x07\x9b2J\n/GETC "" X K\n';
    await page.goto(url + 'index.html#' + encodeURIComponent(hostile));  // a new page, not a jump
    await page.evaluate(() => window.vano.ready);
    await page.click('#run');
    const shown = await waitFor(page, (r) => r[1].startsWith('X'), 'the hostile script');
    const seen = await page.evaluate(() => ({
      editor: document.getElementById('editor').value, title: document.title, pwned: window.pwned,
      images: document.querySelectorAll('img').length,
      links: document.querySelectorAll('#screen a, #screen .xterm-underline-5').length,
    }));
    // (BEL rings the bell; a C1 control is no CP437 character.)
    const wantRow = 'X\u2190]0;pwned\u2190]8;;http://127.0.0.1:9/link\u2190]8;;\u2190]52;c;cHduZWQ=?2J';
    if (seen.editor === hostile && seen.title === 'VANO playground' && seen.pwned === undefined && !seen.images &&
        !seen.links && shown[1].startsWith(wantRow)) {
      console.log('ok a hostile link stays text in the editor and glyphs on the screen');
    } else {
      console.log(`FAIL hostile link: ${JSON.stringify(seen)}\n${shown.join('\n')}`);
      ++failures;
    }
    await page.evaluate(() => window.vano.stop(false));

    // A script that writes without end finds drive C: full (abort 53)
    // instead of taking the page's memory.
    await page.evaluate(() => window.vano.run('FILL', '/OPEN 1 BIG.TXT W\n:A\n/WRITE 1 "' + 'x'.repeat(200) + '"\n/GOTO A\n'));
    try {
      await waitFor(page, (r) => r[0].startsWith('*** ABORT: 53'), 'the full disk', 10000);
      console.log('ok a script that fills drive C: ends with a full disk');
    } catch (e) {
      console.log(`FAIL filling drive C: ${e.message}`);
      ++failures;
    }
    await page.evaluate(() => window.vano.stop(false));

    // Stop in a loop that never waits: the page stays responsive, the run ends.
    await page.evaluate(() => window.vano.run('LOOP', ':A\n/SET N=1\n/GOTO A\n'));
    await page.waitForTimeout(500);
    await page.click('#stop');
    const rows = await waitFor(page, (r) => r.some((l) => l.includes('vano: stopped')), 'the stop');
    const stateAfter = await page.evaluate(() => ({running: window.vano.state.running, exit: window.vano.state.exitCode}));
    if (stateAfter.running) {
      console.log(`FAIL stop: still running\n${rows.join('\n')}`);
      ++failures;
    } else {
      console.log('ok Stop ends a loop that never waits');
    }
  } finally {
    await context.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  return failures ? 1 : 0;
}

main().then((code) => { process.exitCode = code; }, (e) => { console.log(e.stack || e); process.exitCode = 1; });
