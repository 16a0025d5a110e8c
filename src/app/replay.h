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
//   save 2                  (lines of the save file that follow; "save none": no file)
//   > [save1]
//   > gold=100
//   input
//   0 p 512,300             (frames skipped since the last line, then tokens)
//   3 r
//   end 4 9f3c...           (frames in all, checksum of everything above)
//
// Tokens of a frame: p the pointer went down, r it went up, ! the held state
// is not what p and r imply, X,Y the pointer moved there (screen units),
// kN key N went down, KN key N went up.
#include <cstdint>
#include <filesystem>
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

struct Replay {
  ReplayHeader header;
  std::vector<FrameInput> frames;  // the input of every frame, in order
};

// Reads a replay. On a damaged file, another format or another game version,
// returns false with a message saying what is wrong.
bool parseReplay(std::string_view text, Replay& out, std::string& error);
bool loadReplay(const std::filesystem::path& path, Replay& out, std::string& error);

// The save file of a directory, or nothing when it has none.
std::optional<std::string> readSaveFile(const std::filesystem::path& dir);
// Puts a replay's save file into a directory (removes one when it had none).
bool writeSaveFile(const std::filesystem::path& dir, const std::optional<std::string>& content);

// Writes through a temporary file and a rename, so a reader never sees half a file.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::string& error);

// Pointer positions a window hands the game land on a grid of 1/8 unit, so
// that replays stay short and print exactly.
double quantisePointer(double v);

}  // namespace eg
