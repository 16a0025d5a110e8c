#include "runtime/window/interpolate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace eg {
namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Angles in degrees take the short way round.
double lerpAngle(double a, double b, double t) {
  double d = std::fmod(b - a, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return b - d * (1 - t);
}

bool near(double a, double b) { return std::fabs(a - b) <= kJumpDistance; }

}  // namespace

void interpolate(const DrawnFrame& prev, const DrawnFrame& cur, double t, DrawnFrame& out) {
  out.commands = cur.commands;
  out.viewX = cur.viewX;
  out.viewY = cur.viewY;
  if (t >= 1) return;
  t = std::max(0.0, t);
  if (near(prev.viewX, cur.viewX) && near(prev.viewY, cur.viewY)) {
    out.viewX = lerp(prev.viewX, cur.viewX, t);
    out.viewY = lerp(prev.viewY, cur.viewY, t);
  }
  // Each instance's commands in the previous frame, in the order drawn: the
  // n-th command an instance draws now is matched with its n-th then.
  std::map<std::uint64_t, std::vector<const DrawCommand*>> before;
  for (const DrawCommand& c : prev.commands)
    if (c.owner != 0) before[c.owner].push_back(&c);
  std::map<std::uint64_t, std::size_t> seen;
  for (DrawCommand& c : out.commands) {
    if (c.owner == 0) continue;
    const std::size_t n = seen[c.owner]++;
    const auto it = before.find(c.owner);
    if (it == before.end() || n >= it->second.size()) continue;
    const DrawCommand& p = *it->second[n];
    if (p.type != c.type || p.layer != c.layer || p.sprite != c.sprite) continue;
    if (!near(p.x, c.x) || !near(p.y, c.y)) continue;
    if (c.type == DrawCommand::Type::Rect && (!near(p.x2, c.x2) || !near(p.y2, c.y2))) continue;
    c.x = lerp(p.x, c.x, t);
    c.y = lerp(p.y, c.y, t);
    c.x2 = lerp(p.x2, c.x2, t);
    c.y2 = lerp(p.y2, c.y2, t);
    // A scale that changes sign is a turn (a creature facing about): no blend.
    if ((p.xscale < 0) == (c.xscale < 0)) c.xscale = lerp(p.xscale, c.xscale, t);
    if ((p.yscale < 0) == (c.yscale < 0)) c.yscale = lerp(p.yscale, c.yscale, t);
    c.angle = lerpAngle(p.angle, c.angle, t);
    c.alpha = lerp(p.alpha, c.alpha, t);
  }
}

}  // namespace eg
