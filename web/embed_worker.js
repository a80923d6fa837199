// Joins the worker's scripts into one and writes it as a string in a classic
// script: usage node embed_worker.js OUT PART...
'use strict';
const fs = require('fs');

const [out, ...parts] = process.argv.slice(2);
const source = parts.map((p) => fs.readFileSync(p, 'utf8')).join('\n');
fs.writeFileSync(out, `var gaussWorkerSource = ${JSON.stringify(source)};\n`);
