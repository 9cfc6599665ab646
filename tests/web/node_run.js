// Runs the web build's module under Node with the headless screen, the way
// the native program runs: node node_run.js MODULE.js PROGRAM DIR [ARG...]
// The files of DIR become drive C: (and its current directory), PROGRAM
// (e.g. DEMO) names the script; VANO_* variables pass through. The dump
// file (VANO_SCREEN_DUMP, a host path) is written back to the host.
'use strict';
const fs = require('fs');
const path = require('path');

// The generated loader fetches the module when fetch exists.
delete globalThis.fetch;

const [modulePath, program, dir, ...args] = process.argv.slice(2);
const factory = require(path.resolve(modulePath));
const hostDump = process.env.VANO_SCREEN_DUMP;

function copyIn(FS, from, to) {
  for (const name of fs.readdirSync(from)) {
    const src = path.join(from, name);
    const dst = to + '/' + name;
    if (fs.statSync(src).isDirectory()) {
      FS.mkdir(dst);
      copyIn(FS, src, dst);
    } else {
      FS.writeFile(dst, fs.readFileSync(src));
    }
  }
}

let exitCode = 0;
const config = {
  thisProgram: '/c/' + program,
  print: (s) => process.stdout.write(s + '\n'),
  printErr: (s) => process.stderr.write(s + '\n'),
  // Under Node the module's exit ends the process right after this.
  onExit: (code) => {
    exitCode = code;
    if (hostDump) {
      try { fs.writeFileSync(hostDump, config.FS.readFile('/vano-dump')); } catch (e) { /* no dump */ }
    }
  },
  preRun: [() => {
    const Module = config;
    const FS = Module.FS;
    FS.mkdir('/c');
    copyIn(FS, dir, '/c');
    FS.chdir('/c');
    for (const [k, v] of Object.entries(process.env))
      if (k.startsWith('VANO_') || k === 'TZ') Module.ENV[k] = v;
    Module.ENV.VANO_DRIVES = 'C=/c';
    if (hostDump) Module.ENV.VANO_SCREEN_DUMP = '/vano-dump';
  }],
};
factory(config).then((Module) => {
  try {
    Module.callMain(args);
  } catch (e) {
    if (!(e && e.name === 'ExitStatus')) throw e;
  }
  process.exitCode = exitCode;
}).catch((e) => {
  process.stderr.write(`node_run: ${e && e.stack || e}\n`);
  process.exitCode = 125;
});
