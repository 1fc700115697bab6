// Times the npm `zipcodes` package's radius search (radius(zip, miles), a
// scan of every ZIP code) and its closest-code search (lookupByCoords, a
// scan too) on the requests of the C++ benchmark, and prints per-question
// times as JSON.
//
//   node zipcodes_bench.js PACKAGE_DIR REQUESTS_JSON REPETITIONS
//
// REQUESTS_JSON: {"radii": [5, 25, 100], "zips": ["90210", ...],
//                 "points": [[lat, lon], ...]}
// Output: {"radius-5": {"cpu": [ns per question, one per repetition],
//          "wall": [...], "found": average ZIP codes found}, ...,
//          "nearest-1": {...}, "unknownZips": n}
// Processor time is process.cpuUsage (user + system) over each repetition.
'use strict';
const fs = require('fs');
const path = require('path');

const [packageDir, requestsPath, repetitionsText] = process.argv.slice(2);
const zipcodes = require(path.resolve(packageDir));
const requests = JSON.parse(fs.readFileSync(requestsPath, 'utf8'));
const repetitions = Number(repetitionsText) || 5;

const zips = requests.zips.filter((zip) => zipcodes.lookup(zip));
const result = {unknownZips: requests.zips.length - zips.length};

function time(name, questions, ask) {
  let found = 0;
  for (const question of questions) found += ask(question);  // untimed: warms the JIT
  const cpu = [];
  const wall = [];
  for (let r = 0; r < repetitions; r++) {
    const cpuStart = process.cpuUsage();
    const wallStart = process.hrtime.bigint();
    for (const question of questions) ask(question);
    const wallNs = Number(process.hrtime.bigint() - wallStart);
    const cpuUsed = process.cpuUsage(cpuStart);
    cpu.push(((cpuUsed.user + cpuUsed.system) * 1000) / questions.length);
    wall.push(wallNs / questions.length);
  }
  result[name] = {cpu, wall, found: found / questions.length};
}

for (const miles of requests.radii) {
  time('radius-' + miles, zips, (zip) => zipcodes.radius(zip, miles).length);
}
time('nearest-1', requests.points, ([lat, lon]) => (zipcodes.lookupByCoords(lat, lon) ? 1 : 0));
process.stdout.write(JSON.stringify(result) + '\n');
