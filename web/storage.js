// The game's files in the browser: mirrored to localStorage byte for byte,
// one tab at a time, and a line on the page while progress cannot be kept.
//
//   egStorage.claim(onWait)   resolves once this tab may play; while another
//                             tab plays, onWait() is called first (the page
//                             shows its card) and the claim waits its turn
//   egStorage.load(FS, dir)   puts the stored files into the module's dir
//   egStorage.sync(FS, dir)   stores what changed there; false when refused,
//                             and a line on the page says so until a store succeeds
'use strict';

window.egStorage = (() => {
  const STORE = 'eightgrounds:';  // prefix of the files' keys
  const B64 = 'b64:';             // a value in base64; older pages stored UTF-8 text
  const LOCK = 'eightgrounds-save';
  const known = new Map();        // file name -> value last stored
  const refused = new Map();      // file name -> why its last store was refused
  let line = null;

  // Only the game's own files: never its temporaries (NAME.tmp, NAME.tmp-XXXXXX)
  // or the lock of its directory.
  const ours = (name) => /^[\w.-]+$/.test(name) && !/\.tmp(-|$)/.test(name) && name !== 'game.lock';

  function encode(bytes) {
    let bin = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return B64 + btoa(bin);
  }

  function decode(value) {
    if (!value.startsWith(B64)) return new TextEncoder().encode(value);
    const bin = atob(value.slice(B64.length));
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
    return out;
  }

  function show() {
    const text = refused.values().next().value;
    if (!line && text) {
      line = document.createElement('div');
      line.id = 'save-problem';
      line.setAttribute('role', 'alert');
      document.body.appendChild(line);
    }
    if (!line) return;
    line.textContent = text || '';
    line.hidden = !text;
  }

  function load(FS, dir) {
    try { FS.mkdir(dir); } catch (e) { /* there already */ }
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (!key.startsWith(STORE)) continue;
      const name = key.slice(STORE.length);
      if (!ours(name)) continue;
      const value = localStorage.getItem(key);
      try {
        FS.writeFile(`${dir}/${name}`, decode(value));
        known.set(name, value);
      } catch (e) {
        console.warn(`eightgrounds: stored ${name} cannot be read back (${e})`);
      }
    }
  }

  function sync(FS, dir, info) {
    const present = new Set();
    let ok = true;
    for (const name of FS.readdir(dir)) {
      if (!ours(name)) continue;
      const path = `${dir}/${name}`;
      if (!FS.isFile(FS.stat(path).mode)) continue;
      present.add(name);
      const value = encode(FS.readFile(path));
      if (known.get(name) === value) continue;
      try {
        localStorage.setItem(STORE + name, value);
        known.set(name, value);
        if (info) info.saves++;
        refused.delete(name);
      } catch (e) {
        // Storage full or refused: the last good copy stays as it was, and
        // the player is told until a store succeeds.
        ok = false;
        refused.set(name, e && e.name === 'QuotaExceededError'
          ? 'Progress not saved: the browser\'s storage for this page is full'
          : `Progress not saved: the browser refused to store it (${e && e.name})`);
        console.warn(`eightgrounds: cannot store ${name}: ${e}`);
      }
    }
    for (const name of [...refused.keys()]) if (!present.has(name)) refused.delete(name);
    for (const name of [...known.keys()]) {
      if (present.has(name)) continue;
      localStorage.removeItem(STORE + name);
      known.delete(name);
    }
    show();
    return ok;
  }

  // One tab plays: the others wait, and take over when it closes. Without
  // the Web Locks API (older engines) every tab plays, as before.
  function claim(onWait) {
    if (!navigator.locks || !navigator.locks.request) return Promise.resolve(false);
    return new Promise((resolve) => {
      const hold = () => new Promise(() => {});  // held until the tab goes
      navigator.locks.request(LOCK, { ifAvailable: true }, (lock) => {
        if (lock) {
          resolve(true);
          return hold();
        }
        onWait();
        navigator.locks.request(LOCK, () => {
          resolve(true);
          return hold();
        });
        return undefined;
      });
    });
  }

  return { claim, load, sync, encode, decode };
})();
