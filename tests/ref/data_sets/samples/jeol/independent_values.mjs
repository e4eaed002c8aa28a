// Prints, for each JEOL Delta file named on the command line, one line per dimension
// as the independent reader jeolconverter (npm, cheminfo) finds it: file, axis,
// nucleus (X_DOMAIN), X_FREQ and its unit, X_OFFSET and its unit, X_SWEEP (Hz),
// data points, data offset start and stop, data axis start and stop, the axis unit,
// temp_get and its unit, solvent. Numbers are JavaScript's shortest round-trip texts.
//
// The sample files here hold only the first bytes of the originals, which
// jeolconverter cannot read (it reads the data too), so it is run on the originals:
//   cd /tmp && mkdir jeolpkg && cd jeolpkg && npm pack jeol-data-test@0.5.2 && tar xzf jeol-data-test-0.5.2.tgz
//   mkdir /tmp/jeolconv && cd /tmp/jeolconv && npm init -y && npm install jeolconverter@1.0.4
//   cp .../independent_values.mjs . && node independent_values.mjs /tmp/jeolpkg/package/data/*.jdf
import { parseJEOL } from 'jeolconverter';
import { readFileSync } from 'fs';
import { basename } from 'path';

for (const path of process.argv.slice(2)) {
  const bytes = readFileSync(path);
  const r = parseJEOL(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
  const i = r.info, h = r.headers;
  for (let d = 0; d < i.dimension; d++) {
    console.log([basename(path), 'xyzabcde'[d], i.nucleus[d], i.originFrequency[d].magnitude, i.originFrequency[d].unit,
      i.frequencyOffset[d].magnitude, i.frequencyOffset[d].unit, i.spectralWidth[d].magnitude, h.dataPoints[d],
      h.dataOffsetStart[d], h.dataOffsetStop[d], h.dataAxisStart[d], h.dataAxisStop[d], JSON.stringify(h.dataUnits[d]),
      i.temperature?.magnitude, i.temperature?.unit, i.solvent].join('\t'));
  }
}
