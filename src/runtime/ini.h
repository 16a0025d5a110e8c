#pragma once
// A small ini-style key/value store: sections of key=value lines.
// Reading tells an absent file (reads as empty) from one that exists but
// cannot be read (unreadable, not a regular file, oversized): the latter also
// reads as empty, and saving over it first sets it aside under a new name, so
// a file we could not read is never destroyed. A line that cannot be parsed
// is skipped. Saving replaces the file atomically (a fresh temporary file,
// flushed, renamed over the old one, directory flushed), so a crash, a power
// cut or a full disk never leaves a half-written file behind.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eg {

class IniFile {
 public:
  // Files larger than this are not ours; they read as empty.
  static constexpr std::uintmax_t kMaxBytes = 1 << 20;

  static IniFile load(const std::filesystem::path& path);
  static IniFile parse(std::string_view text);
  // What load() gives for a file that holds exactly `data`.
  static IniFile fromFileContent(std::string_view data);

  // The number stored under key, or nullopt when absent or not a number.
  std::optional<double> number(std::string_view section, std::string_view key) const;
  double number(std::string_view section, std::string_view key, double fallback) const {
    return number(section, key).value_or(fallback);
  }
  std::optional<std::string> text(std::string_view section, std::string_view key) const;
  void setNumber(std::string_view section, std::string_view key, double value);
  // A text of one line (a line break would end the entry early: it is not stored).
  void setText(std::string_view section, std::string_view key, std::string value);
  std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;
  bool hasSection(std::string_view section) const { return find(section) != nullptr; }

  std::string serialise() const;
  // Writes the whole file atomically, beside the target of `path` when it is a
  // symbolic link. Returns false (and leaves the old file untouched) when it
  // cannot be written; `error` then says why.
  bool save(const std::filesystem::path& path, std::string* error = nullptr) const;
  // The steps of save() for bytes already serialised: `setAsideExisting` as
  // for a file read as unreadable; `setAside` gets where it was kept.
  static bool writeFile(const std::filesystem::path& path, const std::string& data,
                        bool setAsideExisting, std::string* error, std::filesystem::path* setAside);

  // True when a file was there to read (readable or not).
  bool existed() const { return existed_; }
  // True when the file existed but could not be read; problem() says why.
  bool wasUnreadable() const { return unreadable_; }
  const std::string& problem() const { return problem_; }
  // Treats a file that was read as one we cannot use: the next save sets it
  // aside instead of writing over it.
  void markUnusable(std::string why);
  // Where the last save set an unreadable file aside (empty when it did not).
  const std::filesystem::path& setAsidePath() const { return setAside_; }
  // Size in bytes of the file that was read.
  std::uintmax_t fileSize() const { return size_; }

  // Removes temporary files that an interrupted save of `path` left behind.
  static void removeStaleTemporaries(const std::filesystem::path& path);
  // The file a save of `path` replaces: `path` with symbolic links followed.
  static std::filesystem::path resolveLinks(const std::filesystem::path& path);

  static std::string formatNumber(double value);
  // A stored text as a number: decimal, finite, nothing else on the line.
  static std::optional<double> toNumber(std::string_view text);

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
    std::map<std::string, std::size_t, std::less<>> index;  // key -> entry
  };
  Section* find(std::string_view name);
  const Section* find(std::string_view name) const;
  Section& findOrAdd(std::string_view name);
  static void put(Section& s, std::string_view key, std::string value);

  std::vector<Section> sections_;
  std::map<std::string, std::size_t, std::less<>> sectionIndex_;
  bool existed_ = false;
  bool unreadable_ = false;
  std::string problem_;
  std::uintmax_t size_ = 0;
  mutable std::filesystem::path setAside_;
};

}  // namespace eg
