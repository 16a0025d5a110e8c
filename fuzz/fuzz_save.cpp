// The save file reader and writer: any bytes parse without harm; what is
// written reads back as what was read; the game's readers and writers keep
// every key they do not write, and never write over a file they could not use.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/save_dir.h"
#include "core/save.h"
#include "runtime/headless/headless_platform.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "save fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const eg::IniFile read = eg::IniFile::parse(text);
  const std::string written = read.serialise();
  const eg::IniFile back = eg::IniFile::parse(written);
  check(back.serialise() == written, "a written file does not read back as it was read");
  for (const auto& [k, v] : read.entries(eg::kSaveSection))
    check(back.text(eg::kSaveSection, k) == v, "a value changed in a round trip");

  static eg::TempDir dir("eg-fuzz-save");
  eg::HeadlessPlatform platform("desktop", dir.path());
  const auto path = eg::savePath(platform);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  eg::GameState s;
  eg::readStartup(s, platform);
  s.gold += 1;
  eg::writePurchase(s, platform, "set", s.set + 1);
  const eg::IniFile after = eg::IniFile::load(path);
  check(after.number(eg::kSaveSection, "gold") == s.gold, "gold not written");
  if (read.hasSection(eg::kSaveSection))
    for (const auto& [k, v] : read.entries(eg::kSaveSection))
      if (k != "gold" && k != "set")
        check(after.text(eg::kSaveSection, k) == v, "a key the writer does not own changed");
  // Anything set aside holds the bytes as they were.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir.path(), ec))
    if (e.path().filename() != "save.sav") {
      std::ifstream in(e.path(), std::ios::binary);
      check(std::string(std::istreambuf_iterator<char>(in), {}) == text, "set-aside file differs");
      std::filesystem::remove(e.path(), ec);
    }
  return 0;
}
