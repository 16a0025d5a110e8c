#include "runtime/random.h"

#include <utility>

namespace eg {
namespace {
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(std::uint64_t seed) {
  for (auto& s : s_) s = splitmix(seed);
}

std::uint64_t Random::next() {
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

long long Random::integer(long long lo, long long hi) {
  if (lo > hi) std::swap(lo, hi);
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
  if (span == 0) return static_cast<long long>(next());  // the full 64-bit range
  // Rejection sampling keeps every value equally likely: drop the low
  // 2^64 mod span raw values so that the rest divide evenly.
  const std::uint64_t reject = (0 - span) % span;
  std::uint64_t r;
  do {
    r = next();
  } while (r < reject);
  // Added in unsigned arithmetic: lo + an offset below the span never leaves
  // [lo, hi], but a signed sum could overflow on the way.
  return static_cast<long long>(static_cast<std::uint64_t>(lo) + r % span);
}

double Random::real(double lo, double hi) {
  const double unit = static_cast<double>(next() >> 11) * 0x1.0p-53;  // [0, 1)
  return lo + (hi - lo) * unit;
}

}  // namespace eg
