// The page's side of the browser backend: the canvas, pictures, text, sound,
// pointer and keys, storage, pausing and the overlays. The game module calls
// the drawing and sound functions of `host`; this file calls the module's
// eg_* functions with time, input and the canvas size.
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('game');
  const ctx = canvas.getContext('2d', { alpha: false });
  const field = window.egField;  // the background, kept ready (field.js)
  const el = (id) => document.getElementById(id);
  const SAVE_DIR = '/save';
  const ASCENT = 0.928;  // DejaVu's ascent, as a share of the font size
  const MAX_VOICES = 16;
  const MAX_RATIO = 2;
  const KEYS = {
    Escape: 8, BrowserBack: 8, ArrowUp: 38, ShiftLeft: 16, ShiftRight: 16, Numpad2: 98,
    Numpad1: 97,
  };

  // What tests and curious players can look at: window.eightGrounds.
  const info = {
    presented: 0,      // frames drawn on the canvas
    animationFrames: 0,
    soundsAsked: 0,    // sounds the game asked for since the audio was unlocked
    soundsPlayed: 0,   // ... and those started
    audio: 'locked',
    levels: [],        // the built-in player's results (?autoplay)
    firstFrameMs: null,  // milliseconds from opening the page to the first frame drawn
    firstPicturesMs: null,  // ... to the first frame with pictures, all of them there
    saves: 0,          // writes of the save to the browser's storage
    missingPictures: 0,
    status: () => (mod ? JSON.parse(mod.UTF8ToString(mod._eg_status())) : {}),
  };
  window.eightGrounds = info;

  let mod = null;
  let sprites = [];
  // Every SVG picture, fetched while the module compiles: one file of them
  // all (sprites.pack) and where each sprite's lies in it (sprites.json).
  const fetched = (file, as) => fetch(file).then((r) => {
    if (!r.ok) throw new Error(`${file}: ${r.status}`);
    return r[as]();
  });
  const pictures = Promise.all([fetched('sprites.json', 'json'), fetched('sprites.pack', 'blob')])
    .then(([index, pack]) => ({ index, pack })).catch((e) => {
      console.warn(`eightgrounds: no pictures (${e})`);
      return { index: {}, pack: null };
    });
  const fonts = [];
  const measured = new Map();
  let lastScale = 0;

  // ---- drawing

  const colour = (r, g, b) => `rgb(${r},${g},${b})`;
  const clamp01 = (a) => Math.max(0, Math.min(1, a));

  function fontCss(font, size) {
    const f = fonts[font] || { bold: true, serif: false };
    const family = f.serif ? 'EGSerif, "DejaVu Serif", serif' : 'EGSans, "DejaVu Sans", sans-serif';
    return `${f.bold ? 'bold ' : ''}${size}px ${family}`;
  }

  // Pictures load when first drawn (those of the first screen first), and the
  // rest right after the first complete frame. A frame drawn while one of
  // its pictures is still on its way is drawn again once it arrives.
  let incomplete = false;
  let drewPicture = false;
  let redrawWanted = false;
  let layered = false;  // this frame's background comes from field.js
  let area = [0, 0, 0, 0];  // the layout area, in whole canvas pixels
  let origin = [0, 0];  // the canvas's corner in the game's coordinates (resize())
  function load(s) {
    if (s.loading) return s.loading;
    s.loading = new Promise((done) => {
      const img = new Image();
      img.decoding = 'async';
      img.onload = () => {
        // A multi-frame sprite drawn as one picture has the proportions
        // of a single sub-image: it serves every sub-image.
        if (s.frames > 1 && img.naturalWidth > 0 && img.naturalHeight > 0) {
          const ratio = img.naturalWidth / img.naturalHeight;
          const single = s.width / s.height, strip = (s.width * s.frames) / s.height;
          s.strip = Math.abs(ratio - strip) < Math.abs(ratio - single);
        }
        s.img = img;
        URL.revokeObjectURL(img.src);
        done();
      };
      img.onerror = () => {
        console.warn(`eightgrounds: no picture for ${s.name} (assets/sprites/${s.name}.svg)`);
        s.failed = true;
        info.missingPictures++;
        done();
      };
      // All the pictures come in one file (one request, not a hundred).
      pictures.then(({ index, pack }) => {
        const at = Object.prototype.hasOwnProperty.call(index, s.name) ? index[s.name] : null;
        if (!at) img.onerror();
        else img.src = URL.createObjectURL(pack.slice(at[0], at[0] + at[1], 'image/svg+xml'));
      });
    }).then(() => {
      if (redrawWanted) {
        redrawWanted = false;
        mod._eg_redraw();
      }
    });
    return s.loading;
  }

  // Once the first screen is up with its pictures, the sounds are made (or
  // at the first tap or key, if that comes sooner) and the other pictures
  // loaded: neither holds up the first screen.
  let soundsMade = false;
  let restLoading = false;
  function makeSounds() {
    if (soundsMade || !mod) return;
    soundsMade = true;
    mod._eg_make_sounds();
  }
  function afterFirstPictures() {
    if (restLoading) return;
    restLoading = true;
    makeSounds();
    loadTheRest();
  }

  function loadTheRest() {
    const rest = sprites.filter((s) => s && !s.loading);
    const next = () => {
      const batch = rest.splice(0, 8);
      if (batch.length) Promise.all(batch.map(load)).then(() => setTimeout(next, 0));
    };
    next();
  }

  // A picture made once and drawn often, painted by paint(ctx, width,
  // height): an ImageBitmap where the browser can make one at once (drawing
  // a canvas can cost a copy of all of it at every draw), else a canvas.
  function makePicture(width, height, paint) {
    if (typeof OffscreenCanvas === 'function') {
      const c = new OffscreenCanvas(width, height);
      const t = c.getContext('2d');
      if (t && c.transferToImageBitmap) {
        paint(t, width, height);
        return c.transferToImageBitmap();
      }
    }
    const c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    paint(c.getContext('2d'), width, height);
    return c;
  }

  function dropPictures(cache) {
    for (const p of cache.values()) if (p.close) p.close();
    cache.clear();
  }

  // The picture of a sprite rasterised at a scale (canvas pixels per layout
  // unit), tinted; made once and kept until the scale changes.
  function raster(s, scale, r, g, b) {
    if (!s.img) return null;
    const key = `${scale}|${r},${g},${b}`;
    let c = s.cache.get(key);
    if (c) return c;
    const plainKey = `${scale}|255,255,255`;
    let plain = s.cache.get(plainKey);
    if (!plain) {
      const across = s.strip ? s.frames : 1;
      plain = makePicture(Math.max(1, Math.round(s.width * across * scale)),
        Math.max(1, Math.round(s.height * scale)), (t, w, h) => t.drawImage(s.img, 0, 0, w, h));
      s.cache.set(plainKey, plain);
    }
    if (r === 255 && g === 255 && b === 255) return plain;
    // Tint by multiplying, keeping the picture's own transparency.
    c = makePicture(plain.width, plain.height, (t, w, h) => {
      t.drawImage(plain, 0, 0);
      t.globalCompositeOperation = 'multiply';
      t.fillStyle = colour(r, g, b);
      t.fillRect(0, 0, w, h);
      t.globalCompositeOperation = 'destination-in';
      t.drawImage(plain, 0, 0);
    });
    if (s.cache.size > 24) dropPictures(s.cache);  // a few tints at most in practice
    s.cache.set(key, c);
    return c;
  }

  // Where sub-image f of `frames` lies across a picture: [from, to).
  function subImage(img, f, frames) {
    return [Math.round((img.width * f) / frames), Math.round((img.width * (f + 1)) / frames)];
  }

  // Pictures drawn at another size than their raster's, made once at that
  // size: a picture put down at its own size on whole pixels is a plain
  // copy, where a scaled one is filtered at every draw, several times dearer
  // on a phone. A size is made once it is asked for two frames running (a
  // tree, not a creature on its way closer), a few a frame, and the least
  // recently drawn go when the budget is full.
  const SIZED_PIXELS = 6e6;  // 24 MB
  const SIZED_A_FRAME = 4;
  let frameNumber = 0;
  let madeThisFrame = 0;

  // Pictures made on the second frame running they are asked for (at most
  // SIZED_A_FRAME a frame, of all kinds) and kept; once more than `limit` of
  // their cost is held, the least recently drawn go first.
  function keptPictures(limit) {
    const kept = new Map();  // key -> { picture, cost, ... }, the least recently drawn first
    const asked = new Map();  // key -> the frame it was last asked for, while not made
    let held = 0;
    return {
      asked,
      // The entry kept for key, now the most recently drawn; or undefined.
      get(key) {
        const e = kept.get(key);
        if (e) {
          kept.delete(key);
          kept.set(key, e);
        }
        return e;
      },
      // Whether key's picture is to be made now (counted as made if so).
      due(key, fits = true) {
        const last = asked.get(key);
        asked.set(key, frameNumber);
        if (last !== frameNumber - 1 || madeThisFrame >= SIZED_A_FRAME || !fits) return false;
        madeThisFrame++;
        asked.delete(key);
        return true;
      },
      add(key, e) {
        kept.set(key, e);
        held += e.cost;
        for (const [k, old] of kept) {
          if (held <= limit) break;
          kept.delete(k);
          held -= old.cost;
          if (old.picture.close) old.picture.close();
        }
      },
      drop() {
        for (const e of kept.values()) if (e.picture.close) e.picture.close();
        kept.clear();
        asked.clear();
        held = 0;
      },
    };
  }

  const sized = keptPictures(SIZED_PIXELS);  // cost: pixels

  // A picture's every sub-image at w x h, side by side; null when not made.
  function sizedPicture(key, img, frames, w, h) {
    const e = sized.get(key);
    if (e) return e.picture;
    const pixels = w * h * frames;
    if (!sized.due(key, pixels <= SIZED_PIXELS / 4)) return null;
    const picture = makePicture(w * frames, h, (t) => {
      for (let f = 0; f < frames; f++) {
        const [sx0, sx1] = subImage(img, f, frames);
        t.drawImage(img, sx0, 0, sx1 - sx0, img.height, f * w, 0, w, h);
      }
    });
    sized.add(key, { picture, cost: pixels });
    return picture;
  }

  // A picture on `ctx`: false when it is not there yet (the frame is then
  // drawn again once it is). Unturned pictures come on whole canvas pixels
  // (sprite() rounds their edges).
  function drawSprite(ctx, i, sub, x, y, w, h, px, py, fx, fy, angle, r, g, b, alpha, scale) {
    const s = sprites[i];
    if (!s) return true;
    ctx.globalAlpha = clamp01(alpha);
    drewPicture = true;
    if (!s.img && !s.failed) {
      load(s);
      incomplete = true;
      return false;
    }
    const img = raster(s, scale, r, g, b);
    if (!img) {
      if (s.failed) {  // no picture: a magenta frame marks the spot
        ctx.strokeStyle = '#f0f';
        ctx.lineWidth = 2;
        ctx.strokeRect(x, y, w, h);
      }
      return true;
    }
    const frames = s.strip ? s.frames : 1;
    const f = ((sub % frames) + frames) % frames;
    const [sx0, sx1] = subImage(img, f, frames);
    if (angle === 0 && !fx && !fy) {
      const sw = sx1 - sx0;
      if (w <= 0 || h <= 0) return true;
      // A whole picture at its own size goes down in the plain form: with a
      // part given, a large picture (a field) is copied several times slower.
      if (w === sw && h === img.height) {
        if (frames === 1) ctx.drawImage(img, x, y);
        else ctx.drawImage(img, sx0, 0, sw, h, x, y, w, h);
        return true;
      }
      const p = sizedPicture(`${i}|${scale}|${r},${g},${b}|${w}x${h}`, img, frames, w, h);
      if (!p) ctx.drawImage(img, sx0, 0, sw, img.height, x, y, w, h);
      else if (frames === 1) ctx.drawImage(p, x, y);
      else ctx.drawImage(p, f * w, 0, w, h, x, y, w, h);
      return true;
    }
    ctx.save();
    ctx.translate(x + px, y + py);
    ctx.rotate((-angle * Math.PI) / 180);  // the game turns counter-clockwise
    ctx.translate(-px, -py);
    if (fx || fy) {
      ctx.translate(fx ? w : 0, fy ? h : 0);
      ctx.scale(fx ? -1 : 1, fy ? -1 : 1);
    }
    ctx.drawImage(img, sx0, 0, sx1 - sx0, img.height, 0, 0, w, h);
    ctx.restore();
    return true;
  }

  // A line of text with its baseline's start at (x, y), over its shadow.
  function paintText(t, font, size, s, x, y, r, g, b, alpha, shadow) {
    t.font = fontCss(font, size);
    t.textBaseline = 'alphabetic';
    t.textAlign = 'left';
    if (shadow > 0) {
      t.globalAlpha = clamp01(alpha * 0.55);
      t.fillStyle = '#000';
      t.fillText(s, x + shadow, y + shadow);
    }
    t.globalAlpha = clamp01(alpha);
    t.fillStyle = colour(r, g, b);
    t.fillText(s, x, y);
  }

  // Plain text asked for two frames running (a label, a score; not a
  // number counting up) is kept as a picture of itself over its shadow,
  // drawn at the same fraction of a pixel: one copy instead of setting the
  // font and drawing the glyphs twice. Pictures over pictures blend as the
  // same drawn one after the other.
  const TEXT_PICTURES = 256;
  const texts = keptPictures(TEXT_PICTURES);  // cost: 1 a line

  function textPicture(key, font, size, s, fx, fy, r, g, b, alpha, shadow) {
    const e = texts.get(key);
    if (e) return e;
    if (!texts.due(key)) return null;
    ctx.font = fontCss(font, size);
    const m = ctx.measureText(s);
    const pad = 2;  // the edges' smoothing
    const left = Math.floor(fx - m.actualBoundingBoxLeft) - pad;
    const top = Math.floor(fy - m.actualBoundingBoxAscent) - pad;
    const w = Math.ceil(fx + m.actualBoundingBoxRight + shadow) + pad - left;
    const h = Math.ceil(fy + m.actualBoundingBoxDescent + shadow) + pad - top;
    if (!(w > 0 && h > 0) || w * h > 4e6) return null;
    const picture = makePicture(w, h, (t) =>
      paintText(t, font, size, s, fx - left, fy - top, r, g, b, alpha, shadow));
    const made = { picture, left, top, cost: 1 };
    texts.add(key, made);
    return made;
  }

  const host = {
    beginFrame(r, g, b, x, y, w, h, withBackground) {
      frameNumber++;
      madeThisFrame = 0;
      for (const m of [sized.asked, texts.asked]) {
        if (m.size > 1000) {  // asked once and never again
          for (const [k, at] of m) if (at < frameNumber - 1) m.delete(k);
        }
      }
      ctx.setTransform(1, 0, 0, 1, -origin[0], -origin[1]);
      ctx.globalAlpha = 1;
      area = [Math.round(x), Math.round(y), Math.round(w), Math.round(h)];
      layered = !!withBackground;
      if (layered) {  // the fills and the background come with backgroundDone()
        field.begin(canvas.width, canvas.height, origin, [r, g, b, x, y, w, h]);
        return;
      }
      field.fill(ctx, origin, canvas.width, canvas.height, [r, g, b, x, y, w, h]);
    },
    // The frame's background pictures have all been given (sprite() with
    // `background`): put them down, then clip to the layout area.
    backgroundDone() {
      field.put(ctx, (target, args) => drawSprite(target, ...args));
      ctx.save();
      ctx.beginPath();
      ctx.rect(...area);
      ctx.clip();
    },
    endFrame() {
      ctx.restore();
      info.presented++;
      const pictured = drewPicture;
      drewPicture = false;
      if (incomplete) {
        incomplete = false;
        redrawWanted = true;
        return;
      }
      if (pictured && info.firstPicturesMs === null) {
        info.firstPicturesMs = performance.now();
        setTimeout(afterFirstPictures, 0);
      }
      if (info.firstFrameMs === null) {
        info.firstFrameMs = performance.now();  // since the page was opened
        canvas.style.visibility = 'visible';
        // A first screen with no pictures: the rest come a little later.
        setTimeout(afterFirstPictures, 1000);
      }
    },
    sprite(i, sub, x, y, w, h, px, py, fx, fy, angle, r, g, b, alpha, scale, background) {
      if (angle === 0 && !fx && !fy) {
        // On whole canvas pixels, each edge to the nearest: half a canvas
        // pixel is at most a quarter of a CSS pixel on a phone.
        const l = Math.round(x), t = Math.round(y);
        w = Math.round(x + w) - l;
        h = Math.round(y + h) - t;
        x = l;
        y = t;
      }
      if (background && layered) field.add([i, sub, x, y, w, h, px, py, fx, fy, angle, r, g, b, alpha, scale]);
      else drawSprite(ctx, i, sub, x, y, w, h, px, py, fx, fy, angle, r, g, b, alpha, scale);
    },
    rect(x, y, w, h, r, g, b, alpha, filled, t) {
      ctx.globalAlpha = clamp01(alpha);
      ctx.fillStyle = colour(r, g, b);
      if (filled) {
        ctx.fillRect(x, y, w, h);
        return;
      }
      ctx.fillRect(x, y, w, t);
      ctx.fillRect(x, y + h - t, w, t);
      ctx.fillRect(x, y + t, t, Math.max(0, h - 2 * t));
      ctx.fillRect(x + w - t, y + t, t, Math.max(0, h - 2 * t));
    },
    text(font, size, s, ax, ay, dx, dy, xs, ys, angle, r, g, b, alpha, shadow) {
      const base = dy + ASCENT * size;
      if (xs === 1 && ys === 1 && angle === 0) {  // plain: on whole pixels from the game
        const x = ax + dx, y = ay + base;
        const fx = x - Math.floor(x), fy = y - Math.floor(y);
        const key = `${font}|${size}|${r},${g},${b}|${alpha}|${shadow}|${fx}|${fy}|${s}`;
        const p = textPicture(key, font, size, s, fx, fy, r, g, b, alpha, shadow);
        if (p) {
          ctx.globalAlpha = 1;
          ctx.drawImage(p.picture, Math.floor(x) + p.left, Math.floor(y) + p.top);
        } else {
          paintText(ctx, font, size, s, x, y, r, g, b, alpha, shadow);
        }
        return;
      }
      // Scaled or turned (a score popping up): drawn each time, its scale
      // and fading change from frame to frame.
      ctx.save();
      ctx.translate(ax, ay);
      ctx.rotate((-angle * Math.PI) / 180);
      ctx.scale(xs, ys);
      paintText(ctx, font, size, s, dx, base, r, g, b, alpha, shadow);
      ctx.restore();
    },
    measure(font, size, s) {
      const key = `${font}|${size}|${s}`;
      let w = measured.get(key);
      if (w === undefined) {
        ctx.font = fontCss(font, size);
        w = ctx.measureText(s).width;
        if (measured.size > 4000) measured.clear();
        measured.set(key, w);
      }
      return w;
    },
    adverts(banner, l, t, r, b, card) {
      showAdverts(banner, l, t, r, b, card);
    },
    defineSprite(i, name, width, height, frames) {
      sprites[i] = { name, width, height, frames, strip: frames > 1, img: null, failed: false,
        loading: null, cache: new Map() };
    },
    defineFont(i, bold, serif) {
      fonts[i] = { bold: !!bold, serif: !!serif };
    },
    defineSound(name, samples, rate) {
      sounds.set(name, { samples: samples.slice(), rate, buffer: null });
      if (audio) makeBuffer(sounds.get(name));
    },
    playSound(name) {
      playSound(name);
    },
    openUrl(url) {
      // A new tab, never this one: the game stays where it is.
      window.open(url, '_blank', 'noopener,noreferrer');
    },
    levelResult(json) {
      info.levels.push(JSON.parse(json));
    },
    status(json) {
      const s = JSON.parse(json);
      el('over').hidden = !s.over;
      el('pause').hidden = !s.pauseCard;
      updatePause();
    },
  };

  // ---- sound: WebAudio, unlocked by the first tap or key

  const sounds = new Map();
  let audio = null;
  let voices = [];
  // Sounds asked for while the audio is starting: an engine may settle
  // resume() a while after the tap that asked for it, and the tap's own
  // sound is heard once it has (the newest few, none once paused).
  let resuming = false;
  let waiting = [];
  const MAX_WAITING = 4;

  function makeBuffer(s) {
    s.buffer = audio.createBuffer(1, s.samples.length, s.rate);
    s.buffer.copyToChannel(s.samples, 0);
  }

  function resumeAudio() {
    resuming = true;
    const settled = () => {
      resuming = false;
      audioStateChanged();
    };
    audio.resume().then(settled, settled);
  }

  function audioStateChanged() {
    info.audio = audio.state;
    if (audio.state !== 'running') return;
    const names = waiting;
    waiting = [];
    for (const name of names) startSound(name);
  }

  function unlockAudio() {
    makeSounds();
    if (audio) {
      if (audio.state === 'suspended' && !paused) resumeAudio();
      return;
    }
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return;
    audio = new Ctx();
    for (const s of sounds.values()) makeBuffer(s);
    audio.onstatechange = audioStateChanged;
    resumeAudio();
  }

  function playSound(name) {
    if (!audio) return;
    info.soundsAsked++;
    if (audio.state === 'running') {
      startSound(name);
    } else if (resuming && !paused) {
      waiting.push(name);
      if (waiting.length > MAX_WAITING) waiting.shift();
    }
  }

  function startSound(name) {
    const s = sounds.get(name);
    if (!s || !s.buffer) return;
    if (voices.length >= MAX_VOICES) {  // every voice busy: the oldest makes way
      const oldest = voices.shift();
      try { oldest.stop(); } catch (e) { /* already ended */ }
    }
    const src = audio.createBufferSource();
    src.buffer = s.buffer;
    src.connect(audio.destination);
    src.onended = () => { voices = voices.filter((v) => v !== src); };
    voices.push(src);
    src.start();
    info.soundsPlayed++;
  }

  // ---- the save, kept in localStorage (storage.js)

  // localStorage replaces a value whole or not at all, so a save is never
  // half-written; the game itself writes a temporary file and renames it.
  function loadSaves(FS) { window.egStorage.load(FS, SAVE_DIR); }

  // A store the browser refuses shows a line on the page (a save the game
  // itself could not write shows one on the canvas).
  function syncSaves() { window.egStorage.sync(mod.FS, SAVE_DIR, info); }

  // ---- layout

  // The canvas covers the layout area only, not the bars beside it (the
  // page is black there, and backdrop.js draws over them): every frame's
  // cost follows the canvas's pixels. The game draws in the coordinates of
  // the whole window, `origin` being where the canvas's corner lies in them.
  // The corner and the size are whole CSS pixels, as those of a canvas of
  // the whole window, so that the browser puts it down on the same grid
  // (with a size between CSS pixels the browser stretches it a little).
  // The canvas's span [from, from + size) along one side of `whole` canvas
  // pixels holding a view of `view` pixels, placed as the game places it
  // (offset to the nearest pixel), in whole steps of `step` pixels.
  function viewSpan(whole, view, step) {
    const offset = Math.floor((whole - view) / 2 + 0.5);
    const from = Math.max(0, Math.floor(offset / step) * step);
    const to = Math.min(whole, from + Math.ceil((Math.ceil(offset + view) - from) / step) * step);
    return [from, Math.max(1, to - from)];
  }

  function resize() {
    // At most MAX_RATIO canvas pixels to a CSS pixel: past two, a phone's
    // finer pixels are too small to see at arm's length, and every frame's
    // cost follows the canvas's pixels (the browser scales the canvas up).
    const dpr = Math.min(window.devicePixelRatio || 1, MAX_RATIO);
    const w = Math.max(1, Math.round(window.innerWidth * dpr));
    const h = Math.max(1, Math.round(window.innerHeight * dpr));
    const scale = Math.min(w / 1136, h / 640);
    // The fewest canvas pixels that make whole CSS pixels.
    let step = 1;
    while (step < 64 && Math.abs(step / dpr - Math.round(step / dpr)) > 1e-6) step++;
    if (step === 64) step = 1;
    const [x, cw] = viewSpan(w, 1136 * scale, step);
    const [y, ch] = viewSpan(h, 640 * scale, step);
    origin = [x, y];
    canvas.style.left = `${x / dpr}px`;
    canvas.style.top = `${y / dpr}px`;
    canvas.style.width = `${cw / dpr}px`;
    canvas.style.height = `${ch / dpr}px`;
    if (canvas.width !== cw || canvas.height !== ch) {
      canvas.width = cw;
      canvas.height = ch;
    }
    if (scale !== lastScale) {  // pictures are made again at the new scale
      lastScale = scale;
      for (const s of sprites) if (s) dropPictures(s.cache);
      sized.drop();
      texts.drop();
      measured.clear();
    }
    if (mod) mod._eg_resize(w, h);
    updateTurnCard();
    placeOverlays();
  }

  // A phone held upright: the field would be a thin strip, so ask for the
  // phone to be turned (tablets and desktops letterbox instead). A phone is
  // a small page on a touch screen or on a phone-sized screen; browsers
  // disagree on what they say of the pointer (some call a phone's fine), so
  // any one of the signs will do.
  function updateTurnCard() {
    const w = window.innerWidth, h = window.innerHeight;
    const small = (a, b) => Math.min(a, b) < 600;
    const touch = window.matchMedia('(pointer: coarse), (any-pointer: coarse)').matches ||
      navigator.maxTouchPoints > 0;
    const phone = small(w, h) && (touch || small(screen.width, screen.height));
    el('turn').hidden = !(h > w && phone);
    updatePause();
  }

  // The layout area in CSS pixels.
  function layoutBox() {
    const w = window.innerWidth, h = window.innerHeight;
    const scale = Math.min(w / 1136, h / 640);
    return { scale, x: (w - 1136 * scale) / 2, y: (h - 640 * scale) / 2 };
  }

  let advertKey = '';
  let advertState = [0, 0, 0, 0, 0, 0];
  function showAdverts(banner, l, t, r, b, card) {
    const key = `${banner}|${l}|${t}|${r}|${b}|${card}`;
    if (key === advertKey) return;
    advertKey = key;
    advertState = [banner, l, t, r, b, card];
    placeOverlays();
  }

  function placeOverlays() {
    const [banner, l, t, r, b, card] = advertState;
    const box = layoutBox();
    const bn = el('banner');
    bn.hidden = !banner;
    if (banner) {
      bn.style.left = `${box.x + l * box.scale}px`;
      bn.style.top = `${box.y + t * box.scale}px`;
      bn.style.width = `${(r - l) * box.scale}px`;
      bn.style.height = `${(b - t) * box.scale}px`;
      bn.style.fontSize = `${16 * box.scale}px`;
    }
    const cd = el('card');
    cd.hidden = !card;
    for (const o of [cd, el('over'), el('pause')]) {
      o.style.left = `${box.x}px`;
      o.style.top = `${box.y}px`;
      o.style.width = `${1136 * box.scale}px`;
      o.style.height = `${640 * box.scale}px`;
      o.style.fontSize = `${28 * box.scale}px`;
    }
  }

  // ---- pausing: a hidden tab, a page without focus, an upright phone

  let paused = false;
  let blurred = false;
  function updatePause() {
    const p = document.hidden || blurred || !el('turn').hidden;
    if (p === paused) return;
    paused = p;
    if (mod) mod._eg_pause(p ? 1 : 0);
    if (audio) {
      waiting = [];
      if (p) audio.suspend();
      else resumeAudio();
    }
  }

  // ---- input: mouse, touch and pen as one pointer; keys

  let pointerId = null;
  function toCanvas(e) {
    const rect = canvas.getBoundingClientRect();
    return [origin[0] + (e.clientX - rect.left) * (canvas.width / rect.width),
      origin[1] + (e.clientY - rect.top) * (canvas.height / rect.height)];
  }
  function send(kind, e) {
    const [x, y] = toCanvas(e);
    mod._eg_pointer(kind, x, y);
  }

  function listen() {
    canvas.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      unlockAudio();
      if (!el('over').hidden) {
        el('over').hidden = true;
        mod._eg_play_again();
        return;
      }
      if (pointerId !== null || e.button > 0) return;  // one pointer: the first down drives it
      pointerId = e.pointerId;
      try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* synthetic events */ }
      send(0, e);
    });
    canvas.addEventListener('pointermove', (e) => {
      if (e.pointerId === pointerId || (pointerId === null && e.pointerType === 'mouse')) send(2, e);
    });
    const up = (e) => {
      if (e.pointerId !== pointerId) return;
      pointerId = null;
      send(1, e);
    };
    canvas.addEventListener('pointerup', up);
    canvas.addEventListener('pointercancel', up);
    // No long-press menu, no double-tap zoom, no page scroll.
    for (const t of ['contextmenu', 'dblclick', 'gesturestart', 'selectstart']) {
      document.addEventListener(t, (e) => e.preventDefault());
    }
    document.addEventListener('touchmove', (e) => e.preventDefault(), { passive: false });

    window.addEventListener('keydown', (e) => {
      const code = KEYS[e.code] || (e.key === 'Escape' ? 8 : 0);
      if (!code) return;
      e.preventDefault();
      unlockAudio();
      if (!e.repeat) mod._eg_key(1, code);
    });
    window.addEventListener('keyup', (e) => {
      const code = KEYS[e.code] || (e.key === 'Escape' ? 8 : 0);
      if (!code) return;
      e.preventDefault();
      mod._eg_key(0, code);
    });
    // A phone's back gesture goes back in the page's history: it becomes
    // the game's back key, and the page stays.
    history.pushState({ eightGrounds: true }, '');
    window.addEventListener('popstate', () => {
      history.pushState({ eightGrounds: true }, '');
      mod._eg_key(1, 8);
      mod._eg_key(0, 8);
    });

    document.addEventListener('visibilitychange', updatePause);
    window.addEventListener('blur', () => { blurred = true; updatePause(); });
    window.addEventListener('focus', () => { blurred = false; updatePause(); });
    window.addEventListener('resize', resize);
    window.addEventListener('orientationchange', resize);
  }

  // ---- the loop: a draw at every animation frame of the display

  let last = null;
  function onAnimationFrame(ts) {
    requestAnimationFrame(onAnimationFrame);
    info.animationFrames++;
    const dt = last === null ? 0 : (ts - last) / 1000;
    last = ts;
    if (mod._eg_frame(dt) > 0) syncSaves();
  }

  // The module from the compile index.html began as the page opened; if
  // that failed (an old browser, a server that does not say
  // application/wasm), from the file's bytes.
  function instantiateWasm(imports, receive) {
    const early = window.egModule || Promise.resolve(null);
    early.then((m) => (m ? WebAssembly.instantiate(m, imports)
      : fetch('eightgrounds_web.wasm').then((r) => r.arrayBuffer())
        .then((bytes) => WebAssembly.instantiate(bytes, imports)).then((r) => r.instance)))
      .then((instance) => receive(instance))
      .catch((e) => {
        console.warn(`eightgrounds: the module did not start (${e})`);
        document.body.classList.add('failed');
      });
    return {};
  }

  async function start() {
    const fontsReady = Promise.all([
      new FontFace('EGSans', 'url(fonts/DejaVuSans-Bold.woff2)', { weight: 'bold' }).load(),
      new FontFace('EGSerif', 'url(fonts/DejaVuSerif-Bold.woff2)', { weight: 'bold' }).load(),
    ]).then((faces) => faces.forEach((f) => document.fonts.add(f)))
      .catch((e) => console.warn(`eightgrounds: fonts not loaded (${e}); using the system's`));
    // One tab at a time: another waits with a card until this one closes.
    await window.egStorage.claim(() => { el('other-tab').hidden = false; });
    el('other-tab').hidden = true;
    mod = await window.createEightGrounds({ host, print: console.log, printErr: console.warn,
      instantiateWasm });
    loadSaves(mod.FS);
    const flag = (name) => params.has(name) && params.get(name) !== '0' && params.get(name) !== 'false';
    const num = (name, d) => (params.has(name) ? parseInt(params.get(name), 10) || d : d);
    const replays = window.eightGroundsReplays;  // replays.js: the viewer and bug reports
    const ok = replays.watching() ? await replays.start(mod) : mod.ccall('eg_start', 'number',
      ['string', 'number', 'number', 'number', 'number', 'string', 'number', 'string', 'number'],
      [params.get('seed') || '', flag('no-ads') ? 1 : 0, flag('autoplay') ? 1 : 0,
        num('ground', 1), num('levels', 1), params.get('platform') || 'desktop', num('speed', 1),
        params.get('skill') || 'average', num('mode', 0)]);
    if (!ok) {
      document.body.classList.add('failed');
      return;
    }
    replays.attach(mod);
    if (!replays.watching()) await window.eightGroundsDaily.start(mod);
    resize();
    listen();
    await fontsReady;
    updatePause();
    requestAnimationFrame(onAnimationFrame);
  }

  if ('serviceWorker' in navigator && location.protocol !== 'file:' && !params.has('no-sw')) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn(`eightgrounds: ${e}`));
  }
  start();
})();
