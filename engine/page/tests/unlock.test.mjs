// SPDX-License-Identifier: MIT
// The unlocking in Node: the header check (over the table the program's parser is tested with
// too), the key slots opened with Node's WebCrypto (pages made here and the program's own
// vectors), links, the kept key and the framing decision, each on its own and in the whole course
// of a page (fake-browser.mjs). What a real browser does with them is tested in tests/e2e.
import assert from 'node:assert/strict';
import { webcrypto } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { cookieJar, openPage, settled } from './fake-browser.mjs';
import { fakeElement, loadScript, pageFolder, readPageFile } from './load-script.mjs';
import { linkSlotKey as linkBits, makePage, passwordSlotKey as passwordBits, random, seal } from './site.mjs';

const NAMES = ['COUNTED', 'isSoundHeader', 'slotsOf', 'base64Bytes', 'joinedBase64Bytes', 'base64Url',
  'linkSecretBytes', 'linkExpired', 'reloads', 'framedElsewhere', 'keptCookieName', 'keptSecretIn', 'keptVerdict',
  'passwordSlotKey', 'linkSlotKey', 'openSiteKey', 'sealKept', 'openKept'];
const { subtle } = webcrypto;
const b64 = (bytes) => Buffer.from(bytes).toString('base64');

// The script as a browser without WebCrypto loads it: it shows that it cannot decrypt here and stops.
function load(globals = {}) {
  const elements = { 'zor-insecure': fakeElement(), 'zor-open': fakeElement({ textContent: 'Open' }) };
  const document = { documentElement: fakeElement(), head: fakeElement(), getElementById: (id) => (elements[id] ??= fakeElement()) };
  const location = { hash: '', href: 'http://127.0.0.1/page.html', origin: 'http://127.0.0.1' };
  const script = loadScript('unlock.js', NAMES, { document, location, btoa, ...globals });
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

const { script } = load();
// The table's headers as they stand in a page: a case with slotTimes repeats its last field.
const headerCases = JSON.parse(readPageFile('tests/header-cases.json')).cases.map(({ header, slotTimes, ...rest }) => {
  const last = header.lastIndexOf(':') + 1;
  const slots = slotTimes ? Array(slotTimes).fill(header.slice(last)).join(',') : header.slice(last);
  return { header: header.slice(0, last) + slots, ...rest };
});
const POINT = b64(Uint8Array.from({ length: 65 }, (_, i) => (i === 0 ? 4 : i * 3)));
const SEALED = b64(Uint8Array.from({ length: 60 }, (_, i) => 255 - i));
const SLOT = `p.0.${POINT}.${SEALED}.${POINT}.${SEALED}`;
const LINK = `l.1767225600.${POINT}.${SEALED}.${POINT}.${SEALED}`;
const SOUND = `zor-strong:5:600000:tQRW8y2WNabHnNuLlQSxJg==:X4zHWXlFIL0w6Oua:session:67:AAECAwQFBgcICQoLDA0ODw==:${SLOT}`;
const COUNTS = [0, 0, 1, 1];

describe('the header check', () => {
  for (const { header, sound, why } of headerCases) {
    const v5 = header.startsWith('zor-strong:5:');
    test(`${sound && v5 ? 'takes' : 'refuses'} ${why}${v5 || !sound ? '' : ' (an earlier version)'}: "${header.slice(0, 80)}"`, () => {
      assert.equal(script.isSoundHeader(header.split(':'), COUNTS), sound && v5);
    });
  }

  test('takes the fields as the program writes them, and nothing else', () => {
    const fields = SOUND.split(':');
    const variant = (i, value) => fields.map((f, j) => (j === i ? value : f));
    const cases = [
      [fields, true],
      [variant(2, '1'), true], [variant(2, '10000000'), true], [variant(2, '10000001'), false], [variant(2, '0600000'), false],
      [variant(5, 'off'), true], [variant(5, '1'), true], [variant(5, '365'), true], [variant(5, '366'), false],
      [variant(5, '0'), false], [variant(5, 'Session'), false],
      // The length has no cap below 2^32 in this version.
      [variant(6, '0'), true], [variant(6, '655361'), true], [variant(6, '4294967295'), true],
      [variant(6, '4294967296'), false], [variant(6, '067'), false], [variant(6, '12345678901'), false],
      [variant(7, 'AAECAwQFBgcICQoLDA0ODx==') , false], [variant(7, 'AAECAwQFBgcICQoLDA0ODw='), false], [variant(7, ''), false],
      [variant(1, '4'), false], [variant(1, '6'), false], [variant(0, 'zor-Strong'), false],
      [[...fields, ''], false], [fields.slice(0, 8), false],
    ];
    for (const [f, verdict] of cases) assert.equal(script.isSoundHeader(f, COUNTS), verdict, f.join(':').slice(0, 120));
  });

  test('takes one to a thousand slots of either kind, each as the program writes it', () => {
    const many = (n, slot = SLOT) => Array.from({ length: n }, () => slot).join(',');
    const cases = [
      [SLOT, 1], [LINK, 1], [`${SLOT},${LINK}`, 2], [many(1000), 1000], [`l.0.${POINT}.${SEALED}.${POINT}.${SEALED}`, 1],
      [`l.999999999999.${POINT}.${SEALED}.${POINT}.${SEALED}`, 1],
      [many(1001), null], ['', null], [`${SLOT},`, null], [`,${SLOT}`, null],
      // A password slot never expires; an expiry has no leading zero and at most twelve digits.
      [`p.1.${POINT}.${SEALED}.${POINT}.${SEALED}`, null], [`l.01.${POINT}.${SEALED}.${POINT}.${SEALED}`, null],
      [`l.1000000000000.${POINT}.${SEALED}.${POINT}.${SEALED}`, null], [`x.0.${POINT}.${SEALED}.${POINT}.${SEALED}`, null],
      [`p.0.${POINT}.${SEALED}.${POINT}`, null], [`${SLOT}.${SEALED}`, null],
      [`p.0.${POINT.slice(1)}.${SEALED}.${POINT}.${SEALED}`, null], [`p.0.${POINT}.${SEALED}=.${POINT}.${SEALED}`, null],
      // Padding bits that 65 bytes leave unused.
      [`p.0.${POINT.slice(0, 86)}B=.${SEALED}.${POINT}.${SEALED}`, null],
      [`p.0.${POINT}.${SEALED}.${POINT}.${SEALED.slice(0, 79)}-`, null],
    ];
    for (const [text, count] of cases) {
      const slots = script.slotsOf(text);
      assert.equal(slots && slots.length, count, text.slice(0, 60));
      const fields = SOUND.split(':');
      fields[8] = text;
      assert.equal(script.isSoundHeader(fields, COUNTS), count !== null);
    }
    assert.deepEqual({ ...script.slotsOf(LINK)[0] },
      { kind: 'l', expires: 1767225600, publicKey: POINT, privateKey: SEALED, ephemeral: POINT, wrapped: SEALED });
  });

  test('refuses a second header or sealed text, and either carried as an earlier version carries it', () => {
    const cases = [[[0, 0, 1, 1], true], [[0, 0, 2, 1], false], [[0, 0, 1, 2], false], [[0, 0, 0, 1], false],
      [[0, 0, 1, 0], false], [[1, 0, 1, 1], false], [[0, 1, 1, 1], false], [[1, 1, 0, 0], false]];
    for (const [counts, verdict] of cases) assert.equal(script.isSoundHeader(SOUND.split(':'), counts), verdict, `${counts}`);
  });

  test('counts the texts the program reads the page by, never spelling one out', () => {
    assert.deepEqual([...script.COUNTED], [programText('HeaderLineStart'), programText('SealedVariable'),
      'id="zor-header"', programText('SealedBlockId')]);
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
      const loaded = load({ Uint8Array: Array }).script;
      assert.deepEqual([...loaded.joinedBase64Bytes(pieces)], [...bytes], Array.name);
      assert.deepEqual([...loaded.joinedBase64Bytes([text])], [...bytes], Array.name);
    }
    assert.ok(load({ Uint8Array: FastArray }).script.base64Bytes(text) instanceof FastArray, 'fromBase64 is used');
  });

  // The sealed text of a strong page of ten megabytes, in the program's pieces of 64 K characters.
  test('of a large page is decoded whole, with atob and by the browser itself', () => {
    const large = Buffer.from(Uint8Array.from({ length: 10 * 1000 * 1000 + 16 }, (_, i) => (i * 131 + (i >> 9)) % 256));
    const whole = large.toString('base64');
    const pieces = [];
    for (let at = 0; at < whole.length; at += 65536) pieces.push(whole.slice(at, at + 65536));
    class FastArray extends Uint8Array {
      setFromBase64(s) {
        const decoded = Buffer.from(s, 'base64');
        this.set(decoded);
        return { read: s.length, written: decoded.length };
      }
    }
    for (const Array of [Uint8Array, FastArray]) {
      const decoded = load({ Uint8Array: Array }).script.joinedBase64Bytes(pieces);
      assert.equal(decoded.length, large.length, Array.name);
      assert.ok(large.equals(decoded), Array.name);
    }
  });

  test('in its url form, unpadded, for keys and secrets', () => {
    for (const n of [0, 1, 2, 3, 16, 32, 33]) {
      const some = Uint8Array.from({ length: n }, (_, i) => 250 - i * 9);
      assert.equal(script.base64Url(some), Buffer.from(some).toString('base64url'), `${n}`);
    }
  });
});

describe('a link', () => {
  test("takes a secret of 16 bytes in base64url, and nothing else", () => {
    const secret = Uint8Array.from({ length: 16 }, (_, i) => 250 - i * 13);
    const text = Buffer.from(secret).toString('base64url');
    assert.equal(text.length, 22);
    assert.deepEqual([...script.linkSecretBytes(text)], [...secret]);
    for (const wrong of [text.slice(1), `${text}A`, `${text}==`, `${text.slice(0, 21)}B`, `${text.slice(1)}+`,
      `${text.slice(1)}/`, '', `${text.slice(0, 10)} ${text.slice(11)}`,
      Buffer.from(random(32)).toString('base64url')]) {
      assert.equal(script.linkSecretBytes(wrong), null, wrong);
    }
  });

  test('expires after its time, in Unix seconds; 0 never', () => {
    const at = 1767225600;
    for (const [expires, now, expired] of [[0, 1e15, false], [at, at * 1000, false], [at, at * 1000 + 1, true],
      [at, at * 1000 - 1, false], [at, 0, false]]) {
      assert.equal(script.linkExpired(expires, now), expired, `${expires} ${now}`);
    }
  });

  test('and the forgetting, followed within the page, load it again', () => {
    for (const [hash, reloads] of [['#zor-forget', true], ['#zor-link=abc', true], ['#zor-key=abc', true],
      ['#zor-link=', true], ['#zor-forget-not', false], ['#x#zor-link=', false], ['', false], ['#top', false]]) {
      assert.equal(script.reloads(hash), reloads, hash);
    }
  });
});

describe('the framing', () => {
  const here = { origin: 'http://127.0.0.1' };
  const unreadable = { get location() { throw new Error('SecurityError'); } };

  test('is another site where a frame above cannot be read or is of another origin', () => {
    const ownSite = { location: { origin: here.origin } };
    const otherSite = { location: { origin: 'https://elsewhere.example' } };
    const page = (parent, top = parent) => ({ location: here, parent, top });
    const alone = { location: here };
    alone.top = alone.parent = alone;
    const middle = { location: { origin: here.origin }, top: unreadable, parent: unreadable };
    const cases = [
      [alone, false], [page(ownSite), false], [page(otherSite), true], [page(unreadable), true],
      // Two frames deep: a frame of this site inside another site's page.
      [page(middle, unreadable), true],
    ];
    for (const [win, elsewhere] of cases) assert.equal(script.framedElsewhere(win), elsewhere);
  });
});

describe('the kept key', () => {
  test("is named by the site's salt, its secret read from its cookie alone", () => {
    const salt = b64(Uint8Array.from([0, 1, 15, 16, 160, 171, 205, 255, 9, 9, 9, 9, 9, 9, 9, 9]));
    assert.equal(script.keptCookieName(salt), 'zor-kept-00010f10a0abcdff');
    const name = 'zor-kept-00010f10a0abcdff';
    const secret = Buffer.from(random(32)).toString('base64url');
    const cases = [
      [`${name}=${secret}`, secret], [`a=1; ${name}=${secret}`, secret], [`a=1;${name}=${secret}; b=2`, secret],
      ['', ''], [`x${name}=${secret}`, ''], [`${name}0=${secret}`, ''], [`${name}=${secret.slice(1)}`, ''],
      [`${name}=${secret}A`, ''], [`${name}= ${secret}`, ''], [`zor-kept-00010f10a0abcdfe=${secret}`, ''],
    ];
    for (const [cookie, expected] of cases) assert.equal(script.keptSecretIn(cookie, name), expected, cookie);
  });

  test('opens only with its secret, of the page key id, and before it expires', () => {
    const entry = { iv: new Uint8Array(12), sealed: new Uint8Array(48), keyId: 'K', expires: 0 };
    const now = 1e12;
    const cases = [
      [undefined, 's', 'none'], [{}, 's', 'none'], [entry, 's', 'open'], [entry, '', 'gone'],
      [{ ...entry, keyId: 'L' }, 's', 'rotated'], [{ ...entry, keyId: 'L' }, '', 'gone'],
      [{ ...entry, expires: now + 1 }, 's', 'open'], [{ ...entry, expires: now }, 's', 'gone'],
      [{ ...entry, expires: now - 1, keyId: 'L' }, 's', 'gone'],
    ];
    for (const [e, secret, verdict] of cases) assert.equal(script.keptVerdict(e, secret, 'K', now), verdict, JSON.stringify(e));
  });

  test("seals the site's key under a new secret and opens it with that alone", async () => {
    const siteKey = random(32);
    const kept = await script.sealKept(subtle, webcrypto, siteKey.slice(), 'K', 5);
    assert.match(kept.secret, /^[A-Za-z0-9_-]{43}$/);
    assert.deepEqual({ ...kept.entry, iv: kept.entry.iv.length, sealed: kept.entry.sealed.length },
      { iv: 12, sealed: 48, keyId: 'K', expires: 5 });
    assert.deepEqual([...await script.openKept(subtle, kept.entry, kept.secret)], [...siteKey]);
    const other = await script.sealKept(subtle, webcrypto, siteKey.slice(), 'K', 0);
    assert.notEqual(other.secret, kept.secret);
    await assert.rejects(script.openKept(subtle, kept.entry, other.secret));
  });
});

describe('the key slots', () => {
  test('give the site key to the password of any password slot, and to no other key', async () => {
    const page = await makePage({ passwords: ['first', 'second'], links: [{ secret: random(16) }] });
    const slots = script.slotsOf(page.header.split(':')[8]);
    const keyId = b64(page.keyId);
    for (const [password, index] of [['first', 0], ['second', 1], ['third', null], ['', null]]) {
      const slotKey = await script.passwordSlotKey(subtle, password, page.salt, page.iterations);
      const opened = await script.openSiteKey(subtle, slots, 'p', slotKey, page.salt, keyId);
      assert.equal(opened && slots.indexOf(opened.slot), index, password);
      if (opened) assert.deepEqual([...opened.key], [...page.siteKey]);
    }
  });

  test("give it to a link's secret through link slots alone", async () => {
    const secrets = [random(16), random(16)];
    const page = await makePage({ links: [{ secret: secrets[0] }, { secret: secrets[1], expires: 5 }] });
    const slots = script.slotsOf(page.header.split(':')[8]);
    for (const [secret, index] of [[secrets[0], 1], [secrets[1], 2], [random(16), null]]) {
      const slotKey = await script.linkSlotKey(subtle, secret.slice(), page.salt);
      const opened = await script.openSiteKey(subtle, slots, 'l', slotKey, page.salt, b64(page.keyId));
      assert.equal(opened && slots.indexOf(opened.slot), index);
      if (opened) assert.deepEqual([...opened.key], [...page.siteKey]);
    }
    const passwordKey = await script.passwordSlotKey(subtle, 'pw', page.salt, page.iterations);
    assert.equal(await script.openSiteKey(subtle, slots, 'l', passwordKey, page.salt, b64(page.keyId)), null,
      'a password opens no link slot');
  });

  test('say the page has been changed where a slot opens and its key does not', async () => {
    const page = await makePage();
    const [slot] = script.slotsOf(page.header.split(':')[8]);
    const slotKey = await script.passwordSlotKey(subtle, 'pw', page.salt, page.iterations);
    const changes = [
      ['the key id', { keyId: b64(random(16)) }],
      ['the wrapped key', { wrapped: b64(await seal(random(32), page.siteKey, `zor-html site key:${b64(page.keyId)}`)) }],
      ['the ephemeral key', { ephemeral: script.slotsOf((await makePage()).header.split(':')[8])[0].ephemeral }],
      ['the salt', { salt: random(16) }],
    ];
    for (const [what, change] of changes) {
      await assert.rejects(script.openSiteKey(subtle, [{ ...slot, ...change }], 'p', slotKey, change.salt ?? page.salt,
        change.keyId ?? b64(page.keyId)), { message: 'changed' }, what);
    }
  });
});

// A site the program made (engine/tests/make_site_access_vectors.cpp): its password and its
// link open the site key through the same slots, and the key the content.
describe("the program's site", () => {
  const vector = JSON.parse(readPageFile('tests/site-access-vectors.json'));
  const fields = vector.header.split(':');
  const salt = script.base64Bytes(fields[3]);
  const slots = script.slotsOf(fields[8]);
  const hex = (bytes) => Buffer.from(bytes).toString('hex');
  const secret = () => script.linkSecretBytes(vector.linkFragment.slice('zor-link='.length));

  test('has a header as this script reads it', () => {
    assert.equal(script.isSoundHeader(fields, COUNTS), true);
  });

  test('gives its slot keys to WebCrypto as to the program', async () => {
    assert.equal(hex(await passwordBits(vector.password, salt, vector.iterations)), vector.passwordSlotKey);
    assert.equal(hex(await linkBits(secret(), salt)), vector.linkSlotKey);
  });

  test('opens its site key with the password and with the link, each through its own kind of slot', async () => {
    const cases = [
      ['p', await script.passwordSlotKey(subtle, vector.password, salt, vector.iterations), vector.siteKey],
      ['l', await script.linkSlotKey(subtle, secret(), salt), vector.siteKey],
      ['l', await script.passwordSlotKey(subtle, vector.password, salt, vector.iterations), null],
      ['p', await script.passwordSlotKey(subtle, `${vector.password} `, salt, vector.iterations), null],
    ];
    for (const [kind, slotKey, siteKey] of cases) {
      const opened = await script.openSiteKey(subtle, slots, kind, slotKey, salt, fields[7]);
      assert.equal(opened && hex(opened.key), siteKey, kind);
    }
  });

  test('opens as a page with the password; its link has expired', async () => {
    const page = await settled(openPage({ header: vector.header, pieces: [vector.sealed] }));
    page.submit(vector.password);
    await settled(page);
    assert.deepEqual(page.shown, [vector.content]);
    const expires = Number(slots.find((slot) => slot.kind === 'l').expires);
    const linked = await settled(openPage({ header: vector.header, pieces: [vector.sealed], hash: `#${vector.linkFragment}` }));
    assert.equal(linked.elements['zor-message'].textContent, Date.now() > expires * 1000 ? 'Expired' : '');
    if (Date.now() <= expires * 1000) assert.deepEqual(linked.shown, [vector.content]);
  });
});

describe('a page', () => {
  const options = { passwords: ['pw', 'other'], content: '<p>opened é</p>' };

  test('opens with the password of any of its slots, keeps the key for the session and shows the content', async () => {
    const made = await makePage(options);
    const page = await settled(openPage({ header: made.header, pieces: made.sealed }));
    assert.equal(page.form.hidden, false, 'asks');
    assert.equal(page.field.type, 'password');
    page.submit('other');
    await settled(page);
    assert.deepEqual(page.shown, [made.content]);
    assert.equal(page.field.value, '', 'the password leaves the field');
    const name = script.keptCookieName(b64(made.salt));
    const entry = page.entries.get(`site5:${b64(made.salt)}`);
    assert.deepEqual({ ...entry, iv: entry.iv.length, sealed: entry.sealed.length },
      { iv: 12, sealed: 48, keyId: b64(made.keyId), expires: 0 });
    assert.match(page.jar.values.get(name), /^[A-Za-z0-9_-]{43}$/);
    assert.match(page.jar.written.at(-1), /^zor-kept-[0-9a-f]{16}=[A-Za-z0-9_-]{43}; path=\/; SameSite=Strict$/);
    assert.deepEqual([...await script.openKept(subtle, entry, page.jar.values.get(name))], [...made.siteKey]);

    // The next page of the site opens with it, asking nothing.
    const next = await makePage({ site: made, content: 'next' });
    const again = await settled(openPage({ header: next.header, pieces: next.sealed, jar: page.jar, entries: page.entries }));
    assert.deepEqual(again.shown, ['next']);
    assert.equal(again.form.hidden, true);
    assert.equal(again.field.type, 'hidden', 'never a field to type into');
  });

  test("shows the content only once the site's files can be opened, handing them the site's key", async () => {
    const made = await makePage(options);
    const handed = [];
    let ready;
    const siteFiles = (key, keyId, salt) => {
      handed.push({ key: [...key], keyId, salt });
      return new Promise((resolve) => (ready = resolve));
    };
    const page = await settled(openPage({ header: made.header, pieces: made.sealed, siteFiles }));
    page.submit('pw');
    await settled(page, () => handed.length > 0 && page.entries.size > 0);
    await new Promise((done) => setTimeout(done, 50));
    assert.deepEqual(page.shown, [], 'waits for the files');
    assert.deepEqual(handed, [{ key: [...made.siteKey], keyId: b64(made.keyId), salt: b64(made.salt) }]);
    ready('worker');
    await settled(page);
    assert.deepEqual(page.shown, [made.content]);

    // A page opened with the kept key hands it as well.
    const again = [];
    const next = await settled(openPage({ header: made.header, pieces: made.sealed, jar: page.jar, entries: page.entries,
      siteFiles: (key) => (again.push([...key]), Promise.resolve('none')) }));
    assert.deepEqual(next.shown, [made.content]);
    assert.deepEqual(again, [[...made.siteKey]]);
  });

  test('says a wrong password is wrong and keeps nothing', async () => {
    const made = await makePage(options);
    const page = await settled(openPage({ header: made.header, pieces: made.sealed }));
    page.submit('nope');
    await settled(page);
    assert.equal(page.elements['zor-message'].textContent, 'Wrong');
    assert.equal(page.field.getAttribute('aria-invalid'), 'true');
    assert.deepEqual(page.shown, []);
    assert.equal(page.entries.size, 0);
  });

  test('says a page whose content does not open with its key has been changed', async () => {
    const made = await makePage(options);
    const other = await makePage({ ...options, site: made, content: 'other' });
    // The header of one page with the sealed text of another: the slots open, the content does not.
    const page = await settled(openPage({ header: made.header, pieces: other.sealed }));
    page.submit('pw');
    await settled(page);
    assert.equal(page.elements['zor-message'].textContent, 'Changed');
    assert.deepEqual(page.shown, []);
    assert.equal(page.entries.size, 0, 'keeps nothing');
  });

  test('keeps the key for its days where the visitor ticks the box, in a cookie of that age', async () => {
    const made = await makePage({ remember: '30' });
    const page = await settled(openPage({ header: made.header, pieces: made.sealed, remember: true, protocol: 'https:',
      attributes: { 'data-remember': '30' } }));
    const before = Date.now();
    page.submit('pw');
    await settled(page);
    assert.deepEqual(page.shown, [made.content]);
    const entry = page.entries.get(`site5:${b64(made.salt)}`);
    assert.ok(Math.abs(entry.expires - (before + 30 * 864e5)) < 60e3);
    assert.match(page.jar.written.at(-1), /; path=\/; SameSite=Strict; Secure; max-age=2592000$/);
  });

  test('keeps nothing where it keeps no keys', async () => {
    const made = await makePage({ remember: 'off' });
    const page = await settled(openPage({ header: made.header, pieces: made.sealed,
      attributes: { 'data-remember': 'off' } }));
    page.submit('pw');
    await settled(page);
    assert.deepEqual(page.shown, [made.content]);
    assert.equal(page.entries.size, 0);
    assert.deepEqual(page.jar.written, []);
  });

  test("keeps the secret in the tab's sessionStorage where the browser keeps no cookie", async () => {
    const made = await makePage();
    const jar = cookieJar({ kept: false });
    const page = await settled(openPage({ header: made.header, pieces: made.sealed, jar }));
    page.submit('pw');
    await settled(page);
    const name = script.keptCookieName(b64(made.salt));
    assert.match(page.session.get(name), /^[A-Za-z0-9_-]{43}$/);
    const again = await settled(openPage({ header: made.header, pieces: made.sealed, jar, entries: page.entries,
      session: page.session }));
    assert.deepEqual(again.shown, [made.content]);
  });

  // A page opened once, and what is left of its kept key: the entry and the secret.
  async function keptOnce(options = {}) {
    const made = await makePage(options);
    const page = await settled(openPage({ header: made.header, pieces: made.sealed }));
    page.submit('pw');
    await settled(page);
    assert.equal(page.entries.size, 1);
    return { made, jar: page.jar, entries: page.entries, name: script.keptCookieName(b64(made.salt)) };
  }

  test('deletes the kept entry whose secret has gone, and asks', async () => {
    const { made, jar, entries, name } = await keptOnce();
    jar.values.delete(name);
    const page = await settled(openPage({ header: made.header, pieces: made.sealed, jar, entries }));
    assert.equal(page.form.hidden, false);
    assert.deepEqual(page.shown, []);
    assert.equal(entries.size, 0);
  });

  test('deletes an entry its secret does not open, and asks', async () => {
    const { made, jar, entries, name } = await keptOnce();
    jar.values.set(name, Buffer.from(random(32)).toString('base64url'));
    const page = await settled(openPage({ header: made.header, pieces: made.sealed, jar, entries }));
    assert.equal(page.form.hidden, false);
    assert.equal(entries.size, 0);
  });

  test('asks on a page sealed after the key changed, leaving the entry until a password replaces it', async () => {
    const { made, jar, entries } = await keptOnce();
    const rotated = await makePage({ site: { ...made, siteKey: random(32), keyId: random(16) }, content: 'rotated' });
    const kept = entries.get(`site5:${b64(made.salt)}`);
    const page = await settled(openPage({ header: rotated.header, pieces: rotated.sealed, jar, entries }));
    assert.equal(page.form.hidden, false);
    assert.equal(entries.get(`site5:${b64(made.salt)}`), kept, 'left alone');
    page.submit('pw');
    await settled(page);
    assert.deepEqual(page.shown, ['rotated']);
    assert.equal(entries.get(`site5:${b64(made.salt)}`).keyId, b64(rotated.keyId));
  });

  test('says a changed page has been changed and leaves the kept entry alone', async () => {
    const { made, jar, entries } = await keptOnce();
    const other = await makePage({ site: made, content: 'other' });
    const kept = entries.get(`site5:${b64(made.salt)}`);
    const page = await settled(openPage({ header: made.header, pieces: other.sealed, jar, entries }));
    assert.equal(page.elements['zor-message'].textContent, 'Changed');
    assert.deepEqual(page.shown, []);
    assert.equal(entries.get(`site5:${b64(made.salt)}`), kept);
  });

  test('forgets the kept key with #zor-forget, entry, cookie and sessionStorage at once, before asking', async () => {
    const { made, jar, entries, name } = await keptOnce();
    const session = new Map([[name, 'x']]);
    const page = await settled(openPage({ header: made.header, pieces: made.sealed, jar, entries, session,
      hash: '#zor-forget' }));
    assert.equal(page.address.href, 'http://127.0.0.1/site/page.html', 'the fragment has left the address');
    assert.equal(page.form.hidden, false);
    assert.equal(entries.size, 0);
    assert.equal(jar.values.has(name), false);
    assert.equal(session.size, 0);
  });

  test('opens with a link to one of its link slots, keeping the key for the session', async () => {
    const secret = random(16);
    const made = await makePage({ links: [{ secret }] });
    const hash = `#zor-link=${Buffer.from(secret).toString('base64url')}`;
    const page = await settled(openPage({ header: made.header, pieces: made.sealed, hash, remember: true,
      attributes: { 'data-remember': '30' } }));
    assert.deepEqual(page.shown, [made.content]);
    assert.equal(page.address.href, 'http://127.0.0.1/site/page.html');
    assert.equal(page.entries.get(`site5:${b64(made.salt)}`).expires, 0, 'for the session: the box was never shown');
    assert.doesNotMatch(page.jar.written.at(-1), /max-age/);
  });

  test('asks, saying why, where a link does not open it', async () => {
    const secret = random(16);
    const expired = random(16);
    const made = await makePage({ links: [{ secret }, { secret: expired, expires: Math.floor(Date.now() / 1000) - 1 }] });
    const link = (bytes) => `#zor-link=${Buffer.from(bytes).toString('base64url')}`;
    const cases = [
      [link(expired), 'Expired'], [link(random(16)), 'Link'], ['#zor-link=nonsense', 'Link'],
      // An earlier version's link to the key itself opens nothing here.
      [`#zor-key=${Buffer.from(made.siteKey).toString('base64url')}`, 'Link'],
    ];
    for (const [hash, text] of cases) {
      const page = await settled(openPage({ header: made.header, pieces: made.sealed, hash }));
      assert.equal(page.elements['zor-message'].textContent, text, hash);
      assert.equal(page.address.href, 'http://127.0.0.1/site/page.html', hash);
      assert.deepEqual(page.shown, []);
      assert.equal(page.entries.size, 0);
    }
  });

  test('inside a frame of another site shows only the way to open it in its own window', async () => {
    // A site whose key is kept: outside a frame, or where framing is allowed, it opens at once.
    const { made, jar, entries } = await keptOnce();
    const elsewhere = { get location() { throw new Error('SecurityError'); } };
    const frames = { top: elsewhere, parent: elsewhere };
    const framed = openPage({ header: made.header, pieces: made.sealed, frames, jar, entries, hash: '#photos' });
    // Refused before anything else starts.
    assert.equal(framed.elements['zor-framed'].hidden, false);
    assert.equal(framed.elements['zor-framed-open'].href, 'http://127.0.0.1/site/page.html#photos');
    assert.equal(framed.form.hidden, true, 'no prompt');
    const allowed = await settled(openPage({ header: made.header, pieces: made.sealed, frames, jar, entries,
      attributes: { 'data-remember': 'session', 'data-framing': 'allow' } }));
    assert.equal(allowed.elements['zor-framed'].hidden, true);
    assert.deepEqual(allowed.shown, [made.content]);
    assert.deepEqual(framed.shown, []);
  });

  test('whose header is not as written says it has been changed', async () => {
    const made = await makePage();
    for (const header of [made.header.replace(':5:', ':4:'), undefined, `${made.header},`]) {
      const page = await settled(openPage({ header, pieces: made.sealed }));
      page.submit('pw');
      await settled(page, () => page.elements['zor-message'].textContent !== '');
      assert.equal(page.elements['zor-message'].textContent, 'Changed');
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
