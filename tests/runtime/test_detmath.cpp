// Deterministic maths: close to the system's library everywhere, the same bits
// on every platform, and the only trigonometry the simulation calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/detmath.h"

namespace eg {
namespace {

// Distance in representable doubles between a and b (0 when equal or both nan).
std::int64_t ulps(double a, double b) {
  if (a == b || (std::isnan(a) && std::isnan(b))) return 0;
  auto ordered = [](double v) {
    const auto i = std::bit_cast<std::int64_t>(v);
    return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
  };
  const std::int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

// A double with a random mantissa and sign and an exponent in [lo, hi).
double randomDouble(std::mt19937_64& g, int lo, int hi) {
  const double m = std::bit_cast<double>((g() >> 12) | 0x3ff0000000000000ull);  // [1, 2)
  const double v = std::ldexp(m, lo + static_cast<int>(g() % static_cast<unsigned>(hi - lo)));
  return (g() & 1) ? -v : v;
}

TEST(DetMath, WithinOneLastBitOfTheSystemLibrary) {
  std::mt19937_64 g(20261223);
  std::int64_t worst[4] = {0, 0, 0, 0};
  for (int i = 0; i < 400000; ++i) {
    // Angles as the game makes them (whole and half degrees) and arbitrary ones
    // up to 2^19, where the three-part reduction holds.
    const double x = (i % 2) ? static_cast<double>(g() % 14400) / 2 * dm::kDegToRad - 60
                             : randomDouble(g, -40, 19);
    const double y = randomDouble(g, -40, 40);
    const double x2 = randomDouble(g, -40, 40);
    const std::int64_t u[4] = {ulps(dm::sin(x), std::sin(x)), ulps(dm::cos(x), std::cos(x)),
                               ulps(dm::atan2(y, x2), std::atan2(y, x2)),
                               ulps(dm::hypot(x2, y), std::hypot(x2, y))};
    for (int k = 0; k < 4; ++k)
      if (u[k] > worst[k]) worst[k] = u[k];
  }
  EXPECT_LE(worst[0], 1) << "sin";
  EXPECT_LE(worst[1], 1) << "cos";
  EXPECT_LE(worst[2], 1) << "atan2";
  EXPECT_LE(worst[3], 1) << "hypot";
}

TEST(DetMath, ExpAndLogCloseToTheSystemLibrary) {
  // Sound and charts use these; exp and log keep to one last bit, pow (built
  // from them) to a few.
  std::mt19937_64 g(1223);
  std::int64_t worstExp = 0, worstLog = 0, worstPow = 0;
  for (int i = 0; i < 200000; ++i) {
    const double x = std::ldexp(static_cast<double>(g() >> 11), -53) * 1400 - 700;  // -700..700
    const double pos = std::fabs(randomDouble(g, -1060, 1020));
    const double base = 20 + static_cast<double>(g() % 4000),
                 power = static_cast<double>(g() % 1000) / 1000;
    worstExp = std::max(worstExp, ulps(dm::exp(x), std::exp(x)));
    worstLog = std::max(worstLog, ulps(dm::log(pos), std::log(pos)));
    worstPow = std::max(worstPow, ulps(dm::pow(base, power), std::pow(base, power)));
  }
  EXPECT_LE(worstExp, 1);
  EXPECT_LE(worstLog, 1);
  EXPECT_LE(worstPow, 16);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(dm::exp(0), 1.0);
  EXPECT_EQ(dm::exp(800), inf);
  EXPECT_EQ(dm::exp(-800), 0.0);
  EXPECT_EQ(dm::exp(-inf), 0.0);
  EXPECT_EQ(dm::log(1), 0.0);
  EXPECT_EQ(dm::log(0), -inf);
  EXPECT_EQ(dm::log(inf), inf);
  EXPECT_TRUE(std::isnan(dm::log(-1)));
  EXPECT_LE(ulps(dm::log(std::numeric_limits<double>::denorm_min()),
                 std::log(std::numeric_limits<double>::denorm_min())),
            1);
}

TEST(DetMath, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double huge = std::numeric_limits<double>::max();
  struct Case {
    double y, x;
  };
  // atan2 and hypot over the corners: zeros of both signs, infinities, nan,
  // subnormals, extremes.
  const double values[] = {0.0, -0.0, 1.0, -1.0, inf, -inf, nan, tiny, -tiny, huge, -huge, 1e-300};
  for (double y : values)
    for (double x : values) {
      EXPECT_LE(ulps(dm::atan2(y, x), std::atan2(y, x)), 1) << "atan2(" << y << ", " << x << ")";
      EXPECT_EQ(std::signbit(dm::atan2(y, x)), std::signbit(std::atan2(y, x)))
          << "atan2(" << y << ", " << x << ")";
      EXPECT_LE(ulps(dm::hypot(y, x), std::hypot(y, x)), 1) << "hypot(" << y << ", " << x << ")";
    }
  for (double x : {0.0, -0.0, tiny, -tiny, 1e-200, inf, -inf, nan}) {
    EXPECT_LE(ulps(dm::sin(x), std::sin(x)), 1) << "sin " << x;
    EXPECT_EQ(std::signbit(dm::sin(x)), std::signbit(std::sin(x))) << "sin " << x;
    EXPECT_LE(ulps(dm::cos(x), std::cos(x)), 1) << "cos " << x;
  }
  // The axis directions the game relies on.
  EXPECT_EQ(dm::atan2Deg(0, 1), 0.0);
  EXPECT_EQ(dm::atan2Deg(0, -1), 180.0);
  EXPECT_EQ(dm::atan2Deg(1, 0), 90.0);
  EXPECT_EQ(dm::cosDeg(0), 1.0);
  EXPECT_EQ(dm::sinDeg(0), 0.0);
  EXPECT_EQ(dm::hypot(3, 4), 5.0);
  // Far outside the game's range the result stays a sine: finite and bounded.
  EXPECT_LE(std::fabs(dm::sin(1e300)), 1.0);
  EXPECT_LE(std::fabs(dm::cos(-1e22)), 1.0);
}

TEST(DetMath, SameBitsOnEveryPlatform) {
  // A fingerprint of many results, taken on x86-64 Linux; any platform whose
  // arithmetic or compiler changed a single bit of any of them gets another.
  std::mt19937_64 g(7);
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](double v) {
    h ^= std::bit_cast<std::uint64_t>(v);
    h *= 1099511628211ull;
  };
  for (int i = 0; i < 20000; ++i) {
    const double x = randomDouble(g, -30, 18), y = randomDouble(g, -30, 30);
    mix(dm::sin(x));
    mix(dm::cos(x));
    mix(dm::atan2(y, x));
    mix(dm::hypot(x, y));
  }
  EXPECT_EQ(h, 0x03c7214c749e75caull) << std::hex << h;
}

// Everything whose numbers must match across platforms: every game folder,
// the runtime with what the window backends share, and the app.
std::vector<std::filesystem::path> simulationSources() {
  namespace fs = std::filesystem;
  const fs::path src = fs::path(EG_SOURCE_DIR) / "src";
  std::vector<fs::path> files;
  for (const char* dir :
       {"runtime", "core", "screens", "level", "wildlife", "arms", "store", "campaign"}) {
    if (!fs::exists(src / dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(src / dir)) {
      if (!e.is_regular_file()) continue;
      const auto rel = e.path().lexically_relative(src).generic_string();
      // The two platform backends draw through their own libraries; what
      // they share (sound synthesis included) must give the same bits too.
      if (rel.starts_with("runtime/sdl/") || rel.starts_with("runtime/web/") ||
          rel.starts_with("runtime/detmath."))
        continue;
      const auto ext = e.path().extension();
      if (ext == ".cpp" || ext == ".h" || ext == ".in") files.push_back(e.path());
    }
  }
  // The app too: the built-in player, replays and the balance report.
  for (const auto& e : fs::directory_iterator(src / "app"))
    if (e.path().extension() == ".cpp" || e.path().extension() == ".h") files.push_back(e.path());
  return files;
}

// A call of a maths-library function whose rounding differs between C
// libraries, qualified with std:: or not, but not one of ours (dm::) or a
// member of the same name.
const std::regex& platformMathsCall() {
  static const std::regex call(
      R"((^|[^\w.:>]|std::)(sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|expm1|log|log2|log10|log1p|logb|pow|hypot|cbrt|erf|erfc|tgamma|lgamma)[fl]?\s*\()");
  return call;
}

TEST(DetMath, SimulationCallsNoPlatformMaths) {
  const std::regex& call = platformMathsCall();
  const std::regex lineComment(R"(//.*$)");
  std::vector<std::string> found;
  const auto files = simulationSources();
  ASSERT_GT(files.size(), 20u);
  for (const auto& path : files) {
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const std::string code = std::regex_replace(line, lineComment, "");
      if (std::regex_search(code, call))
        found.push_back(path.string() + ":" + std::to_string(n) + ": " + line);
    }
  }
  std::ostringstream all;
  for (const auto& f : found) all << f << "\n";
  EXPECT_TRUE(found.empty()) << "use eg::dm (runtime/detmath.h) instead:\n" << all.str();
}

TEST(DetMath, TheSourceCheckSeesCalls) {
  // The check above catches the forms a call takes, and only calls.
  const std::regex& call = platformMathsCall();
  for (const char* bad : {"x = std::sin(a);", "y = atan2(a, b)", "h=hypot (a,b);", "powf(2, 3)"})
    EXPECT_TRUE(std::regex_search(std::string(bad), call)) << bad;
  for (const char* ok : {"dm::sin(a)", "s.cos(a)", "p->hypot(a)", "basin(3)", "explore(x)"})
    EXPECT_FALSE(std::regex_search(std::string(ok), call)) << ok;
}

}  // namespace
}  // namespace eg
