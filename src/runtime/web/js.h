#pragma once
// The browser side of the backend: functions of the page's host object
// (web/host.js), called from C++. Coordinates are canvas pixels.
#include <cstdint>

namespace eg::js {

// Start of a frame: clear to black, then fill the layout area (x, y, w, h) in
// colour and clip to it. Layered: the frame has a background, whose
// sprites come first (`background` set); the page keeps them ready with the
// fills and puts all down at backgroundDone().
void beginFrame(int r, int g, int b, double x, double y, double w, double h, bool layered);
void backgroundDone();
void endFrame();
// A picture: sub-image of sprite into the box (x, y, w, h), turned by angle
// degrees counter-clockwise about (x + px, y + py), mirrored as flagged;
// one of the frame's background when `background`.
void sprite(int sprite, int subimage, double x, double y, double w, double h, double px, double py,
            int flipX, int flipY, double angle, int r, int g, int b, double alpha, double scale,
            bool background);
void rect(double x, double y, double w, double h, int r, int g, int b, double alpha, int filled,
          double thickness);
// One line of text with its top-left corner at (dx, dy) from the anchor
// (ax, ay), the whole block scaled and turned about the anchor.
void text(int font, double sizePx, const char* utf8, double ax, double ay, double dx, double dy,
          double xscale, double yscale, double angle, int r, int g, int b, double alpha,
          double shadow);
double measure(int font, double sizePx, const char* utf8);
// The advert placeholders, as page overlays (layout units).
void adverts(int banner, double l, double t, double r, double b, int card);

void defineSprite(int index, const char* name, int width, int height, int frames);
void defineFont(int index, int bold, int serif);
void defineSound(const char* name, const float* samples, int count, int rate);
void playSound(const char* name);
void openUrl(const char* url);
void levelResult(const char* json);
void status(const char* json);

}  // namespace eg::js
