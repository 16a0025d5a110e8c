/*
 * Turns a run's per-frame input into checksummed text and back. The recorder writes a line for a
 * frame that differs from what the earlier ones imply, and text() puts the header before those
 * lines and the end line after them. To read, parseReplay drives ReplayReader through the header,
 * the input lines and the checksum in file order, then keeps the text; cursors parse it a second
 * time as frames are asked for. Recorder and line parser share one rule for the held pointer, and
 * a change to one side alone would make playback drift from the run.
 */
#include "app/replay.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "core/save.h"
#include "runtime/numparse.h"
#include "runtime/safe_file.h"

#ifndef EG_VERSION
// A build that does not set its version calls itself "0", and then accepts replays that say "0"
// and no others.
#define EG_VERSION "0"
#endif

namespace eg {

namespace {

constexpr std::string_view kMagic = "eightgrounds-replay";

// 64-bit FNV-1a: xor first, then multiply, wrapping modulo 2^64. The unsigned char keeps bytes
// above 127 from being sign-extended. Any change here makes existing replays fail their checksum.
std::uint64_t fnv1a(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Fills the buffer from the last digit back, so leading zeros stay and the text has a fixed 16
// digits: 255 gives 00000000000000ff.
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
    // Seventeen significant digits identify any finite double, so for one of those the last try
    // succeeds at the latest.
    if (std::strtod(buf, nullptr) == v) break;
  }
  out.append(buf);
#else
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
#endif
}

void appendInt(std::string& out, std::int64_t v) {
  // Room for the longest value: a minus sign and 19 digits.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

template <class T>
bool parseNumber(std::string_view s, T& v) {
  if (s.empty()) return false;
  const auto r = fromChars(s.data(), s.data() + s.size(), v);
  // The whole text must be used up, so "12x" is refused rather than read as 12.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The words are views into the line, so its text must outlive them. Runs of spaces give no empty
// words, which is why parseInputLine may look at t[0] unchecked.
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

std::string replayChecksum(std::string_view summed) { return hex(fnv1a(summed)); }

// Eighths are exact in binary and need at most three decimals: 512.3 becomes 4098.4, rounds to
// 4098 and gives 512.25.
double quantisePointer(double v) { return std::round(v * 8) / 8; }

// ---------------------------------------------------------------- writing

ReplayRecorder::ReplayRecorder(ReplayHeader header) : header_(std::move(header)) {
  body_.reserve(1 << 16);
}

void ReplayRecorder::add(const FrameInput& in) {
  const std::int64_t frame = frames_++;
  // The held state a reader will work out by itself. A release wins over a press in the same
  // frame, and with neither the last state goes on. parseInputLine applies the same rule.
  const bool implied = in.released ? false : (in.pressed ? true : last_.pointerDown);
  const bool moved = in.x != last_.x || in.y != last_.y;
  if (in.pressed || in.released || implied != in.pointerDown || moved || !in.keysPressed.empty() ||
      !in.keysReleased.empty()) {
    // Counts the idle frames since the last written line. After a line for frame 0, lastLine_ is
    // 1, so a change in frame 4 writes 3.
    appendInt(body_, frame - lastLine_);
    lastLine_ = frame + 1;
    if (in.pressed) body_ += " p";
    if (in.released) body_ += " r";
    // Needed when the state changes without its event: the pointer was down, now it is up, but no
    // release was reported.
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
  // Just the lasting state is carried over. Presses, releases and keys belong to one frame, and
  // the reader starts a frame without them.
  last_.pointerDown = in.pointerDown;
  last_.x = in.x;
  last_.y = in.y;
}

// Builds a fresh copy and leaves the recorder as it was, so it can be called in mid-run and
// recording can go on.
std::string ReplayRecorder::text() const {
  std::string out;
  out.reserve(body_.size() + 256 + (header_.save ? header_.save->size() * 2 : 0));
  out += kMagic;
  out += ' ';
  appendInt(out, kReplayFormat);
  out += "\nversion " + header_.version + "\nplatform " + header_.platform + "\nseed ";
  out += std::to_string(header_.seed);
  if (header_.daily) out += "\ndaily " + *header_.daily;
  if (header_.tuned) out += "\ntuned " + *header_.tuned;
  if (!header_.save) {
    out += "\nsave none\n";
  } else {
    // Every piece between newlines, the one after the last too (empty when
    // the file ends in one), so that the lines join back to the same bytes.
    std::vector<std::string_view> lines;
    std::string_view s = *header_.save;
    for (;;) {
      const std::size_t nl = s.find('\n');
      // An empty save still gives one empty piece, written as "save 1", which keeps it apart from
      // "save none".
      lines.push_back(s.substr(0, nl));
      if (nl == std::string_view::npos) break;
      s = s.substr(nl + 1);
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
  // The sum covers everything up to the space after the frame count. ReplayReader::end cuts out
  // the same range, so nothing may be added between that space and this line.
  out += replayChecksum(out);
  out += '\n';
  return out;
}

// ---------------------------------------------------------------- reading

namespace {

// One input line: the idle frames before it, and its frame's input given the
// pointer's state (`held`) before it.
bool parseInputLine(std::string_view line, const FrameInput& held, std::int64_t& skip,
                    FrameInput& in, std::string& error) {
  const auto w = words(line);
  if (w.empty()) return error = "empty line in the input", false;
  if (!parseNumber(w[0], skip) || skip < 0)
    return error = "a line must start with a frame count", false;
  in = FrameInput{};
  // A line without an X,Y token leaves the pointer where it was, so the place starts from the held
  // one.
  in.pointerDown = held.pointerDown;
  in.x = held.x, in.y = held.y;
  // The p, r and ! tokens are just noted in the loop and settled after it, so their order on the
  // line does not matter.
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
      if (!parseNumber(t.substr(1), code))
        return error = "bad key token '" + std::string(t) + "'", false;
      (t[0] == 'k' ? in.keysPressed : in.keysReleased).push_back(code);
    } else {
      // Splits "512,300" at the comma. Infinities and NaN are refused, so they never reach the
      // simulation as a position.
      const std::size_t comma = t.find(',');
      if (comma == std::string_view::npos || !parseNumber(t.substr(0, comma), in.x) ||
          !parseNumber(t.substr(comma + 1), in.y) || !std::isfinite(in.x) || !std::isfinite(in.y))
        return error = "bad token '" + std::string(t) + "'", false;
    }
  }
  // The counterpart of the rule in ReplayRecorder::add; change both together. With the pointer
  // held, a line "0 !" implies down, and the flip makes it up.
  in.pointerDown = in.released ? false : (in.pressed ? true : held.pointerDown);
  if (flip) in.pointerDown = !in.pointerDown;
  return true;
}

// The lines of a replay's text, a line's end (LF, CR LF) left out.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // Steps to the next line. A newline at the very end gives no extra empty line, and a last line
  // without one still counts: "a\nb" and "a\nb\n" both give two lines.
  bool next() {
    if (pos_ >= text_.size()) return false;
    start_ = pos_;
    const std::size_t nl = text_.find('\n', pos_);
    raw_ = text_.substr(pos_, nl == std::string_view::npos ? std::string_view::npos : nl - pos_);
    pos_ = nl == std::string_view::npos ? text_.size() : nl + 1;
    line_ = raw_;
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    ++number_;
    return true;
  }
  std::string_view line() const { return line_; }
  std::string_view raw() const { return raw_; }  // with a carriage return kept
  std::size_t start() const { return start_; }   // where the line starts in the text
  int number() const { return number_; }
  std::string_view rest() const { return text_.substr(pos_); }  // what is not read yet

 private:
  std::string_view text_, line_, raw_;
  std::size_t pos_ = 0, start_ = 0;
  int number_ = 0;
};

// The steps of reading a replay, a record at a time. Each returns false with
// `error` set (the line number added by the caller).
struct ReplayReader {
  LineReader lines;
  std::string error;

  bool fail(std::string what) {
    error = std::move(what);
    return false;
  }

  bool header(std::string_view key, std::string_view& value) {
    if (!lines.next())
      return fail("the file is cut short before its '" + std::string(key) + "' line");
    const std::string_view l = lines.line();
    // The length test comes first, since l[key.size()] would otherwise read past a line that is
    // just the key.
    if (l.size() <= key.size() || l.substr(0, key.size()) != key || l[key.size()] != ' ')
      return fail("expected '" + std::string(key) + " ...'");
    value = l.substr(key.size() + 1);
    return true;
  }

  bool magic() {
    if (!lines.next() || lines.line().substr(0, kMagic.size()) != kMagic)
      return fail("not a replay of this game");
    const std::string_view l = lines.line();
    int format = 0;
    // substr throws when it starts past the end. A line of the 19 magic characters alone would
    // start at 20, so min makes it 19, and the empty rest fails as a missing number.
    if (!parseNumber(l.substr(std::min(l.size(), kMagic.size() + 1)), format))
      return fail("no format number after '" + std::string(kMagic) + "'");
    if (format != kReplayFormat)
      return fail("replay format " + std::to_string(format) + "; this game reads format " +
                  std::to_string(kReplayFormat));
    return true;
  }

  bool version(ReplayHeader& h) {
    std::string_view v;
    if (!header("version", v)) return false;
    // Stored before the comparison: on failure parseReplay resets the frames but not the header,
    // so a caller can still see the version.
    h.version = v;
    if (v != gameVersion())
      return fail("recorded by version " + std::string(v) + " of the game; this is version " +
                  std::string(gameVersion()) + ", which may play it differently");
    return true;
  }

  bool platform(ReplayHeader& h) {
    std::string_view v;
    if (!header("platform", v)) return false;
    if (v != "desktop" && v != "android" && v != "ios")
      return fail("unknown platform '" + std::string(v) + "'");
    h.platform = v;
    return true;
  }

  bool seed(ReplayHeader& h) {
    std::string_view v;
    if (!header("seed", v)) return false;
    if (!parseNumber(v, h.seed)) return fail("the seed is not a whole number");
    return true;
  }

  // The optional line of a daily run: its day.
  bool daily(ReplayHeader& h) {
    // Looks ahead without taking the line, so that when it is absent the next step still finds its
    // own.
    if (lines.rest().substr(0, 6) != "daily ") return true;
    std::string_view v;
    if (!header("daily", v)) return false;
    h.daily = std::string(v);
    return true;
  }

  // The line of a tuned balance run: the game's own numbers would not play
  // it back, so a game refuses it.
  bool tuned(ReplayHeader& h) {
    if (lines.rest().substr(0, 6) != "tuned ") return true;
    std::string_view v;
    if (!header("tuned", v)) return false;
    h.tuned = std::string(v);
    return fail("played with tuned numbers (" + *h.tuned +
                ") in a balance run: the game plays only its own");
  }

  bool save(ReplayHeader& h) {
    std::string_view v;
    if (!header("save", v)) return false;
    // Leaves h.save without a value, meaning no file, which is not the same as an empty one.
    if (v == "none") return true;
    std::size_t n = 0;
    if (!parseNumber(v, n)) return fail("'save' needs a line count or 'none'");
    std::string save;
    for (std::size_t i = 0; i < n; ++i) {
      if (!lines.next()) return fail("the save file is cut short");
      // The line as written, a carriage return of the save's own kept.
      const std::string_view l = lines.raw();
      if (l.substr(0, 2) != "> ") return fail("a save file line must start with '> '");
      save += l.substr(2);
      // Newlines go between the pieces, not after the last: "a", "b" and an empty piece give back
      // "a\nb\n".
      if (i + 1 < n) save += '\n';
    }
    h.save = std::move(save);
    return true;
  }

  // The input lines up to and with the end line: every one checked, the
  // frames counted (never past kMaxReplayFrames), the checksum compared.
  bool input(std::string_view text, std::size_t& bodyStart, std::size_t& bodySize,
             std::int64_t& total) {
    if (!lines.next() || lines.line() != "input") return fail("expected 'input'");
    // raw() still counts a carriage return, so one more byte, the newline, leads to the first
    // input line. If that newline is absent, the next read fails before the offset is used.
    bodyStart = lines.start() + lines.raw().size() + 1;
    FrameInput held, in;
    std::int64_t given = 0;  // frames the lines so far account for
    for (;;) {
      if (!lines.next()) return fail("the file is cut short: no 'end' line");
      const std::string_view l = lines.line();
      if (l.substr(0, 4) == "end " || l == "end") {
        bodySize = lines.start() - bodyStart;
        return end(text, given, total);
      }
      std::int64_t skip = 0;
      if (!parseInputLine(l, held, skip, in, error)) return false;
      // Written as a subtraction so that a huge count cannot overflow the sum. With 5183999 frames
      // given, a skip of 0 still fits the limit of 5184000 and a skip of 1 does not.
      if (skip > kMaxReplayFrames - given - 1) return fail(tooLong());
      given += skip + 1;
      held = in;
    }
  }

  bool end(std::string_view text, std::int64_t given, std::int64_t& total) {
    const auto w = words(lines.line());
    if (w.size() != 3 || !parseNumber(w[1], total) || total < 0)
      return fail("'end' needs the frame count and the checksum");
    if (total > kMaxReplayFrames) return fail(tooLong());
    // A total above the frames given is normal: the rest are idle frames after the last change.
    if (total < given) return fail("the frame count is smaller than the frames given");
    // The end line's part is "end ", the digits and one space: 8 bytes for "end 120 ". The bytes
    // are summed as they stand, carriage returns included.
    const std::string_view summed = text.substr(0, lines.start() + 4 + w[1].size() + 1);
    if (w[2] != replayChecksum(summed))
      return fail("the checksum does not match: the file was changed or damaged");
    return true;
  }

  static std::string tooLong() {
    return "more than " + std::to_string(kMaxReplayFrames) + " frames: longer than a replay can be";
  }
};

}  // namespace

// Reads one line ahead, so next() can tell an idle frame by comparing numbers. The cursor holds a
// view of the body, whose text must outlive it.
ReplayCursor::ReplayCursor(std::string_view body, std::int64_t total) : rest_(body), total_(total) {
  readLine();
}

void ReplayCursor::readLine() {
  lineFrame_ = -1;
  if (rest_.empty()) return;
  const std::size_t nl = rest_.find('\n');
  std::string_view line = rest_.substr(0, nl);
  rest_ = nl == std::string_view::npos ? std::string_view{} : rest_.substr(nl + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::int64_t skip = 0;
  std::string error;
  // The lines were checked when the replay was read; one that fails now
  // (never) ends the input there.
  if (!parseInputLine(line, held_, skip, lineInput_, error)) return;
  // Relies on frame_ already being one past the previous line's frame: after frame 0 it is 1, so
  // "3 r" lands on frame 4, as the recorder counted.
  lineFrame_ = frame_ + skip;
}

const FrameInput& ReplayCursor::next() {
  if (frame_ == lineFrame_) {
    current_ = std::move(lineInput_);
    // The order matters: held_ and frame_ must be up to date before readLine, which parses the
    // next line against them and refills lineInput_.
    held_ = current_;
    held_.keysPressed.clear(), held_.keysReleased.clear();
    ++frame_;
    readLine();
    return current_;
  }
  // An idle frame: the pointer held as it was, nothing new.
  current_.pressed = current_.released = false;
  current_.keysPressed.clear(), current_.keysReleased.clear();
  current_.pointerDown = held_.pointerDown;
  current_.x = held_.x, current_.y = held_.y;
  // Stops at the total, so position() does not run past it however often idle frames are asked
  // for.
  if (frame_ < total_) ++frame_;
  return current_;
}

std::string_view ReplayFrames::body() const {
  if (!text_) return {};
  return std::string_view(*text_).substr(bodyStart_, bodySize_);
}

FrameInput ReplayFrames::operator[](std::size_t i) const {
  const auto at = static_cast<std::int64_t>(i);
  // A cursor moves forward only, so an earlier index starts again at frame 0: after 12, asking for
  // 5 replays frames 0 to 5. As this moves seek_ even on a const object, threads must not index
  // the same one at once.
  if (at < seek_.position()) seek_ = cursor();
  while (seek_.position() < at) seek_.next();
  FrameInput in = seek_.next();
  if (seek_.position() != at + 1) seek_ = cursor();  // past the end
  return in;
}

ReplayFrames::iterator ReplayFrames::begin() const {
  iterator it;
  it.cursor_ = cursor();
  it.total_ = total_;
  // Plays frame 0 at once, since operator* shows what the cursor gave last. From here on the
  // cursor stays one frame ahead of at_.
  if (total_ > 0) it.cursor_.next();
  return it;
}

ReplayFrames::iterator ReplayFrames::end() const {
  iterator it;
  it.at_ = it.total_ = total_;
  return it;
}

ReplayFrames::iterator& ReplayFrames::iterator::operator++() {
  // The step onto the end leaves the cursor alone; iterators compare by at_, so end() needs no
  // cursor.
  if (++at_ < total_) cursor_.next();
  return *this;
}

bool parseReplay(std::string_view text, Replay& out, std::string& error) {
  out = Replay{};
  // A byte-order mark, as an editor may add one, is not part of the text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  ReplayReader r{LineReader(text), {}};
  ReplayFrames& f = out.frames;
  if (!r.magic()) {
    // The first line tells whether this is a replay at all.
    error = r.lines.number() == 0 || r.error == "not a replay of this game"
                ? r.error
                : "line " + std::to_string(r.lines.number()) + ": " + r.error;
    return false;
  }
  // The steps run in the order of the file's lines and stop at the first failure. Each one reads
  // on from where the step before it left off, so this order is the format.
  if (!r.version(out.header) || !r.platform(out.header) || !r.seed(out.header) ||
      !r.daily(out.header) || !r.tuned(out.header) || !r.save(out.header) ||
      !r.input(text, f.bodyStart_, f.bodySize_, f.total_)) {
    error = "line " + std::to_string(r.lines.number()) + ": " + r.error;
    // input() may already have set offsets and a total with no text behind them; the reset makes
    // the frames empty again.
    out.frames = ReplayFrames{};
    return false;
  }
  // A copy of its own, so the caller's text may go. Copies of the frames share it, which keeps the
  // views in their cursors valid.
  f.text_ = std::make_shared<const std::string>(text.substr(0, f.bodyStart_ + f.bodySize_));
  f.seek_ = f.cursor();
  return true;
}

bool loadReplay(const std::filesystem::path& path, Replay& out, std::string& error) {
  const FileRead r = readFileSafely(path, kMaxReplayBytes);
  if (r.status != FileRead::ok) {
    error = "cannot read replay '" + path.string() +
            "': " + (r.status == FileRead::absent ? std::string("no such file") : r.error);
    return false;
  }
  if (!parseReplay(r.bytes, out, error)) {
    error = path.string() + ": " + error;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- files

std::optional<std::string> readSaveFile(const std::filesystem::path& dir, std::string* error) {
  FileRead r = readFileSafely(dir / kSaveFileName, kMaxIniBytes);
  // An absent file is no error: the result is empty and the error text stays as it was, so a
  // caller can tell it from a refused read.
  if (r.status == FileRead::refused && error)
    *error = "cannot read " + (dir / kSaveFileName).string() + ": " + r.error;
  if (r.status != FileRead::ok) return std::nullopt;
  return std::move(r.bytes);
}

bool writeSaveFile(const std::filesystem::path& dir, const std::optional<std::string>& content) {
  std::error_code ec;
  if (!content) {
    // Removing a file that is not there sets no error code, so it counts as success.
    std::filesystem::remove(dir / kSaveFileName, ec);
    return !ec;
  }
  std::string error;
  return writeFileSafely(dir / kSaveFileName, *content, error);
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::string& error) {
  return writeFileSafely(path, text, error);
}

}  // namespace eg
