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

// True for a name the writer gives its temporary files of `name`.
bool isTemporaryOf(std::string_view fileName, std::string_view name);

// Removes temporary files an interrupted write of `path` left: only names of
// the writer's own, beside `path` and beside its link's target when that lies
// in the same directory; never a directory, and a link is removed, never
// followed.
void removeStaleTemporaries(const std::filesystem::path& path);

}  // namespace eg
