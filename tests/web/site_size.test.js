// The whole site, as a web server would send it with gzip, fits its budget.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { siteDir } from './support.js';

const budget_bytes = 350 * 1024;

function files(folder) {
  return readdirSync(folder).flatMap((name) => {
    const file = path.join(folder, name);
    return statSync(file).isDirectory() ? files(file) : [file];
  });
}

test('the site is at most 350 KB with gzip', () => {
  const sizes = files(siteDir).map((file) => [path.relative(siteDir, file), gzipSync(readFileSync(file), { level: 9 }).length]);
  const total = sizes.reduce((sum, [, size]) => sum + size, 0);
  assert.ok(sizes.some(([name]) => name === 'vornlisk.wasm'), 'the site has its WebAssembly file');
  assert.ok(total <= budget_bytes, `${total} bytes with gzip: ${JSON.stringify(sizes)}`);
});
