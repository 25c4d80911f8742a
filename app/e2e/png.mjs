// Decoding of the PNG screenshots that browsers return, for the page's drivers.

import { inflateSync } from 'node:zlib';

// The pixels of a non-interlaced PNG of 8-bit RGB or RGBA samples, as "RRGGBB" strings row by
// row: { width, height, pixels }.
export function decodePng(png) {
  let at = 8;
  let width = 0;
  let height = 0;
  let type = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const name = png.toString('latin1', at + 4, at + 8);
    if (name === 'IHDR') {
      width = png.readUInt32BE(at + 8);
      height = png.readUInt32BE(at + 12);
      if (png[at + 16] !== 8 || png[at + 20] !== 0)
        throw new Error('not a non-interlaced PNG of 8-bit samples');
      type = png[at + 17];
    } else if (name === 'IDAT') {
      data.push(png.subarray(at + 8, at + 8 + length));
    }
    at += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[type];
  if (!channels)
    throw new Error(`PNG colour type ${type}`);
  const filtered = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = filtered[y * (stride + 1)];
    const line = filtered.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let predicted;
      if (filter === 0) {
        predicted = 0;
      } else if (filter === 1) {
        predicted = a;
      } else if (filter === 2) {
        predicted = b;
      } else if (filter === 3) {
        predicted = (a + b) >> 1;
      } else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else {
        throw new Error(`PNG filter ${filter}`);
      }
      row[i] = (line[i] + predicted) & 0xff;
    }
  }
  const pixels = [];
  for (let i = 0; i < rows.length; i += channels)
    pixels.push(rows.subarray(i, i + 3).toString('hex').toUpperCase());
  return { width, height, pixels };
}
