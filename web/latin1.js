// Bytes as text, each byte the character of its code: the program's bytes
// are Latin-1 text (a TextDecoder's "latin1" is windows-1252, which
// differs). In steps, as a call takes only so many arguments.
'use strict';

function latin1(bytes, from = 0, to = bytes.length) {
  let s = '';
  for (let i = from; i < to; i += 8192) {
    s += String.fromCharCode.apply(null, bytes.subarray(i, Math.min(to, i + 8192)));
  }
  return s;
}

if (typeof module === 'object') module.exports = { latin1 };
