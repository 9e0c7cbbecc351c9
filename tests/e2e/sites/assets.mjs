// SPDX-License-Identifier: MIT
// The binary files every test site carries, made at build time so that the repository holds only
// text: a PNG drawn here, an SVG, a one-page PDF, a font taken from Debian's fonts-dejavu-core,
// and a two-second WebM made by Debian's ffmpeg. The same bytes on every run.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

export const FONT_PATH = '/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf';

const CRC_TABLE = Array.from({ length: 256 }, (unused, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// A 24×24 RGB gradient with a dark diagonal, so that a broken decode would not pass for it.
export function png(size = 24) {
  const rows = [];
  for (let y = 0; y < size; y += 1) {
    const row = [0];  // filter: none
    for (let x = 0; x < size; x += 1) {
      const line = Math.abs(x - y) < 2;
      row.push(line ? 20 : 40 + x * 8, line ? 20 : 90 + y * 6, line ? 60 : 200);
    }
    rows.push(Buffer.from(row));
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8 bits a sample, RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', zlib.deflateSync(Buffer.concat(rows), { level: 9 })),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

export function svg() {
  return '<svg xmlns="http://www.w3.org/2000/svg" width="120" height="60" viewBox="0 0 120 60">\n'
    + '  <rect x="2" y="2" width="116" height="56" rx="8" fill="#e8f1fa" stroke="#2a5d8f" stroke-width="3"/>\n'
    + '  <circle cx="30" cy="30" r="14" fill="#2a5d8f"/>\n'
    + '  <path d="M52 40 L72 18 L92 40 Z" fill="#d9822b"/>\n'
    + '</svg>\n';
}

// One A6 page with a line of text, its cross-reference table counted out here.
export function pdf(text = 'A page for the test sites.') {
  const stream = `BT /F1 14 Tf 24 360 Td (${text}) Tj ET`;
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 298 420] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  let body = '%PDF-1.4\n';
  const offsets = objects.map((object, index) => {
    const offset = body.length;
    body += `${index + 1} 0 obj\n${object}\nendobj\n`;
    return offset;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  body += offsets.map((offset) => `${String(offset).padStart(10, '0')} 00000 n \n`).join('');
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(body, 'latin1');
}

// Two seconds of ffmpeg's test pattern, small and VP8, with a key frame every half second so that
// a seek lands on one; bit-exact so that two builds give the same file.
export function webm(target) {
  const result = spawnSync('ffmpeg', ['-nostdin', '-loglevel', 'error', '-y',
    '-f', 'lavfi', '-i', 'testsrc=size=96x64:rate=10:duration=2',
    '-c:v', 'libvpx', '-b:v', '60k', '-g', '5', '-pix_fmt', 'yuv420p',
    '-fflags', '+bitexact', '-flags', '+bitexact', '-threads', '1', target], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`ffmpeg failed: ${result.error?.message || result.stderr}`);
}

// Writes the files into `folder` under the names given: { png, svg, pdf, webm, font }.
export function writeAssets(folder, names) {
  const place = (name) => {
    const target = path.join(folder, name);
    fs.mkdirSync(path.dirname(target), { recursive: true });
    return target;
  };
  fs.writeFileSync(place(names.png), png());
  fs.writeFileSync(place(names.svg), svg());
  fs.writeFileSync(place(names.pdf), pdf());
  fs.copyFileSync(FONT_PATH, place(names.font));
  webm(place(names.webm));
}
