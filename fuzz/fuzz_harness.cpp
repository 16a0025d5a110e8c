// Whole harness scripts, with an optional save file: any script runs to an
// exit status of 0, 1 or 2 without a crash, a hang or undefined behaviour.
// Input: the script, or "SAVE\n<save file>\nSCRIPT\n<script>".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/harness.h"
#include "app/headless_game.h"
#include "app/save_dir.h"
#include "core/save.h"

namespace {

// Frames a script may run, so that one input stays quick.
constexpr double kMaxFrames = 400;

bool tooLong(const std::string& script) {
  std::istringstream lines(script);
  double frames = 0;
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    if (++count > 300) return true;
    std::istringstream words(line);
    std::string cmd, a, b, c;
    words >> cmd >> a >> b >> c;
    const auto n = [](const std::string& w) { return std::strtod(w.c_str(), nullptr); };
    if (cmd == "step") frames += a.empty() ? 1 : n(a);
    if (cmd == "tap") frames += c.empty() ? 2 : n(c) + 1;
    if (cmd == "tapon") frames += b.empty() ? 2 : n(b) + 1;
    if (cmd == "key") frames += 2;
    if (!(frames <= kMaxFrames)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string save, script = input;
  bool hasSave = false;
  if (input.rfind("SAVE\n", 0) == 0) {
    const auto mark = input.find("\nSCRIPT\n");
    if (mark == std::string::npos) return 0;
    save = input.substr(5, mark - 5);
    script = input.substr(mark + 8);
    hasSave = true;
  }
  if (tooLong(script)) return 0;
  static eg::TempDir dir("eg-fuzz-harness");
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir.path(), ec))
    std::filesystem::remove_all(e.path(), ec);
  if (hasSave) std::ofstream(dir.path() / "save.sav", std::ios::binary) << save;
  eg::HeadlessGame g("desktop", dir.path(), 1);
  std::ostringstream out, err;
  eg::Harness harness(g.world, g.platform, out, err);
  const int status = harness.run(script);
  if (status < 0 || status > 2) {
    std::fprintf(stderr, "harness fuzz: exit status %d\n", status);
    std::abort();
  }
  return 0;
}
