#pragma once
// A smooth (bilinear) stretch of 32-bit pixels, row by row, giving exactly
// the pixels SDL's own linear stretch (SDL_SoftStretchLinear) gives on
// x86-64, so that the software renderer can stretch a picture straight into
// the frame, any part of it, with no stretched copy in between.
//
// SDL's arithmetic, per channel: the picture is sampled at pixel centres in
// 16.16 fixed point; the two rows are mixed with 7-bit weights and the sum
// kept whole, then the two columns likewise, and the total shifted down by
// 14 (rounded down). Samples left of the first centre take the first column
// (or row) alone, and those beyond the last two the last one.
#include <cstdint>
#include <vector>

namespace eg {

class LinearStretch {
 public:
  // Whether this processor's SDL takes the path these pixels match.
  static bool matchesSdl();

  // A `srcW` x `srcH` picture stretched to `outW` x `outH` (all at least 1).
  void set(int srcW, int srcH, int outW, int outH);
  // Columns x0 .. x0 + n - 1 of the stretched picture's row y into out;
  // `src` is the picture's top-left pixel, `srcPitch` its row length in pixels.
  void row(const std::uint32_t* src, int srcPitch, int y, int x0, int n, std::uint32_t* out);
  // The two source rows row y mixes (the same one twice where it takes one).
  void rowsOf(int y, int& first, int& second) const;
  // The columns of the result that read any of source columns lo .. hi - 1:
  // x0 .. x1 - 1 (empty when none).
  void columnsReading(int lo, int hi, int& x0, int& x1) const;

 private:
  int srcW_ = 0, srcH_ = 0, outW_ = 0, outH_ = 0;
  int startH_ = 0, stepH_ = 0;
  // Per column of the result: the left of its two source columns, and its
  // weights as (left, right) pairs of 16-bit lanes, four channels' worth.
  std::vector<std::int32_t> left_;
  std::vector<std::uint16_t> weights_;
  // The row being made, mixed from its two source rows: 16-bit channels.
  std::vector<std::uint16_t> mixed_;
};

}  // namespace eg
