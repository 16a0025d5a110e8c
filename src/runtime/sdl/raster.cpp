/*
 * Turns SVG text into 32-bit surfaces whose bytes are already in the window's order, either as
 * whole pictures or band by band. One function does a whole job: it unpacks kept runs if the job
 * has them, otherwise it reads the file, settles the strip question and the pixel size,
 * rasterises, then reorders and inspects the pixels. The worker's threads take jobs from a shared
 * queue and run that function with the mutex released. Results wait in a shared list until the
 * owner collects them, and collecting is also what lets a banded picture move on to its next band.
 */
#include "runtime/sdl/raster.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

#include "runtime/sha256.h"

namespace eg {
namespace {

// The pixel budget of one picture: 4096 x 4096, which is 64 MiB at four bytes a pixel.
constexpr double kMaxPixels = 16.0 * 1024 * 1024;

// The stream reads the string's own memory, so the string has to outlive the call. A width or
// height of 0 is worked out by the library from the other one and the picture's proportions. The
// caller frees the surface.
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
  // At least one pixel each way, which also keeps the divisions below away from zero.
  double pw = std::max(1.0, std::round(wUnits * pixelsPerUnit));
  double ph = std::max(1.0, std::round(hUnits * pixelsPerUnit));
  // The square root is there because the factor applies to both sides: 8192 x 8192 is four times
  // the budget, so fit is 0.5 and the result 4096 x 4096.
  double fit = std::min(1.0, std::sqrt(kMaxPixels / (pw * ph)));
  if (maxW > 0) fit = std::min(fit, maxW / pw);
  if (maxH > 0) fit = std::min(fit, maxH / ph);
  if (fit < 1) {
    // Rounded down, since rounding to nearest could step back over a limit just applied.
    pw = std::max(1.0, std::floor(pw * fit));
    ph = std::max(1.0, std::floor(ph * fit));
  }
  w = static_cast<int>(pw);
  h = static_cast<int>(ph);
}

namespace {

// Whether every pixel of a 32-bit surface with alpha is fully opaque.
bool fullyOpaque(SDL_Surface* s) {
  // Without an alpha mask nothing can be see-through, so the answer is yes; alpha in a pixel size
  // other than four bytes is answered no, which only means it gets blended.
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
  // When the bytes are in another order or cannot be locked they stay untouched, and the surface's
  // own format is returned to match.
  if (s->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_LockSurface(s) != 0)
    return s->format->format;
  for (int y = 0; y < s->h; ++y) {
    auto* p = static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    // Only red and blue change places: bytes 10 20 30 FF become 30 20 10 FF. Alpha stays in the
    // fourth byte.
    for (int x = 0; x < s->w; ++x, p += 4) std::swap(p[0], p[2]);
  }
  SDL_UnlockSurface(s);
  return opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
}

// The pixel every pixel of a 32-bit surface is, if they are all the same.
std::optional<std::uint32_t> onePixel(SDL_Surface* s) {
  // The lock is tried last, so no earlier refusal leaves the surface locked; the size test guards
  // the read of the first pixel below.
  if (s->format->BytesPerPixel != 4 || s->w <= 0 || s->h <= 0 || SDL_LockSurface(s) != 0)
    return std::nullopt;
  const std::uint32_t first = *static_cast<const std::uint32_t*>(s->pixels);
  bool same = true;
  for (int y = 0; y < s->h && same; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    same = std::all_of(row, row + s->w, [&](std::uint32_t p) { return p == first; });
  }
  SDL_UnlockSurface(s);
  return same ? std::optional<std::uint32_t>(first) : std::nullopt;
}

}  // namespace

namespace {

// The value of attribute `name` in a start tag, or npos.
std::size_t attributeValue(std::string_view tag, std::string_view name, std::size_t& length) {
  // Returns the offset of the value within the tag and sets length only on success. A match needs
  // white space before the name and =" right after it, so "width" is not found inside
  // "stroke-width"; single quotes or spaces around the equals sign count as not found.
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    const std::size_t eq = at + name.size();
    if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1])) ||
        tag.compare(eq, 2, "=\"") != 0)
      continue;
    const std::size_t end = tag.find('"', eq + 2);
    if (end == std::string_view::npos) return std::string_view::npos;
    length = end - (eq + 2);
    return eq + 2;
  }
  return std::string_view::npos;
}

// Plain numbers separated by spaces or commas, all of them, or none.
std::vector<double> numbers(std::string_view text) {
  std::vector<double> out;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (*p == ' ' || *p == ',') {
      ++p;
      continue;
    }
    double v = 0;
    const auto [next, ec] = std::from_chars(p, end, v);
    // Anything but a number at this point rejects the whole text, units included: "100px" reads
    // 100, then fails on the p and gives an empty list.
    if (ec != std::errc() || !std::isfinite(v)) return {};
    out.push_back(v);
    p = next;
  }
  return out;
}

// Writes the shortest text that reads back as the same double, independent of the locale, so the
// buffer is ample.
std::string number(double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

std::string svgBand(const std::string& svg, int height, int y0, int rows) {
  std::size_t open = svg.find("<svg");
  // Goes on past longer element names that merely begin with the same letters, until white space
  // follows.
  while (open != std::string::npos && open + 4 < svg.size() &&
         !std::isspace(static_cast<unsigned char>(svg[open + 4])))
    open = svg.find("<svg", open + 4);
  if (open == std::string::npos || height <= 0 || rows <= 0 || y0 < 0 || y0 + rows > height)
    return {};
  const std::size_t close = svg.find('>', open);
  if (close == std::string::npos) return {};
  const std::string_view tag(svg.data() + open, close - open);
  std::size_t boxLen = 0, heightLen = 0, widthLen = 0, unused = 0;
  const std::size_t box = attributeValue(tag, "viewBox", boxLen);
  const std::size_t high = attributeValue(tag, "height", heightLen);
  // A root with preserveAspectRatio is refused, because the band relies on the default fitting of
  // the box to the size.
  if (box == std::string_view::npos || high == std::string_view::npos ||
      attributeValue(tag, "width", widthLen) == std::string_view::npos ||
      attributeValue(tag, "preserveAspectRatio", unused) != std::string_view::npos)
    return {};
  const std::vector<double> view = numbers(tag.substr(box, boxLen));
  const std::vector<double> tall = numbers(tag.substr(high, heightLen));
  if (view.size() != 4 || view[3] <= 0 || tall.size() != 1 || tall[0] <= 0) return {};
  // Box and height shrink by the same share, so the scale stays that of the whole picture. For
  // viewBox "0 0 100 200", height 200 and rows 100 to 199 of 400, share is 0.25, the box becomes
  // "0 50 100 50" and the height 50.
  const double share = static_cast<double>(rows) / height;
  const std::string newBox = number(view[0]) + " " + number(view[1] + view[3] * y0 / height) + " " +
                             number(view[2]) + " " + number(view[3] * share);
  const std::string newHeight = number(tall[0] * share);
  // Both values replaced from the later one back, so the earlier offset holds.
  std::string out(tag);
  if (box > high) {
    out.replace(box, boxLen, newBox);
    out.replace(high, heightLen, newHeight);
  } else {
    out.replace(high, heightLen, newHeight);
    out.replace(box, boxLen, newBox);
  }
  return svg.substr(0, open) + out + svg.substr(close);
}

std::shared_ptr<const PackedBand> packBand(SDL_Surface* s, int y0) {
  if (s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return nullptr;
  auto out = std::make_shared<PackedBand>();
  out->push_back(static_cast<std::uint32_t>(y0));
  out->push_back(static_cast<std::uint32_t>(s->h));
  // Counted in 32-bit words, with 2 for the header: a 100 x 40 band may take 1002. A run costs two
  // words, so runs must average about eight pixels or more.
  const std::size_t limit = static_cast<std::size_t>(s->w) * s->h / 4 + 2;
  for (int y = 0; y < s->h && out->size() <= limit; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    // Runs end with the row even if the next row goes on in the same pixel; unpackBand relies on
    // this.
    for (int x = 0; x < s->w;) {
      int end = x + 1;
      while (end < s->w && row[end] == row[x]) ++end;
      out->push_back(static_cast<std::uint32_t>(end - x));
      out->push_back(row[x]);
      x = end;
    }
  }
  SDL_UnlockSurface(s);
  if (out->size() > limit) return nullptr;
  out->shrink_to_fit();
  return out;
}

SDL_Surface* unpackBand(const PackedBand& p, int w) {
  // The row count comes from the data, so it is bounded before it sizes an allocation.
  if (p.size() < 2 || w <= 0 || p[1] == 0 || p[1] > 1u << 16) return nullptr;
  const int rows = static_cast<int>(p[1]);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, rows, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  std::size_t at = 2;
  for (int y = 0; y < rows; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(s->pixels) +
                                                 static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < w;) {
      // A length of 0 would never advance x, and one longer than the rest of the row would write
      // past it.
      if (at + 1 >= p.size() || p[at] == 0 || p[at] > static_cast<std::uint32_t>(w - x)) {
        SDL_FreeSurface(s);
        return nullptr;
      }
      std::fill(row + x, row + x + p[at], p[at + 1]);
      x += static_cast<int>(p[at]);
      at += 2;
    }
  }
  // Words left over mean the width does not fit the packed data.
  if (at != p.size()) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

RasterResult rasterisePicture(const RasterJob& job) {
  RasterResult r;
  r.index = job.index;
  r.generation = job.generation;
  r.tier = job.tier;
  r.svg = job.svg;
  if (!job.packed.empty()) {
    // Made before at this scale: unpacked, band by band.
    const int bands = static_cast<int>(job.packed.size());
    const int band = std::clamp(job.band, 0, bands - 1);
    r.strip = job.strip.value_or(true);
    // An entry may be null, as packBand returns for a band not worth packing; such a band is
    // rasterised below if the SVG text is at hand.
    if (job.packed[static_cast<std::size_t>(band)])
      r.surface = unpackBand(*job.packed[static_cast<std::size_t>(band)], job.packedW);
    if (r.surface) {
      r.band = band;
      r.bands = bands;
      r.bandY = static_cast<int>((*job.packed[static_cast<std::size_t>(band)])[0]);
      r.fullW = job.packedW;
      r.fullH = job.packedH;
      r.pixelFormat = job.packedFormat;
      r.opaque = job.packedFormat == SDL_PIXELFORMAT_RGB888;
      r.packed = job.packed[static_cast<std::size_t>(band)];
      if (job.solidAllowed && bands == 1 && !r.opaque) r.solid = onePixel(r.surface);
      return r;
    }
    if (!r.svg) return r;  // nothing to make it from: reported as not rasterised
  }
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
  // A known answer skips the probe and its warning, so the later bands of a picture do not repeat
  // either.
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
    // Logarithms make twice as wide and half as wide equally far off. A 64 x 64 sprite with 4
    // frames has ratios 1 and 4; a picture of ratio 3 is 1.10 from the first and 0.29 from the
    // second, so it is a strip. A tie also counts as a strip.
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
  if (job.bandRows > 0 && job.bandRows < h) {
    const int rows = std::max(1, job.bandRows);
    // Rounded up, the last band taking what is left: 1000 rows in bands of 300 make 4 bands, the
    // last with 100 rows from row 900.
    const int bands = (h + rows - 1) / rows;
    const int band = std::clamp(job.band, 0, bands - 1);
    const int y0 = band * rows, here = std::min(rows, h - y0);
    if (const std::string part = svgBand(*r.svg, h, y0, here); !part.empty()) {
      r.surface = rasteriseSvg(part, w, here);
      if (r.surface && (r.surface->w != w || r.surface->h != here)) {
        SDL_FreeSurface(r.surface);  // not the rows asked for: the whole picture instead
        r.surface = nullptr;
      } else if (r.surface) {
        r.band = band;
        r.bands = bands;
        r.bandY = y0;
        r.fullW = w;
        r.fullH = h;
      }
    }
  }
  // Also the fallback when a band could not be cut or came out in the wrong size. bands is then
  // still 1, which tells the worker that nothing follows.
  if (!r.surface) r.surface = rasteriseSvg(*r.svg, w, h);
  if (!r.surface) r.warnings.push_back("cannot rasterise " + job.path + ": " + IMG_GetError());
  if (r.surface) {
    r.opaque = fullyOpaque(r.surface);
    // Has to come before packing and the single-pixel test, as both store pixels that are later
    // taken to be in the window's order.
    r.pixelFormat = toWindowOrder(r.surface, r.opaque);
    if (r.bands > 1 && job.packBands) r.packed = packBand(r.surface, r.bandY);
    if (job.solidAllowed && r.bands == 1 && !r.opaque) r.solid = onePixel(r.surface);
  }
  return r;
}

// ---- the worker

RasterWorker::~RasterWorker() {
  {
    // Set under the mutex, so a thread between testing its condition and going to sleep cannot
    // miss it.
    std::lock_guard lock(mutex_);
    stop_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  finished_.notify_all();
  collected_.notify_all();
  // Joined before the results are freed, because a thread may be using the list until it ends. A
  // rasterisation under way is waited for.
  for (std::thread& t : running_) t.join();
  for (RasterResult& r : done_) SDL_FreeSurface(r.surface);
}

// Called with mutex_ held; a new thread blocks on it until the submitter lets go.
void RasterWorker::start() {
  while (running_.size() < threads_) running_.emplace_back([this] { run(); });
}

void RasterWorker::submit(RasterJob job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    start();
  }
  wake_.notify_one();
}

void RasterWorker::submitFirst(RasterJob job) {
  {
    std::lock_guard lock(mutex_);
    // Only waiting jobs are removed. One already running for the same picture still delivers its
    // result.
    std::erase_if(jobs_, [&](const RasterJob& j) { return j.index == job.index; });
    jobs_.push_front(std::move(job));
    start();
  }
  wake_.notify_one();
}

bool RasterWorker::waitFor(int index, std::chrono::microseconds timeout) {
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping too, so a result already there returns at once. It is
  // left in the list for finished() to hand out.
  return finished_.wait_for(lock, timeout, [&] {
    return std::any_of(done_.begin(), done_.end(),
                       [&](const RasterResult& r) { return r.index == index; });
  });
}

void RasterWorker::dropPending() {
  std::lock_guard lock(mutex_);
  // A picture already started is not stopped, and its remaining bands still come.
  jobs_.clear();
}

std::vector<RasterResult> RasterWorker::finished() {
  std::vector<RasterResult> out;
  {
    std::lock_guard lock(mutex_);
    out.swap(done_);
  }
  // Wakes threads holding back their next band until the previous one was taken; without it a
  // banded picture would stall. The surfaces now belong to the caller.
  collected_.notify_all();
  return out;
}

bool RasterWorker::idle() {
  std::lock_guard lock(mutex_);
  // busy_ stays raised while a thread waits between two bands, so a half-delivered picture is not
  // idle.
  return jobs_.empty() && busy_ == 0 && done_.empty();
}

void RasterWorker::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    RasterJob job = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    // Released for the slow work only, so that submitting and collecting never wait for a
    // rasterisation.
    lock.unlock();
    RasterResult r = rasterisePicture(job);
    // A picture in bands: the rest of them, each handed out when done.
    for (int band = 1;; ++band) {
      // Copied now, since r is moved into the list before they are needed.
      const int bands = r.bands;
      const std::shared_ptr<const std::string> svg = r.svg;
      const bool strip = r.strip;
      lock.lock();
      // A result finished after the stop is freed here and never listed.
      if (stop_) {
        SDL_FreeSurface(r.surface);
        --busy_;
        return;
      }
      const int index = r.index;
      done_.push_back(std::move(r));
      finished_.notify_all();
      // With 3 bands, the passes hand out bands 0, 1 and 2 and the third leaves with band at 3.
      // The lock is held on leaving, as the counter and the next wait need.
      if (band >= bands) break;
      // One band waiting to be collected at a time, so that the bands of a
      // picture made quickly (unpacked) are never all held at once.
      collected_.wait(lock, [&] {
        return stop_ || std::none_of(done_.begin(), done_.end(),
                                     [&](const RasterResult& d) { return d.index == index; });
      });
      lock.unlock();
      // Handing on the text and the strip answer saves reading and probing the file again for each
      // band.
      job.svg = svg;
      job.strip = strip;
      job.band = band;
      r = rasterisePicture(job);
    }
    --busy_;
  }
}

}  // namespace eg
