#include "runtime/sdl/raster.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "runtime/sha256.h"

namespace eg {
namespace {

constexpr double kMaxPixels = 16.0 * 1024 * 1024;

SDL_Surface* rasteriseSvg(const std::string& svg, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);  // leaves the source open
  SDL_RWclose(rw);
  return s;
}

}  // namespace

void rasterSize(double wUnits, double hUnits, double pixelsPerUnit, int maxW, int maxH, int& w,
                int& h) {
  double pw = std::max(1.0, std::round(wUnits * pixelsPerUnit));
  double ph = std::max(1.0, std::round(hUnits * pixelsPerUnit));
  double fit = std::min(1.0, std::sqrt(kMaxPixels / (pw * ph)));
  if (maxW > 0) fit = std::min(fit, maxW / pw);
  if (maxH > 0) fit = std::min(fit, maxH / ph);
  if (fit < 1) {
    pw = std::max(1.0, std::floor(pw * fit));
    ph = std::max(1.0, std::floor(ph * fit));
  }
  w = static_cast<int>(pw);
  h = static_cast<int>(ph);
}

namespace {

// Whether every pixel of a 32-bit surface with alpha is fully opaque.
bool fullyOpaque(SDL_Surface* s) {
  if (s->format->BytesPerPixel != 4 || s->format->Amask == 0) return s->format->Amask == 0;
  if (SDL_LockSurface(s) != 0) return false;
  const Uint32 mask = s->format->Amask;
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & mask) != mask) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(s);
  return opaque;
}

// Rearranges a rasterised picture's bytes, in place, from R G B A into the
// B G R A order of the window's pixels, so that the software renderer copies
// (opaque) or blends it through its fast paths, with no converted copy made
// on every draw. Returns the format the bytes are now in.
std::uint32_t toWindowOrder(SDL_Surface* s, bool opaque) {
  if (s->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_LockSurface(s) != 0)
    return s->format->format;
  for (int y = 0; y < s->h; ++y) {
    auto* p = static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    for (int x = 0; x < s->w; ++x, p += 4) std::swap(p[0], p[2]);
  }
  SDL_UnlockSurface(s);
  return opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
}
}  // namespace

RasterResult rasterisePicture(const RasterJob& job) {
  RasterResult r;
  r.index = job.index;
  r.generation = job.generation;
  r.tier = job.tier;
  r.svg = job.svg;
  if (!r.svg) {
    std::ifstream in(job.path, std::ios::binary);
    if (!in) {
      r.missing = true;
      return r;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // The rasteriser is not safe with hostile files: only the pictures the
    // game was built with reach it.
    if (job.sha256 && sha256Hex(ss.str()) != *job.sha256) {
      r.missing = true;
      r.warnings.push_back("the picture " + job.path +
                           " is not the one the game was built with; it is not drawn");
      return r;
    }
    r.svg = std::make_shared<const std::string>(ss.str());
  }
  if (job.strip) {
    r.strip = *job.strip;
  } else {
    // Learn the picture's proportions from a small rasterisation.
    SDL_Surface* probe = rasteriseSvg(*r.svg, 0, 128);
    if (!probe) {
      r.missing = true;
      r.warnings.push_back("cannot read picture " + job.path + ": " + IMG_GetError());
      return r;
    }
    const double aspect = static_cast<double>(probe->w) / probe->h;
    SDL_FreeSurface(probe);
    const double single = static_cast<double>(job.width) / job.height;
    const double strip = single * job.frames;
    r.strip = job.frames > 1 &&
              std::fabs(std::log(aspect / strip)) <= std::fabs(std::log(aspect / single));
    if (std::fabs(aspect / (r.strip ? strip : single) - 1) > 0.03)
      r.warnings.push_back("picture " + job.path + " is not proportioned like its sprite (" +
                           std::to_string(job.width) + "x" + std::to_string(job.height) + ", " +
                           std::to_string(job.frames) + " sub-images); it is stretched to fit");
  }
  int w = 1, h = 1;
  rasterSize(static_cast<double>(job.width) * (r.strip ? job.frames : 1), job.height,
             job.pixelsPerUnit, job.maxTextureW, job.maxTextureH, w, h);
  r.surface = rasteriseSvg(*r.svg, w, h);
  if (!r.surface) r.warnings.push_back("cannot rasterise " + job.path + ": " + IMG_GetError());
  if (r.surface) {
    r.opaque = fullyOpaque(r.surface);
    r.pixelFormat = toWindowOrder(r.surface, r.opaque);
  }
  return r;
}

// ---- the worker

RasterWorker::~RasterWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  for (RasterResult& r : done_) SDL_FreeSurface(r.surface);
}

void RasterWorker::submit(RasterJob job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

void RasterWorker::dropPending() {
  std::lock_guard lock(mutex_);
  jobs_.clear();
}

std::vector<RasterResult> RasterWorker::finished() {
  std::lock_guard lock(mutex_);
  std::vector<RasterResult> out;
  out.swap(done_);
  return out;
}

bool RasterWorker::idle() {
  std::lock_guard lock(mutex_);
  return jobs_.empty() && !busy_ && done_.empty();
}

void RasterWorker::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    RasterJob job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    RasterResult r = rasterisePicture(job);
    lock.lock();
    busy_ = false;
    if (stop_) {
      SDL_FreeSurface(r.surface);
      return;
    }
    done_.push_back(std::move(r));
  }
}

}  // namespace eg
