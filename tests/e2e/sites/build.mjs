// SPDX-License-Identifier: MIT
// Builds one of the test sites with Debian's own generator, offline and the same on every run:
//   node build.mjs mkdocs|sphinx|hugo OUTPUT_FOLDER
// The source is copied to a scratch folder beside its generated pictures, PDF, font and video, built
// into OUTPUT_FOLDER (made anew), and the scratch folder removed.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { writeAssets } from './assets.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));

// A fixed build time for what each generator dates (MkDocs' sitemap, Sphinx's footer).
const SOURCE_DATE_EPOCH = '1767225600';

// Where each site keeps its generated files (relative to the source), and how it is built.
export const GENERATORS = {
  mkdocs: {
    assets: {
      png: 'docs/img/tide.png', svg: 'docs/img/ledge.svg', pdf: 'docs/files/checklist.pdf',
      font: 'docs/fonts/notes.ttf', webm: 'docs/video/card.webm',
    },
    command: (source, output) => ['mkdocs', ['build', '--quiet', '--strict',
      '--config-file', path.join(source, 'mkdocs.yml'), '--site-dir', output]],
  },
  sphinx: {
    assets: {
      png: 'images/flame.png', svg: 'images/lamp.svg', pdf: 'files/watch.pdf',
      font: '_static/fonts/lantern.ttf', webm: '_static/video/card.webm',
    },
    // The doctrees stay in the scratch folder unless asked for where sphinx-build keeps them by
    // default, in the output; warnings are errors.
    command: (source, output, { doctrees = false }) => ['sphinx-build', ['-q', '-W', '-b', 'html', '-d',
      path.join(doctrees ? output : source, '.doctrees'), source, output]],
  },
  hugo: {
    assets: {
      png: 'static/img/sail.png', svg: 'static/img/frame.svg', pdf: 'static/files/flying.pdf',
      font: 'static/fonts/almanac.ttf', webm: 'static/video/card.webm',
    },
    command: (source, output) => ['hugo', ['--quiet', '--source', source, '--destination', output,
      '--cacheDir', path.join(source, '.cache'), '--noBuildLock']],
  },
};

export const SITE_NAMES = Object.keys(GENERATORS);

// Builds site `name` into `output`; throws with the generator's words when it fails. `doctrees`:
// Sphinx's pickled documents go into the output too.
export function buildSite(name, output, { doctrees = false } = {}) {
  const generator = GENERATORS[name];
  if (!generator) throw new Error(`no test site named ${name} (${SITE_NAMES.join(', ')})`);
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), `zor-${name}-`));
  try {
    const source = path.join(scratch, 'source');
    fs.cpSync(path.join(HERE, name), source, { recursive: true });
    writeAssets(source, generator.assets);
    fs.rmSync(output, { recursive: true, force: true });
    const [program, args] = generator.command(source, path.resolve(output), { doctrees });
    const result = spawnSync(program, args, {
      cwd: source,
      encoding: 'utf8',
      env: { ...process.env, SOURCE_DATE_EPOCH, HOME: scratch, LC_ALL: 'C.UTF-8', TZ: 'UTC' },
    });
    if (result.status !== 0 || result.stderr.trim() !== '') {
      throw new Error(`${program} failed (${result.error?.message || `status ${result.status}`}): ${result.stderr}`);
    }
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [name, output] = process.argv.slice(2);
  if (!name || !output) {
    console.error(`usage: node build.mjs ${SITE_NAMES.join('|')} OUTPUT_FOLDER`);
    process.exit(2);
  }
  buildSite(name, output);
}
