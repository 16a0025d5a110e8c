#include "app/replay.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/save.h"
#include "runtime/numparse.h"

#ifndef EG_VERSION
#define EG_VERSION "0"
#endif

namespace eg {

namespace {

constexpr std::string_view kMagic = "eightgrounds-replay";

std::uint64_t fnv1a(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

std::string hex(std::uint64_t v) {
  char buf[17];
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 15; i >= 0; --i, v >>= 4) buf[i] = kDigits[v & 15];
  buf[16] = 0;
  return buf;
}

// The shortest text that reads back as the same double.
void appendNumber(std::string& out, double v) {
  char buf[32];
#ifdef __EMSCRIPTEN__
  // Its standard library has no floating-point to_chars: the fewest
  // significant digits that read back as the same double.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  out.append(buf);
#else
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
#endif
}

void appendInt(std::string& out, std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

template <class T>
bool parseNumber(std::string_view s, T& v) {
  if (s.empty()) return false;
  const auto r = fromChars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::string gameVersion() { return EG_VERSION; }

double quantisePointer(double v) { return std::round(v * 8) / 8; }

// ---------------------------------------------------------------- writing

ReplayRecorder::ReplayRecorder(ReplayHeader header) : header_(std::move(header)) {
  body_.reserve(1 << 16);
}

void ReplayRecorder::add(const FrameInput& in) {
  const std::int64_t frame = frames_++;
  const bool implied = in.released ? false : (in.pressed ? true : last_.pointerDown);
  const bool moved = in.x != last_.x || in.y != last_.y;
  if (in.pressed || in.released || implied != in.pointerDown || moved || !in.keysPressed.empty() ||
      !in.keysReleased.empty()) {
    appendInt(body_, frame - lastLine_);
    lastLine_ = frame + 1;
    if (in.pressed) body_ += " p";
    if (in.released) body_ += " r";
    if (implied != in.pointerDown) body_ += " !";
    if (moved) {
      body_ += ' ';
      appendNumber(body_, in.x);
      body_ += ',';
      appendNumber(body_, in.y);
    }
    for (int k : in.keysPressed) body_ += " k", appendInt(body_, k);
    for (int k : in.keysReleased) body_ += " K", appendInt(body_, k);
    body_ += '\n';
  }
  last_.pointerDown = in.pointerDown;
  last_.x = in.x;
  last_.y = in.y;
}

std::string ReplayRecorder::text() const {
  std::string out;
  out.reserve(body_.size() + 256 + (header_.save ? header_.save->size() * 2 : 0));
  out += kMagic;
  out += ' ';
  appendInt(out, kReplayFormat);
  out += "\nversion " + header_.version + "\nplatform " + header_.platform + "\nseed ";
  out += std::to_string(header_.seed);
  if (header_.daily) out += "\ndaily " + *header_.daily;
  if (!header_.save) {
    out += "\nsave none\n";
  } else {
    std::vector<std::string_view> lines;
    std::string_view s = *header_.save;
    while (!s.empty()) {
      const std::size_t nl = s.find('\n');
      lines.push_back(s.substr(0, nl));
      s = nl == std::string_view::npos ? std::string_view{} : s.substr(nl + 1);
    }
    out += "\nsave " + std::to_string(lines.size()) + "\n";
    for (std::string_view l : lines) {
      out += "> ";
      out += l;
      out += '\n';
    }
  }
  out += "input\n";
  out += body_;
  // Frames after the last change are counted by the end line.
  out += "end " + std::to_string(frames_) + " ";
  out += hex(fnv1a(out));
  out += '\n';
  return out;
}

// ---------------------------------------------------------------- reading

bool parseReplay(std::string_view text, Replay& out, std::string& error) {
  out = Replay{};
  std::size_t pos = 0;
  int lineNo = 0;
  std::string_view line;
  const auto nextLine = [&]() {
    if (pos >= text.size()) return false;
    const std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      line = text.substr(pos);
      pos = text.size();
    } else {
      line = text.substr(pos, nl - pos);
      pos = nl + 1;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lineNo;
    return true;
  };
  const auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  const auto header = [&](std::string_view key, std::string_view& value) {
    if (!nextLine())
      return fail("the file is cut short before its '" + std::string(key) + "' line");
    if (line.substr(0, key.size() + 1) != std::string(key) + " ")
      return fail("expected '" + std::string(key) + " ...'");
    value = line.substr(key.size() + 1);
    return true;
  };

  if (!nextLine() || line.substr(0, kMagic.size()) != kMagic) {
    error = "not a replay of this game";
    return false;
  }
  int format = 0;
  if (!parseNumber(line.substr(std::min(line.size(), kMagic.size() + 1)), format))
    return fail("no format number after '" + std::string(kMagic) + "'");
  if (format != kReplayFormat)
    return fail("replay format " + std::to_string(format) + "; this game reads format " +
                std::to_string(kReplayFormat));
  std::string_view v;
  if (!header("version", v)) return false;
  out.header.version = v;
  if (v != gameVersion())
    return fail("recorded by version " + std::string(v) + " of the game; this is version " +
                std::string(gameVersion()) + ", which may play it differently");
  if (!header("platform", v)) return false;
  if (v != "desktop" && v != "android" && v != "ios")
    return fail("unknown platform '" + std::string(v) + "'");
  out.header.platform = v;
  if (!header("seed", v)) return false;
  if (!parseNumber(v, out.header.seed)) return fail("the seed is not a whole number");
  if (text.substr(pos, 6) == "daily ") {
    if (!header("daily", v)) return false;
    out.header.daily = std::string(v);
  }
  if (!header("save", v)) return false;
  if (v != "none") {
    std::size_t n = 0;
    if (!parseNumber(v, n)) return fail("'save' needs a line count or 'none'");
    std::string save;
    for (std::size_t i = 0; i < n; ++i) {
      if (!nextLine()) return fail("the save file is cut short");
      if (line.substr(0, 2) != "> ") return fail("a save file line must start with '> '");
      save += line.substr(2);
      if (i + 1 < n) save += '\n';
    }
    out.header.save = std::move(save);
  }
  if (!nextLine() || line != "input") return fail("expected 'input'");

  FrameInput state;
  for (;;) {
    const std::size_t lineStart = pos;
    if (!nextLine()) return fail("the file is cut short: no 'end' line");
    const auto w = words(line);
    if (!w.empty() && w[0] == "end") {
      std::int64_t total = 0;
      if (w.size() != 3 || !parseNumber(w[1], total))
        return fail("'end' needs the frame count and the checksum");
      if (total < static_cast<std::int64_t>(out.frames.size()))
        return fail("the frame count is smaller than the frames given");
      std::string_view sumText = text.substr(0, lineStart + 4 + w[1].size() + 1);
      if (w[2] != hex(fnv1a(sumText)))
        return fail("the checksum does not match: the file was changed or damaged");
      FrameInput idle;
      idle.pointerDown = state.pointerDown;
      idle.x = state.x, idle.y = state.y;
      out.frames.resize(static_cast<std::size_t>(total), idle);
      return true;
    }
    if (w.empty()) return fail("empty line in the input");
    std::int64_t skip = 0;
    if (!parseNumber(w[0], skip) || skip < 0) return fail("a line must start with a frame count");
    if (skip > 100'000'000) return fail("implausible gap of frames");
    FrameInput idle;
    idle.pointerDown = state.pointerDown;
    idle.x = state.x, idle.y = state.y;
    out.frames.insert(out.frames.end(), static_cast<std::size_t>(skip), idle);
    FrameInput in = idle;
    bool flip = false;
    for (std::size_t i = 1; i < w.size(); ++i) {
      const std::string_view t = w[i];
      if (t == "p") {
        in.pressed = true;
      } else if (t == "r") {
        in.released = true;
      } else if (t == "!") {
        flip = true;
      } else if (t[0] == 'k' || t[0] == 'K') {
        int code = 0;
        if (!parseNumber(t.substr(1), code)) return fail("bad key token '" + std::string(t) + "'");
        (t[0] == 'k' ? in.keysPressed : in.keysReleased).push_back(code);
      } else {
        const std::size_t comma = t.find(',');
        if (comma == std::string_view::npos || !parseNumber(t.substr(0, comma), in.x) ||
            !parseNumber(t.substr(comma + 1), in.y) || !std::isfinite(in.x) || !std::isfinite(in.y))
          return fail("bad token '" + std::string(t) + "'");
      }
    }
    in.pointerDown = in.released ? false : (in.pressed ? true : state.pointerDown);
    if (flip) in.pointerDown = !in.pointerDown;
    state = in;
    out.frames.push_back(std::move(in));
  }
}

bool loadReplay(const std::filesystem::path& path, Replay& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot open replay '" + path.string() + "'";
    return false;
  }
  std::ostringstream ss;
  ss << f.rdbuf();
  if (!parseReplay(ss.str(), out, error)) {
    error = path.string() + ": " + error;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- files

std::optional<std::string> readSaveFile(const std::filesystem::path& dir) {
  std::ifstream f(dir / kSaveFileName, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool writeSaveFile(const std::filesystem::path& dir, const std::optional<std::string>& content) {
  std::error_code ec;
  if (!content) {
    std::filesystem::remove(dir / kSaveFileName, ec);
    return !ec;
  }
  std::string error;
  return writeFileAtomically(dir / kSaveFileName, *content, error);
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::string& error) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) {
      error = "cannot write '" + tmp.string() + "'";
      return false;
    }
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    f.flush();
    if (!f) {
      error = "cannot write '" + tmp.string() + "' (disk full?)";
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    error = "cannot write '" + path.string() + "': " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace eg
