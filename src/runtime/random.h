#pragma once
// The game's one random generator. Ranges are mapped from raw bits by our own
// code so that every platform and standard library gives the same sequence.
#include <array>
#include <cstdint>
#include <initializer_list>

namespace eg {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);
  std::uint64_t next();  // 64 raw bits (xoshiro256**)
  // Uniform whole number between lo and hi, both included (order-insensitive).
  long long integer(long long lo, long long hi);
  // Uniform real in [lo, hi).
  double real(double lo, double hi);
  template <class T>
  T pick(std::initializer_list<T> items) {
    return *(items.begin() + integer(0, static_cast<long long>(items.size()) - 1));
  }
  // The generator's whole state (for state hashes).
  std::array<std::uint64_t, 4> state() const { return {s_[0], s_[1], s_[2], s_[3]}; }

 private:
  std::uint64_t s_[4]{};
};

}  // namespace eg
