// Deterministic maths for the simulation.
//
// The C libraries of different platforms round sin, cos, atan2 and hypot
// differently in the last bit for a few percent of inputs, which is enough for
// two runs of the same game to part after a few thousand frames. These are our
// own, computed with + - * / and sqrt only (all exactly rounded by IEEE 754), so
// they give the same bits everywhere; each is within one last bit of the true
// value. Simulation code calls these and never the maths library's versions.
#pragma once

namespace eg::dm {

inline constexpr double kPi = 3.14159265358979311600e+00;
inline constexpr double kDegToRad = kPi / 180.0;

double sin(double x);
double cos(double x);
double atan(double x);
double atan2(double y, double x);
double hypot(double x, double y);
double exp(double x);
double log(double x);
// x to the power y for x > 0, as exp(y log x): the same bits everywhere, though
// a few last bits from the true value (enough for sound and charts).
double pow(double x, double y);

// Degree helpers, the unit the game's directions are kept in.
inline double sinDeg(double degrees) { return sin(degrees * kDegToRad); }
inline double cosDeg(double degrees) { return cos(degrees * kDegToRad); }
// The direction of (x, y) in degrees, in (-180, 180].
inline double atan2Deg(double y, double x) { return atan2(y, x) / kDegToRad; }

}  // namespace eg::dm
