// SPDX-License-Identifier: MIT
// The unlocking's own logic, in Node: the header check (over the table the program's parser is
// tested with too), Base64, the session id, the share link's key. What a browser does with them
// (unlocking, keeping keys) is tested in the browser (tests/e2e).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fakeElement, loadScript, pageFolder, readPageFile } from './load-script.mjs';

const NAMES = ['COUNTED', 'isSoundHeader', 'base64Bytes', 'joinedBase64Bytes', 'sessionInCookie', 'newSessionId',
  'linkKeyBase64', 'reloads'];

// The script as a browser without WebCrypto loads it: it shows that it cannot decrypt here and stops.
function load(globals = {}) {
  const elements = { 'zor-insecure': fakeElement(), 'zor-open': fakeElement({ textContent: 'Open' }) };
  const document = { getElementById: (id) => (elements[id] ??= fakeElement()) };
  const script = loadScript('unlock.js', NAMES, { document, ...globals });
  return { script, elements };
}

// The program's texts, read from its own header, so that the script and the program cannot drift apart.
function programText(name) {
  const sources = path.join(pageFolder, '..', 'src');
  const found = fs.readdirSync(sources, { recursive: true }).find((f) => path.basename(f) === 'strong_page_text.h');
  assert.ok(found, 'the engine has strong_page_text.h');
  const header = fs.readFileSync(path.join(sources, found), 'utf8');
  const match = new RegExp(`std::string_view ${name} = "((?:[^"\\\\]|\\\\.)*)";`).exec(header);
  assert.ok(match, `strong_page_text.h defines ${name}`);
  return JSON.parse(`"${match[1]}"`);
}

const headerCases = JSON.parse(readPageFile('tests/header-cases.json')).cases;

describe('the header check', () => {
  const { script } = load();

  // The counts of a page that carries the sealed text as the header's version does (else as version 4).
  function countsFor(fields) {
    const literal = fields[1] === '1' || fields[1] === '2';
    return [1, literal ? 1 : 0, literal ? 0 : 1];
  }

  for (const { header, sound, why } of headerCases) {
    test(`${sound ? 'takes' : 'refuses'} ${why}: "${header}"`, () => {
      const fields = header.split(':');
      assert.equal(script.isSoundHeader(fields, countsFor(fields)), sound);
    });
  }

  test('refuses a second header or sealed text, and a sealed text carried as another version carries it', () => {
    const sound = { 1: 'zor-strong:1:600000:tQRW8y2WNabHnNuLlQSxJg==:X4zHWXlFIL0w6Oua',
      4: 'zor-strong:4:600000:tQRW8y2WNabHnNuLlQSxJg==:X4zHWXlFIL0w6Oua:session:67' };
    const cases = [
      [1, [1, 1, 0], true], [1, [2, 1, 0], false], [1, [1, 2, 0], false], [1, [1, 0, 1], false], [1, [1, 1, 1], false],
      [4, [1, 0, 1], true], [4, [2, 0, 1], false], [4, [1, 0, 2], false], [4, [1, 1, 0], false], [4, [1, 1, 1], false],
      [4, [0, 0, 1], false], [4, [1, 0, 0], false],
    ];
    for (const [version, counts, verdict] of cases) {
      assert.equal(script.isSoundHeader(sound[version].split(':'), counts), verdict, `${version} ${counts}`);
    }
  });

  test('counts the texts the program reads the page by, never spelling one out', () => {
    assert.deepEqual([...script.COUNTED],
      [programText('HeaderLineStart'), programText('SealedVariable'), programText('SealedBlockId')]);
    for (const file of fs.readdirSync(pageFolder).filter((f) => /\.(js|css|html)$/.test(f))) {
      for (const text of script.COUNTED) assert.equal(readPageFile(file).includes(text), false, `${text} in ${file}`);
    }
  });

  test('reads the remember field as the program writes it', () => {
    const source = readPageFile('unlock.js');
    for (const text of [programText('HeaderMagic'), programText('RememberOff'), programText('RememberSession')]) {
      assert.ok(source.includes(`'${text}'`) || source.includes(`(${text}|`) || source.includes(`|${text}|`), text);
    }
  });
});

describe('Base64', () => {
  const bytes = Uint8Array.from({ length: 256 }, (_, i) => (i * 7) % 256);
  const text = Buffer.from(bytes).toString('base64');

  test('is decoded with atob where the browser has no Uint8Array.fromBase64', () => {
    const { script } = load();
    assert.deepEqual([...script.base64Bytes(text)], [...bytes]);
    assert.deepEqual([...script.base64Bytes('')], []);
    assert.throws(() => script.base64Bytes('not base64!'));
  });

  test('is decoded by the browser itself where it can, pieces straight into one array', () => {
    class FastArray extends Uint8Array {
      static fromBase64(s) {
        return FastArray.from(Buffer.from(s, 'base64'));
      }
      setFromBase64(s) {
        const decoded = Buffer.from(s, 'base64');
        this.set(decoded);
        return { read: s.length, written: decoded.length };
      }
    }
    const pieces = [text.slice(0, 96), text.slice(96, 200), text.slice(200)];
    for (const Array of [Uint8Array, FastArray]) {
      const { script } = load({ Uint8Array: Array });
      const joined = script.joinedBase64Bytes(pieces);
      assert.deepEqual([...joined], [...bytes], Array.name);
      assert.deepEqual([...script.joinedBase64Bytes([text])], [...bytes], Array.name);
    }
    const { script } = load({ Uint8Array: FastArray });
    assert.ok(script.base64Bytes(text) instanceof FastArray, 'Uint8Array.fromBase64 is used');
  });
});

describe('the session id', () => {
  const { script } = load();
  const id = '0123456789abcdef0123456789abcdef';

  test('is read from its cookie alone, as the page writes it', () => {
    const cases = [
      [`zor-session=${id}`, id],
      [`a=1; zor-session=${id}`, id],
      [`a=1;zor-session=${id}; b=2`, id],
      [`zor-session=${id};`, id],
      ['', ''],
      [`xzor-session=${id}`, ''],
      [`zor-session=${id.toUpperCase()}`, ''],
      [`zor-session=${id.slice(1)}`, ''],
      [`zor-session=${id}0`, ''],
      [`zor-session= ${id}`, ''],
      [`zor-session=${id.slice(0, 31)}g`, ''],
    ];
    for (const [cookie, expected] of cases) assert.equal(script.sessionInCookie(cookie), expected, cookie);
  });

  test('is made of 16 random bytes in lowercase hexadecimal, each byte two digits', () => {
    const random = (bytes) => {
      bytes.set([0, 1, 15, 16, 255, 160, 9, 10, 11, 12, 13, 14, 170, 187, 204, 221]);
      return bytes;
    };
    const made = script.newSessionId({ getRandomValues: random });
    assert.equal(made, '00010f10ffa0090a0b0c0d0eaabbccdd');
    assert.equal(script.sessionInCookie(`zor-session=${made}`), made);
  });
});

describe('the share link', () => {
  const { script } = load();

  test("takes a key of 32 bytes in base64url, and nothing else", () => {
    const key = Uint8Array.from({ length: 32 }, (_, i) => 250 - i * 3);
    const link = Buffer.from(key).toString('base64url');
    assert.equal(link.length, 43);
    assert.equal(script.linkKeyBase64(link), Buffer.from(key).toString('base64'));
    assert.deepEqual([...script.base64Bytes(script.linkKeyBase64(link))], [...key]);
    for (const wrong of [link.slice(1), `${link}A`, `${link}=`, `${link.slice(1)}+`, `${link.slice(1)}/`, '',
      `${link.slice(0, 20)} ${link.slice(21)}`]) {
      assert.equal(script.linkKeyBase64(wrong), null, wrong);
    }
  });

  test('and the forgetting, followed within the page, load it again', () => {
    for (const [hash, reloads] of [['#zor-forget', true], ['#zor-key=abc', true], ['#zor-key=', true],
      ['#zor-forget-not', false], ['#x#zor-key=', false], ['', false], ['#top', false]]) {
      assert.equal(script.reloads(hash), reloads, hash);
    }
  });
});

describe('a browser that cannot decrypt here', () => {
  test('is told so, and the prompt stays hidden', () => {
    const { elements } = load();
    assert.equal(elements['zor-insecure'].hidden, false);
    assert.equal(elements['zor-unlock'].hidden, true);
  });
});
