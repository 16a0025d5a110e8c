// The letterbox bars of a screen wider (or taller) than the view: instead of
// black, the view's own edges carried on into them, darkened and blurred.
// Looks only; the view itself keeps its 1136 x 640 shape.
'use strict';
(function () {
  const game = document.getElementById('game');
  const bars = [document.getElementById('bar-a'), document.getElementById('bar-b')];
  if (!game || bars.some((b) => !b)) return;
  const kStrip = 0.06;  // the share of the view's width (or height) carried on
  let tick = 0;

  function place(bar, left, top, width, height) {
    const at = `${left},${top},${width},${height}`;
    if (bar.dataset.at === at) return;  // no restyle five times a second
    bar.dataset.at = at;
    bar.style.left = `${left}px`;
    bar.style.top = `${top}px`;
    bar.style.width = `${width}px`;
    bar.style.height = `${height}px`;
  }

  function paint() {
    window.requestAnimationFrame(paint);
    if (++tick % 6 !== 0) return;  // five times a second is enough for a blur
    const w = window.innerWidth, h = window.innerHeight;
    const scale = Math.min(w / 1136, h / 640);
    const vw = 1136 * scale, vh = 640 * scale;
    const x = (w - vw) / 2, y = (h - vh) / 2;
    const sideways = x >= 2, upright = !sideways && y >= 2;
    for (const b of bars) b.hidden = !(sideways || upright);
    if (!sideways && !upright) return;
    // Canvas pixels per CSS pixel, and where the canvas lies (it covers the
    // view, not the bars).
    const at = game.getBoundingClientRect();
    const k = game.width / Math.max(1, at.width);
    const cx = x - at.left, cy = y - at.top;
    const src = [
      // the strip of the view next to each bar, in canvas pixels
      sideways ? [cx * k, cy * k, vw * kStrip * k, vh * k] : [cx * k, cy * k, vw * k, vh * kStrip * k],
      sideways ? [(cx + vw * (1 - kStrip)) * k, cy * k, vw * kStrip * k, vh * k]
        : [cx * k, (cy + vh * (1 - kStrip)) * k, vw * k, vh * kStrip * k],
    ];
    const spots = sideways ? [[0, 0, Math.ceil(x), h], [Math.floor(x + vw), 0, Math.ceil(x) + 1, h]]
      : [[0, 0, w, Math.ceil(y)], [0, Math.floor(y + vh), w, Math.ceil(y) + 1]];
    bars.forEach((bar, i) => {
      place(bar, ...spots[i]);
      // A small picture, stretched and blurred by the page.
      // Set again only when they change: setting a canvas's size clears it
      // and makes the browser start it anew (the strip covers it whole).
      const bw = sideways ? 24 : 96, bh = sideways ? 96 : 24;
      if (bar.width !== bw) bar.width = bw;
      if (bar.height !== bh) bar.height = bh;
      const c = bar.getContext('2d');
      const [sx, sy, sw, sh] = src[i];
      if (sw < 1 || sh < 1) return;
      // Mirrored, so the bar starts with what the view's edge shows.
      c.save();
      if (sideways) {
        c.translate(bar.width, 0);
        c.scale(-1, 1);
      } else {
        c.translate(0, bar.height);
        c.scale(1, -1);
      }
      c.drawImage(game, sx, sy, sw, sh, 0, 0, bar.width, bar.height);
      c.restore();
    });
  }
  window.requestAnimationFrame(paint);
})();
