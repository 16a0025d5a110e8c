#pragma once
// Replays: a run written down as what it started from (game version,
// platform, seed, the save file) and the input of every frame in which the
// input changed. The simulation is deterministic, so that is the whole run.
//
// The file is plain text:
//
//   eightgrounds-replay 1
//   version 0.1.0
//   platform desktop
//   seed 12345
//   daily 2027-01-03        (a daily run, and its day; absent otherwise)
//   tuned cheap.tune        (a balance run with other numbers: no game plays it)
//   save 3                  (lines of the save file that follow; "save none": no file)
//   > [save1]
//   > gold=100
//   >                       (what follows the last newline: here nothing)
//   input
//   0 p 512,300             (frames skipped since the last line, then tokens)
//   3 r
//   end 4 9f3c...           (frames in all, checksum of everything above)
//
// Tokens of a frame: p the pointer went down, r it went up, ! the held state
// is not what p and r imply, X,Y the pointer moved there (screen units),
// kN key N went down, KN key N went up.
//
// The save file's lines are its bytes split at each newline, a carriage
// return kept, so that it reads back byte for byte. (Older replays left out
// the empty piece after a final newline; they read back as before.)
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/world.h"

namespace eg {

inline constexpr int kReplayFormat = 1;
// The game version a replay is tied to (the build's).
std::string gameVersion();

struct ReplayHeader {
  std::string version;
  std::string platform = "desktop";
  std::uint64_t seed = 1;
  std::optional<std::string> save;                  // the save file's content at the start
  std::optional<std::string> daily = std::nullopt;  // the day of a daily run
  std::optional<std::string> tuned = std::nullopt;  // a balance run's tuning file
};

// Writes frames as they are played. Appending a frame costs a few bytes of a
// growing string; nothing else.
class ReplayRecorder {
 public:
  explicit ReplayRecorder(ReplayHeader header);
  void add(const FrameInput& in);
  std::int64_t frames() const { return frames_; }
  // The whole file as it stands after the frames added so far.
  std::string text() const;

 private:
  ReplayHeader header_;
  std::string body_;
  FrameInput last_;
  std::int64_t frames_ = 0, lastLine_ = 0;
};

// The largest replay read: its whole text is kept while it plays.
inline constexpr std::size_t kMaxReplayBytes = 64u << 20;
// The most frames a replay may claim, checked before any is played: a day of
// play at 60 frames a second.
inline constexpr std::int64_t kMaxReplayFrames = 24ll * 3600 * 60;

struct Replay;

// Plays a replay's input lines forward, one frame at a time. Nothing is kept
// per frame: a gap of idle frames costs nothing until it is played.
class ReplayCursor {
 public:
  ReplayCursor() = default;
  // `body` is the text of the input lines (checked by parseReplay), `total`
  // the frame count of its end line.
  ReplayCursor(std::string_view body, std::int64_t total);
  bool done() const { return frame_ >= total_; }
  std::int64_t position() const { return frame_; }
  // The next frame's input; an idle frame once past the end.
  const FrameInput& next();
  const FrameInput& current() const { return current_; }  // what next() gave last

 private:
  void readLine();  // the next line's frame and input, when one is left
  std::string_view rest_;
  std::int64_t total_ = 0, frame_ = 0;
  std::int64_t lineFrame_ = -1;  // the frame of the line read ahead, -1: none left
  FrameInput held_;              // pointer state and place between lines
  FrameInput lineInput_, current_;
};

// The frames of a replay, produced from its text as they are asked for. Reading
// them in order costs a line's parse at a time; a jump back starts over.
class ReplayFrames {
 public:
  class iterator {
   public:
    using value_type = FrameInput;
    using difference_type = std::ptrdiff_t;
    using reference = const FrameInput&;
    using pointer = const FrameInput*;
    using iterator_category = std::input_iterator_tag;
    iterator() = default;
    const FrameInput& operator*() const { return cursor_.current(); }
    const FrameInput* operator->() const { return &cursor_.current(); }
    iterator& operator++();
    void operator++(int) { ++*this; }
    bool operator==(const iterator& o) const { return at_ == o.at_; }

   private:
    friend class ReplayFrames;
    ReplayCursor cursor_;
    std::int64_t at_ = 0, total_ = 0;
  };

  std::size_t size() const { return static_cast<std::size_t>(total_); }
  bool empty() const { return total_ == 0; }
  FrameInput operator[](std::size_t i) const;
  FrameInput back() const { return (*this)[size() - 1]; }
  iterator begin() const;
  iterator end() const;
  ReplayCursor cursor() const { return {body(), total_}; }

 private:
  friend bool parseReplay(std::string_view, Replay&, std::string&);
  std::string_view body() const;
  std::shared_ptr<const std::string> text_;
  std::size_t bodyStart_ = 0, bodySize_ = 0;
  std::int64_t total_ = 0;
  mutable ReplayCursor seek_;  // where operator[] read last
};

struct Replay {
  ReplayHeader header;
  ReplayFrames frames;  // the input of every frame, in order
};

// Reads a replay. On a damaged file, another format or another game version,
// returns false with a message saying what is wrong. The whole file is
// checked (its checksum too) before this returns; a frame count past
// kMaxReplayFrames is refused before anything is played.
bool parseReplay(std::string_view text, Replay& out, std::string& error);
// The checksum on a replay's `end` line: 16 hex digits over `summed`, the
// file up to and with the space before the checksum.
std::string replayChecksum(std::string_view summed);
// Reads the file with the safe reader (a regular file, at most kMaxReplayBytes).
bool loadReplay(const std::filesystem::path& path, Replay& out, std::string& error);

// The save file of a directory, or nothing when it has none or it cannot be
// read (a pipe, a device, too large...: `error` then says why).
std::optional<std::string> readSaveFile(const std::filesystem::path& dir,
                                        std::string* error = nullptr);
// Puts a replay's save file into a directory (removes one when it had none).
bool writeSaveFile(const std::filesystem::path& dir, const std::optional<std::string>& content);

// Writes with the safe writer (runtime/safe_file.h): a temporary file and a
// rename, so a reader never sees half a file; a target that is not a regular
// file is refused.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::string& error);

// Pointer positions a window hands the game land on a grid of 1/8 unit, so
// that replays stay short and print exactly.
double quantisePointer(double v);

}  // namespace eg
