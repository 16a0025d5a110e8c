#pragma once
// A small ini-style key/value store: sections of key=value lines.
// Reading never fails: an absent, unreadable or oversized file reads as empty,
// and a line that cannot be parsed is skipped. Saving replaces the file
// atomically (temporary file, flush, rename), so a crash or a full disk never
// leaves a half-written file behind.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eg {

class IniFile {
 public:
  // Files larger than this are not ours; they read as empty.
  static constexpr std::uintmax_t kMaxBytes = 1 << 20;

  static IniFile load(const std::filesystem::path& path);
  static IniFile parse(std::string_view text);

  // The number stored under key, or nullopt when absent or not a number.
  std::optional<double> number(std::string_view section, std::string_view key) const;
  double number(std::string_view section, std::string_view key, double fallback) const {
    return number(section, key).value_or(fallback);
  }
  std::optional<std::string> text(std::string_view section, std::string_view key) const;
  void setNumber(std::string_view section, std::string_view key, double value);
  std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

  std::string serialise() const;
  // Writes the whole file atomically. Returns false (and leaves the old file
  // untouched) when it cannot be written.
  bool save(const std::filesystem::path& path) const;

  // True when the file existed but was set aside as unreadable (too large).
  bool wasUnreadable() const { return unreadable_; }

  static std::string formatNumber(double value);

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  Section* find(std::string_view name);
  const Section* find(std::string_view name) const;
  std::vector<Section> sections_;
  bool unreadable_ = false;
};

}  // namespace eg
