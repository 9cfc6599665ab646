// Reads the sample scripts with the TextMate grammar of editors/vscode,
// through vscode-textmate and vscode-oniguruma, and compares the scope of
// each token of expected.txt. A code page 437 script is read both as code
// page 437 (» « are bytes 175 and 174) and as Latin-1 (they show as ¯ ®).
// usage: node test_textmate.js EDITORS_DIR TESTS_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const vsctm = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const [editors, tests] = process.argv.slice(2);

function cp437(bytes) {
  // Only the ASCII part and the two mark-up bytes occur in the samples.
  return Array.from(bytes, b => (b === 175 ? '»' : b === 174 ? '«' : String.fromCharCode(b))).join('');
}
const latin1 = bytes => Buffer.from(bytes).toString('latin1');
const asLatin1 = s => s.replace(/»/g, '¯').replace(/«/g, '®');

async function main() {
  const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')), 'onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer);
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: p => new oniguruma.OnigScanner(p),
      createOnigString: s => new oniguruma.OnigString(s),
    }),
    loadGrammar: async () => {
      const file = path.join(editors, 'vscode', 'syntaxes', 'vano.tmLanguage.json');
      return vsctm.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
    },
  });
  const grammar = await registry.loadGrammar('source.vano');
  const expected = fs.readFileSync(path.join(tests, 'expected.txt'), 'utf8').split('\n')
    .filter(l => l && !l.startsWith('#')).map(l => l.split('\t'));
  const readings = [
    ['UTF8.SCR as UTF-8', fs.readFileSync(path.join(tests, 'samples', 'UTF8.SCR'), 'utf8'), s => s],
    ['CP437.SCR as code page 437', cp437(fs.readFileSync(path.join(tests, 'samples', 'CP437.SCR'))), s => s],
    ['CP437.SCR as Latin-1', latin1(fs.readFileSync(path.join(tests, 'samples', 'CP437.SCR'))), asLatin1],
  ];
  const failures = [];
  for (const [name, text, form] of readings) {
    const lines = text.split(/\r?\n/);
    const tokensOf = [];
    let state = vsctm.INITIAL;
    for (const line of lines) {
      const r = grammar.tokenizeLine(line, state);
      tokensOf.push(r.tokens);
      state = r.ruleStack;
    }
    for (const [number, token, scope] of expected) {
      const line = lines[Number(number) - 1];
      const at = line.indexOf(form(token));
      if (at < 0) {
        failures.push(`${name}: line ${number} has no ${token}`);
        continue;
      }
      const t = tokensOf[Number(number) - 1].find(t => t.startIndex <= at && at < t.endIndex);
      const scopes = t.scopes;
      if (scopes[scopes.length - 1] !== scope)
        failures.push(`${name}: line ${number} ${token}: ${scopes.join(' ')}, not ${scope}`);
    }
  }
  if (failures.length) {
    console.log(failures.join('\n'));
    process.exit(1);
  }
  console.log('ok');
}
main().catch(e => { console.log(e.stack); process.exit(1); });
