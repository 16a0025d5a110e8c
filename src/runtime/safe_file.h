#pragma once
// Reading and writing the game's files so that no file on the disk can hurt
// the game, and the game can hurt no file it did not mean to write.
//
// Reading: a regular file only (a pipe, device, socket or directory under the
// name is refused without waiting on it), opened non-blocking, at most a cap
// of bytes for its kind.
//
// Writing: the bytes go to a fresh temporary file beside the target, named
// NAME.tmp-XXXXXX and created exclusively (never through a link); it is
// flushed, renamed over the target and the directory flushed, so a reader
// never sees half a file and a crash or full disk leaves the old one whole.
// In a scratch directory (below) the two flushes are left out.
// A target that is there and is not a regular file is refused, never
// replaced; a link is followed only to a regular file that is there.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace eg {

// Caps on what is read, by kind of file.
inline constexpr std::size_t kMaxIniBytes = 1u << 20;  // save, settings, daily file
inline constexpr std::size_t kMaxScriptBytes = 16u << 20;

struct FileRead {
  enum Status { ok, absent, refused };
  Status status = absent;
  std::string bytes;        // when ok
  std::string error;        // when refused: why, in a few words
  std::uintmax_t size = 0;  // the file's size, also when it was too large
  bool exists() const { return status != absent; }
};

// Reads `path` whole when it is a regular file of at most `maxBytes` bytes.
FileRead readFileSafely(const std::filesystem::path& path, std::size_t maxBytes);

struct SafeWrite {
  // Renames the file there aside (PATH.unreadable, or -2, -3...) before the
  // new one takes its place: for a file the game could not use.
  bool setAsideExisting = false;
};

// Replaces the file at `path` (see above). False, with `error` saying why,
// when it was not written; the old file is then as it was. `setAside` gets
// where an existing file was kept, when one was.
bool writeFileSafely(const std::filesystem::path& path, std::string_view data, std::string& error,
                     const SafeWrite& how = {}, std::filesystem::path* setAside = nullptr);

// Checks that `path` could be written now (its directory takes a new file, and
// what is there is a regular file or nothing), without touching it: for a run
// that would otherwise find out only at its end.
bool checkWritable(const std::filesystem::path& path, std::string& error);

// The file a write of `path` replaces: its links followed (a bounded number).
std::filesystem::path resolveLinks(const std::filesystem::path& path);

// Scratch directories: ones the game made for itself and removes at its end
// (a harness run's own save directory). A file written in one, or below it,
// need not outlive a crash, so its write skips the flushes to the disk,
// which cost far more than the write itself. A directory the player named
// is never one. A link out of a scratch directory is flushed as usual: what
// counts is where the file lands.
void markScratchDir(const std::filesystem::path& dir);
void unmarkScratchDir(const std::filesystem::path& dir);
bool isScratchDir(const std::filesystem::path& dir);

// The flushes to the disk (fsync) the writer has made in this process.
std::uint64_t diskFlushCount();

// True for a name the writer gives its temporary files of `name`.
bool isTemporaryOf(std::string_view fileName, std::string_view name);

// Removes temporary files an interrupted write of `path` left: only names of
// the writer's own, beside `path` and beside its link's target when that lies
// in the same directory; never a directory, and a link is removed, never
// followed.
void removeStaleTemporaries(const std::filesystem::path& path);

}  // namespace eg
