#pragma once
// Rasterising SVG pictures off the main thread. Parsing and rasterising are
// plain CPU work on surfaces, safe on any thread; only turning a surface
// into a texture must happen on the thread that draws.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace eg {

// A band of a rasterised picture kept in little memory, to be made again
// without the rasteriser: its first row and row count, then every row as
// (run length, pixel) pairs, pixels in the order they were handed out.
using PackedBand = std::vector<std::uint32_t>;

struct RasterJob {
  int index = -1;                // the sprite
  std::uint64_t generation = 0;  // the layout scale it is for
  std::string path;
  std::shared_ptr<const std::string> svg;  // the file's contents once read
  int width = 1, height = 1, frames = 1;   // sprite metadata, layout units
  std::optional<bool> strip;               // known once the file was looked at
  double pixelsPerUnit = 1;
  int tier = 4;  // the scale it is for, in quarters of the window's (told back in the result)
  int maxTextureW = 0, maxTextureH = 0;  // 0 = no limit
  // When set, the file read must have this SHA-256 (empty: no picture is
  // expected under that name) or it is not rasterised.
  std::optional<std::string> sha256;
  // Above 0: rasterised in bands of about this many rows, each handed out as
  // a result of its own as soon as it is done, so that the whole picture is
  // never held twice (once rasterised, once as a texture).
  int bandRows = 0;
  bool packBands = false;     // each band also packed into runs (field backgrounds)
  bool solidAllowed = false;  // a whole picture of one see-through pixel is told as such
  int band = 0;               // the band to rasterise (the worker goes through them all)
  // When set: the picture's bands as kept from an earlier rasterisation at
  // this scale, unpacked instead of rasterised.
  std::vector<std::shared_ptr<const PackedBand>> packed;
  std::uint32_t packedFormat = 0;
  int packedW = 0, packedH = 0;
};

struct RasterResult {
  int index = -1;
  std::uint64_t generation = 0;
  int tier = 4;
  std::shared_ptr<const std::string> svg;
  bool missing = false;  // no file, or not a readable SVG
  bool strip = true;     // sub-images side by side (else one picture for all)
  bool opaque = false;   // every pixel fully opaque: drawn without blending
  std::vector<std::string> warnings;
  SDL_Surface* surface = nullptr;  // owned by whoever holds the result
  // The order of the surface's bytes, which the worker rearranges in place
  // into the order the window's pixels have (the surface's own format field
  // still names the rasteriser's order): SDL_PIXELFORMAT_ARGB8888, or
  // SDL_PIXELFORMAT_RGB888 for an opaque picture.
  std::uint32_t pixelFormat = 0;
  // A band of a picture rasterised in bands: rows bandY .. bandY + the
  // surface's height of a fullW x fullH picture; band `band` of `bands`.
  int band = 0, bands = 1, bandY = 0, fullW = 0, fullH = 0;
  // The band packed (null when packing would not save much).
  std::shared_ptr<const PackedBand> packed;
  // A see-through picture whose every pixel is the same (a screen's dimmer):
  // that pixel, in the window's order (only asked for by `solidAllowed`).
  std::optional<std::uint32_t> solid;
};

// Reads (if needed), inspects and rasterises one picture (or the band of it
// the job names).
RasterResult rasterisePicture(const RasterJob& job);

// Packs a band (32-bit pixels) whose first row is y0 in the whole picture;
// null when its runs would take more than a quarter of its pixels' bytes.
std::shared_ptr<const PackedBand> packBand(SDL_Surface* band, int y0);
// A band made again from its packed form, w pixels wide (a 32-bit surface
// holding the pixels as they were packed); null on a malformed band.
SDL_Surface* unpackBand(const PackedBand& band, int w);

// The file with its root's view box and height narrowed to rows y0 .. y0 +
// rows of a picture `height` rows high; empty when the root does not give
// its view box, width and height as plain numbers.
std::string svgBand(const std::string& svg, int height, int y0, int rows);

// Pixel size for a picture: width x height layout units at pixelsPerUnit,
// kept within the texture limits and a pixel budget (huge backgrounds on
// huge screens get a slightly lower resolution rather than a giant texture).
void rasterSize(double wUnits, double hUnits, double pixelsPerUnit, int maxW, int maxH, int& w,
                int& h);

// Rasterises on up to `threads` background threads, started on the first
// job; results come out in the order they finish.
class RasterWorker {
 public:
  explicit RasterWorker(int threads = 1) : threads_(std::max(1, threads)) {}
  ~RasterWorker();
  RasterWorker(const RasterWorker&) = delete;
  RasterWorker& operator=(const RasterWorker&) = delete;

  void submit(RasterJob job);
  // Ahead of every job not started yet (a picture wanted on screen now); a
  // job for the same picture still waiting is dropped.
  void submitFirst(RasterJob job);
  // Waits until a result for picture `index` is finished or `timeout` passes;
  // true when one is waiting to be collected.
  bool waitFor(int index, std::chrono::microseconds timeout);
  void dropPending();  // forget jobs not started yet
  std::vector<RasterResult> finished();
  bool idle();  // nothing queued, running or waiting to be collected

 private:
  void run();
  void start();  // the threads, once
  std::mutex mutex_;
  std::condition_variable wake_, finished_, collected_;
  std::deque<RasterJob> jobs_;
  std::vector<RasterResult> done_;
  int busy_ = 0;
  bool stop_ = false;
  std::size_t threads_;
  std::vector<std::thread> running_;
};

}  // namespace eg
