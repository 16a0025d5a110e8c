// The background of a frame (a field, a room's backdrop) kept ready as a
// picture the size of the game's canvas: painted again only when it changes
// (a new level, a new size), and put on the game's canvas with one plain
// copy a frame instead of two fills and a scaled picture.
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
  let shownKey = '';

  return {
    // A frame's background: the canvas black, the layout area (x, y, w, h)
    // in colour, then the pictures, each as the arguments of the page's
    // sprite().
    begin(width, height, fill) {
      if (layer.width !== width || layer.height !== height) {
        layer.width = width;
        layer.height = height;
        shownKey = '';
      }
      frame = { fill, pictures: [] };
    },
    add(args) { frame.pictures.push(args); },
    // Puts the background on `target`, painting it first when it differs
    // from the one kept. draw(ctx, args) draws one picture and returns
    // false when the picture is not there yet (painted again next time).
    put(target, draw) {
      const key = JSON.stringify(frame);
      if (key !== shownKey) {
        const [r, g, b, x, y, w, h] = frame.fill;
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.globalAlpha = 1;
        ctx.fillStyle = '#000';
        ctx.fillRect(0, 0, layer.width, layer.height);
        ctx.save();
        ctx.beginPath();
        ctx.rect(Math.round(x), Math.round(y), Math.round(w), Math.round(h));
        ctx.clip();
        ctx.fillStyle = `rgb(${r},${g},${b})`;
        ctx.fillRect(x, y, w, h);
        let complete = true;
        for (const args of frame.pictures) complete = draw(ctx, args) && complete;
        ctx.restore();
        shownKey = complete ? key : '';
        if (offscreen) {
          if (picture !== layer) picture.close();
          picture = layer.transferToImageBitmap();
        }
      }
      target.drawImage(picture, 0, 0);
    },
  };
})();
