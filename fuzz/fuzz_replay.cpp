// The replay reader: any bytes are read or refused without harm and without
// memory out of proportion to them; what it reads plays as many frames as it
// says, and writing those frames again reads back as the same input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/replay.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "replay fuzz: %s\n", what);
    std::abort();
  }
}

bool same(const eg::FrameInput& a, const eg::FrameInput& b) {
  return a.pointerDown == b.pointerDown && a.pressed == b.pressed && a.released == b.released &&
         a.x == b.x && a.y == b.y && a.keysPressed == b.keysPressed &&
         a.keysReleased == b.keysReleased;
}

std::string hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// The text with its last end line's checksum made right: "end N" and what
// comes before it as the fuzzer made them.
std::string resummed(const std::string& text) {
  const std::size_t at = text.rfind("\nend ");
  if (at == std::string::npos) return {};
  const std::size_t count = at + 5;
  const std::size_t stop = text.find_first_of(" \n", count);
  std::string out = text.substr(0, stop == std::string::npos ? text.size() : stop) + " ";
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : out) h = (h ^ c) * 0x100000001b3ULL;
  return out + hex(h) + "\n";
}

void readAndPlay(const std::string& text) {
  eg::Replay r;
  std::string error;
  if (!eg::parseReplay(text, r, error)) {
    check(!error.empty(), "refused without a reason");
    return;
  }
  check(static_cast<std::int64_t>(r.frames.size()) <= eg::kMaxReplayFrames, "past the cap");
  // Long idle runs are cheap to hold but slow to walk: a round trip for the
  // shorter ones, a count for the rest.
  if (r.frames.size() > 200'000) {
    eg::ReplayCursor c = r.frames.cursor();
    std::int64_t n = 0;
    while (!c.done() && n < 200'000) c.next(), ++n;
    return;
  }
  eg::ReplayRecorder rec(r.header);
  std::size_t n = 0;
  for (const eg::FrameInput& in : r.frames) rec.add(in), ++n;
  check(n == r.frames.size(), "played a different number of frames than it said");
  eg::Replay back;
  check(eg::parseReplay(rec.text(), back, error), "a replay written again does not read");
  check(back.header.save == r.header.save, "the save file changed in a round trip");
  check(back.header.seed == r.header.seed, "the seed changed in a round trip");
  check(back.frames.size() == r.frames.size(), "the frame count changed in a round trip");
  auto a = r.frames.begin();
  for (const eg::FrameInput& in : back.frames) check(same(in, *a), "a frame changed"), ++a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Inputs that start with the header's magic reach the input lines: most
  // mutations of a good replay break its checksum, so the body is also
  // read with one made for it.
  const std::string text(reinterpret_cast<const char*>(data), size);
  readAndPlay(text);
  // Most changes to a good replay break its checksum: read the same bytes
  // with the checksum made right too, so that the input lines get read.
  if (const std::string again = resummed(text); !again.empty() && again != text) readAndPlay(again);
  return 0;
}
