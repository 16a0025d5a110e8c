/*
 * Carries drawing, sound, advert and reporting calls from C++ to the page in two layers: EM_JS
 * functions whose bodies run as JavaScript, and thin eg::js wrappers that keep those C-linkage
 * names out of the callers' way. Numbers cross as they are, text as a pointer decoded on the
 * JavaScript side, and sound samples as a window onto the module's memory. No state is kept here,
 * so the order of calls is the caller's to keep: beginFrame, the drawing, then endFrame, with
 * backgroundDone after the background sprites of a layered frame.
 */
#include "runtime/web/js.h"

#include <emscripten.h>

// Each forwards to the host object the page gave the module (Module.host).
// clang-format off
EM_JS(void, eg_js_begin, (int r, int g, int b, double x, double y, double w, double h,
                          int layered), {
  Module.host.beginFrame(r, g, b, x, y, w, h, layered);
});
EM_JS(void, eg_js_background_done, (), { Module.host.backgroundDone(); });
EM_JS(void, eg_js_end, (), { Module.host.endFrame(); });
EM_JS(void, eg_js_sprite, (int s, int sub, double x, double y, double w, double h, double px,
                           double py, int fx, int fy, double angle, int r, int g, int b,
                           double alpha, double scale, int background), {
  Module.host.sprite(s, sub, x, y, w, h, px, py, fx, fy, angle, r, g, b, alpha, scale,
                     background);
});
EM_JS(void, eg_js_rect, (double x, double y, double w, double h, int r, int g, int b,
                         double alpha, int filled, double thickness), {
  Module.host.rect(x, y, w, h, r, g, b, alpha, filled, thickness);
});
// UTF8ToString reads up to the terminating zero and builds a new JavaScript string, so s must be
// terminated, but its buffer may be reused once the call returns.
EM_JS(void, eg_js_text, (int font, double size, const char* s, double ax, double ay, double dx,
                         double dy, double xs, double ys, double angle, int r, int g, int b,
                         double alpha, double shadow), {
  Module.host.text(font, size, UTF8ToString(s), ax, ay, dx, dy, xs, ys, angle, r, g, b, alpha,
                   shadow);
});
// The one call that brings a value back: it runs synchronously, and a host method that returned
// nothing would arrive here as NaN.
EM_JS(double, eg_js_measure, (int font, double size, const char* s), {
  return Module.host.measure(font, size, UTF8ToString(s));
});
EM_JS(void, eg_js_adverts, (int banner, double l, double t, double r, double b, int card), {
  Module.host.adverts(banner, l, t, r, b, card);
});
EM_JS(void, eg_js_define_sprite, (int i, const char* name, int w, int h, int frames), {
  Module.host.defineSprite(i, UTF8ToString(name), w, h, frames);
});
EM_JS(void, eg_js_define_font, (int i, int bold, int serif), {
  Module.host.defineFont(i, bold, serif);
});
// HEAPF32 is indexed in floats while samples is a byte address, hence the shift by 2: address 4096
// with count 100 gives elements 1024 up to, not including, 1124. subarray is a view, not a copy,
// so the host has to copy whatever it keeps before the caller frees or reuses the buffer.
EM_JS(void, eg_js_define_sound, (const char* name, const float* samples, int count, int rate), {
  Module.host.defineSound(UTF8ToString(name), HEAPF32.subarray(samples >> 2, (samples >> 2) + count), rate);
});
EM_JS(void, eg_js_play_sound, (const char* name), { Module.host.playSound(UTF8ToString(name)); });
EM_JS(void, eg_js_open_url, (const char* url), { Module.host.openUrl(UTF8ToString(url)); });
EM_JS(void, eg_js_level_result, (const char* json), {
  Module.host.levelResult(UTF8ToString(json));
});
EM_JS(void, eg_js_status, (const char* json), { Module.host.status(UTF8ToString(json)); });
// clang-format on

namespace eg::js {

void beginFrame(int r, int g, int b, double x, double y, double w, double h, bool layered) {
  // The flag crosses as a number, so the page sees 1 or 0 and a strict comparison with true would
  // fail.
  eg_js_begin(r, g, b, x, y, w, h, layered ? 1 : 0);
}
void backgroundDone() { eg_js_background_done(); }
void endFrame() { eg_js_end(); }
void sprite(int s, int sub, double x, double y, double w, double h, double px, double py, int flipX,
            int flipY, double angle, int r, int g, int b, double alpha, double scale,
            bool background) {
  eg_js_sprite(s, sub, x, y, w, h, px, py, flipX, flipY, angle, r, g, b, alpha, scale,
               background ? 1 : 0);
}
void rect(double x, double y, double w, double h, int r, int g, int b, double alpha, int filled,
          double thickness) {
  eg_js_rect(x, y, w, h, r, g, b, alpha, filled, thickness);
}
void text(int font, double sizePx, const char* utf8, double ax, double ay, double dx, double dy,
          double xscale, double yscale, double angle, int r, int g, int b, double alpha,
          double shadow) {
  eg_js_text(font, sizePx, utf8, ax, ay, dx, dy, xscale, yscale, angle, r, g, b, alpha, shadow);
}
double measure(int font, double sizePx, const char* utf8) {
  return eg_js_measure(font, sizePx, utf8);
}
void adverts(int banner, double l, double t, double r, double b, int card) {
  eg_js_adverts(banner, l, t, r, b, card);
}
void defineSprite(int index, const char* name, int width, int height, int frames) {
  eg_js_define_sprite(index, name, width, height, frames);
}
void defineFont(int index, int bold, int serif) { eg_js_define_font(index, bold, serif); }
void defineSound(const char* name, const float* samples, int count, int rate) {
  eg_js_define_sound(name, samples, count, rate);
}
// Takes a terminated string: a caller holding a string_view must copy it into a std::string first,
// or the decoding runs past its end.
void playSound(const char* name) { eg_js_play_sound(name); }
void openUrl(const char* url) { eg_js_open_url(url); }
void levelResult(const char* json) { eg_js_level_result(json); }
void status(const char* json) { eg_js_status(json); }

}  // namespace eg::js
