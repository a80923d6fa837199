// Bytes as text, as the page and the worker read the program's output.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { test } from 'node:test';

const require = createRequire(import.meta.url);
const { latin1 } = require('../latin1.js');

test('each byte is the character of its code, in steps and in part', () => {
  // Every byte value, over more than one step; 0x80 is not windows-1252's euro sign.
  const bytes = Uint8Array.from({ length: 20000 }, (_, i) => i % 256);
  const text = latin1(bytes);
  assert.equal(text.length, bytes.length);
  for (let i = 0; i < bytes.length; ++i) assert.equal(text.charCodeAt(i), bytes[i], `byte ${i}`);
  assert.equal(latin1(bytes, 8190, 8195), text.slice(8190, 8195));
  assert.equal(latin1(bytes, 128, 129), '\u0080');
  assert.equal(latin1(new Uint8Array(0)), '');
});
