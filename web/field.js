// The background of a frame (a field, a room's backdrop). Once it has
// stayed the same for a while (a menu, a still view) it is kept as a picture
// the size of the game's canvas and put down with one plain copy a frame.
// While it changes (the view moving over a field) it is painted straight on
// the canvas: painting the picture first costs a second copy and a flush,
// worth it only for a background that stays.
'use strict';
window.egField = (() => {
  // Where the browser can, the picture is an ImageBitmap: drawing a canvas
  // can cost a copy of the whole of it at every draw.
  const offscreen = typeof OffscreenCanvas === 'function' &&
    !!OffscreenCanvas.prototype.transferToImageBitmap;
  const layer = offscreen ? new OffscreenCanvas(1, 1) : document.createElement('canvas');
  const ctx = layer.getContext('2d', { alpha: false });
  let picture = layer;
  let frame = null;
  let origin = [0, 0];  // the canvas's corner in the game's coordinates
  const KEEP_AFTER = 20;  // frames the same before it is kept
  let keptKey = '';  // the background in `picture`
  let lastKey = '';  // the last frame's, painted straight
  let same = 0;  // frames running with lastKey

  // On `target`, with the game's coordinates set up, a canvas of
  // `width` x `height` pixels whose corner lies at `at`: black, then the
  // layout area (x, y, w, h) in colour, clipped to the area in whole
  // pixels. The black goes only where the colour does not cover whole
  // pixels (on a phone's CPU a fill of the canvas costs as much as a
  // picture of it); the clip is left for the caller to restore.
  function fill(target, at, width, height, [r, g, b, x, y, w, h]) {
    const l = Math.max(at[0], Math.ceil(x)), t = Math.max(at[1], Math.ceil(y));
    const rr = Math.min(at[0] + width, Math.floor(x + w)), bb = Math.min(at[1] + height, Math.floor(y + h));
    target.fillStyle = '#000';
    if (rr <= l || bb <= t) {
      target.fillRect(at[0], at[1], width, height);
    } else {
      target.fillRect(at[0], at[1], width, t - at[1]);
      target.fillRect(at[0], bb, width, at[1] + height - bb);
      target.fillRect(at[0], t, l - at[0], bb - t);
      target.fillRect(rr, t, at[0] + width - rr, bb - t);
    }
    target.save();
    target.beginPath();
    target.rect(Math.round(x), Math.round(y), Math.round(w), Math.round(h));
    target.clip();
    target.fillStyle = `rgb(${r},${g},${b})`;
    target.fillRect(x, y, w, h);
  }

  // The fills, then the pictures.
  function paint(target, width, height, draw) {
    target.setTransform(1, 0, 0, 1, -origin[0], -origin[1]);
    target.globalAlpha = 1;
    fill(target, origin, width, height, frame.fill);
    let complete = true;
    for (const args of frame.pictures) complete = draw(target, args) && complete;
    target.restore();
    return complete;
  }

  return {
    fill,
    // A frame's background: the canvas's size and where its corner lies in
    // the game's coordinates, the fill (colour and layout area), then the
    // pictures, each as the arguments of the page's sprite().
    begin(width, height, at, fill) {
      if (layer.width !== width || layer.height !== height || at[0] !== origin[0] ||
          at[1] !== origin[1]) {
        origin = at;
        layer.width = width;
        layer.height = height;
        keptKey = '';
      }
      frame = { fill, pictures: [] };
    },
    add(args) { frame.pictures.push(args); },
    // Puts the background on `target`. draw(ctx, args) draws one picture
    // and returns false when the picture is not there yet (painted again
    // next time).
    put(target, draw) {
      const key = JSON.stringify(frame);
      if (key !== keptKey) {
        const width = layer.width, height = layer.height;
        same = key === lastKey ? same + 1 : 0;
        if (same < KEEP_AFTER) {
          lastKey = paint(target, width, height, draw) ? key : '';
          return;
        }
        keptKey = paint(ctx, width, height, draw) ? key : '';
        if (offscreen) {
          if (picture !== layer) picture.close();
          picture = layer.transferToImageBitmap();
        }
      }
      target.drawImage(picture, origin[0], origin[1]);
    },
  };
})();
