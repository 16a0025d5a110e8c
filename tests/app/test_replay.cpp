// Replays: what is written reads back as the same input, frame for frame; a
// damaged or foreign file is refused with a reason; a game played again from
// its replay ends in the same state, and the state hash tells games apart.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/bot.h"
#include "app/headless_game.h"
#include "app/replay.h"
#include "app/state_hash.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

// Builds one frame of input. The three flags are independent: down is the state the frame ends in,
// while pressed and released say what happened during it, so a tap within one frame is false,
// true, true.
FrameInput input(bool down, bool pressed, bool released, double x, double y,
                 std::vector<int> keys = {}, std::vector<int> keysUp = {}) {
  FrameInput in;
  in.pointerDown = down, in.pressed = pressed, in.released = released;
  in.x = x, in.y = y;
  in.keysPressed = std::move(keys);
  in.keysReleased = std::move(keysUp);
  return in;
}

// Coordinates are compared exactly, not within a tolerance, because a replay that is off by the
// last digit may play a different game. The checks do not stop at the first difference, so one bad
// frame reports each field that differs.
void expectSame(const FrameInput& a, const FrameInput& b, std::size_t frame) {
  EXPECT_EQ(a.pointerDown, b.pointerDown) << "frame " << frame;
  EXPECT_EQ(a.pressed, b.pressed) << "frame " << frame;
  EXPECT_EQ(a.released, b.released) << "frame " << frame;
  EXPECT_EQ(a.x, b.x) << "frame " << frame;
  EXPECT_EQ(a.y, b.y) << "frame " << frame;
  EXPECT_EQ(a.keysPressed, b.keysPressed) << "frame " << frame;
  EXPECT_EQ(a.keysReleased, b.keysReleased) << "frame " << frame;
}

// The seed is odd and well above 2^53, so a reader that passed it through a double would change
// it. With no argument the header says that there was no save file.
ReplayHeader header(std::optional<std::string> save = std::nullopt) {
  return ReplayHeader{std::string(gameVersion()), "android", 987654321987654321ULL,
                      std::move(save)};
}

// The order of the rows matters as much as their contents: drags, held frames and idle frames
// follow one another, so a frame written in terms of the one before it is tested as well.
TEST(ReplayTest, EveryFrameReadsBackAsItWasPlayed) {
  const std::vector<FrameInput> frames = {
      FrameInput{},                              // nothing at all
      input(true, true, false, 512.125, 300),    // press
      input(true, false, false, 530.5, 301.75),  // drag
      input(true, false, false, 530.5, 301.75),  // held still
      input(false, false, true, 531, 302),       // release
      input(false, true, true, 100, 200),        // a tap inside one frame
      input(true, false, false, 100, 200),       // held with no press seen (from a script)
      input(false, false, false, 100, 200, {16, 98}, {}),
      input(false, false, false, 100, 200, {}, {16, 98}),
      input(false, false, false, 1.0 / 3, -0.1),  // coordinates that print long
      input(true, true, false, 1e300, -1e-300),   // and extreme ones
      FrameInput{},
      FrameInput{},
  };
  ReplayRecorder rec(header(std::string("[save1]\ngold=120\n\nkill=3")));
  for (const FrameInput& f : frames) rec.add(f);
  // Together with the 13 frames above this makes 513. Only the last of the tail is compared, next
  // to the total count.
  for (int i = 0; i < 500; ++i) rec.add(FrameInput{});  // a long idle tail
  Replay r;
  std::string error;
  ASSERT_TRUE(parseReplay(rec.text(), r, error)) << error << "\n" << rec.text();
  EXPECT_EQ(r.header.platform, "android");
  EXPECT_EQ(r.header.seed, 987654321987654321ULL);
  EXPECT_EQ(r.header.save, std::string("[save1]\ngold=120\n\nkill=3"));
  ASSERT_EQ(r.frames.size(), frames.size() + 500);
  for (std::size_t i = 0; i < frames.size(); ++i) expectSame(r.frames[i], frames[i], i);
  expectSame(r.frames.back(), FrameInput{}, r.frames.size() - 1);

  // No save file at the start is not the same as an empty one.
  ReplayRecorder none(header());
  // The same Replay is filled again on purpose: it still holds the save and frames of the first
  // parse, and both must be gone.
  ASSERT_TRUE(parseReplay(none.text(), r, error)) << error;
  EXPECT_FALSE(r.header.save);
  EXPECT_TRUE(r.frames.empty());
}

// Each case is the good text with one thing changed. The good text is parsed first, so a refusal
// further down comes from the change.
TEST(ReplayTest, ADamagedOrForeignReplayIsRefusedWithItsReason) {
  ReplayRecorder rec(header(std::string("[save1]\ngold=5")));
  rec.add(input(true, true, false, 10, 20));
  rec.add(input(false, false, true, 10, 20, {8}));
  rec.add(FrameInput{});
  const std::string good = rec.text();
  Replay r;
  std::string error;
  ASSERT_TRUE(parseReplay(good, r, error)) << error;

  // Edits a copy, at the first place the text occurs. If it is not found the check fails and
  // replace then throws, so a case cannot pass by comparing an unchanged replay.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  // The changed header lines also spoil the checksum, yet the specific reason must be the one
  // reported. `gold=6` and `k9` are well formed, so only the checksum can tell. With `save 3` the
  // reader takes the line after the save's two as a third one.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "not a replay of this game"},
      {"a picture\n", "not a replay of this game"},
      {replaced("eightgrounds-replay 1", "eightgrounds-replay 7"), "replay format 7"},
      {replaced("version " + std::string(gameVersion()), "version 0.0.1"),
       "recorded by version 0.0.1"},
      {replaced("platform android", "platform amiga"), "unknown platform 'amiga'"},
      {replaced("seed 987654321987654321", "seed twelve"), "the seed is not a whole number"},
      {replaced("save 2", "save 3"), "a save file line must start with '> '"},
      {replaced("10,20", "10;20"), "bad token '10;20'"},
      {replaced("gold=5", "gold=6"), "the checksum does not match"},
      {replaced(" k8", " k9"), "the checksum does not match"},
      {good.substr(0, good.size() / 2), "cut short"},
      {good.substr(0, good.find("end ")), "no 'end' line"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(parseReplay(c.text, r, error)) << c.text;
    // The expected words need only occur somewhere in the error, which may say more around them.
    EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
  }
}

// The checksum the end line carries: of everything before it.
std::string withEnd(const std::string& body, std::int64_t frames) {
  // The sum takes in the `end` line up to the blank before its digits, so a changed frame count is
  // caught too. The count given here is not checked against the body, which lets a test write a
  // wrong count under a right checksum.
  std::string out = body + "end " + std::to_string(frames) + " ";
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // 64-bit FNV-1a: the byte goes in before the multiplication, and overflow simply wraps. Reading
  // the bytes as unsigned keeps values above 127 from being sign-extended.
  for (unsigned char c : out) h = (h ^ c) * 0x100000001b3ULL;
  // Sixteen hex digits, zeros in front included, and the terminator.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return out + buf + "\n";
}

// Everything up to the first input line, with the running game's own version, since a replay of
// another version is refused.
std::string replayHead() {
  return "eightgrounds-replay 1\nversion " + std::string(gameVersion()) +
         "\nplatform desktop\nseed 4\nsave none\ninput\n";
}

// A few bytes never make the reader hold a frame each: a long gap costs
// nothing until it is played, and a count past the cap is refused at once.
TEST(ReplayTest, AShortFileNeverClaimsMoreThanItCanPlay) {
  Replay r;
  std::string error;
  // The body is one line: gap idle frames, then a press at 5,6. The end count of gap + 3 leaves
  // two more frames, in which the pointer stays down without being pressed again. The total stays
  // seven below the cap.
  const std::int64_t gap = kMaxReplayFrames - 10;
  ASSERT_TRUE(
      parseReplay(withEnd(replayHead() + std::to_string(gap) + " p 5,6\n", gap + 3), r, error))
      << error;
  ASSERT_EQ(r.frames.size(), static_cast<std::size_t>(gap + 3));
  expectSame(r.frames[0], FrameInput{}, 0);
  expectSame(r.frames[static_cast<std::size_t>(gap)], input(true, true, false, 5, 6), gap);
  expectSame(r.frames.back(), input(true, false, false, 5, 6), gap + 2);
  // Walks the replay from the front, as playing it does. The press must count once and not be
  // repeated by the held frames after it.
  ReplayCursor cursor = r.frames.cursor();
  std::int64_t presses = 0;
  while (!cursor.done()) presses += cursor.next().pressed;
  EXPECT_EQ(presses, 1);

  // withEnd gives each text a valid checksum, so the refusal has to come from the count itself. In
  // the third case neither line is too long alone, but cap - 10 + 20 ends ten past the cap. The
  // number of twenty digits does not fit in 64 bits.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {withEnd(replayHead(), 20'000'000), "longer than a replay can be"},
      {withEnd(replayHead() + "53338112\n", 53338113), "longer than a replay can be"},
      {withEnd(replayHead() + std::to_string(gap) + "\n20 r\n", gap + 30),
       "longer than a replay can be"},
      {withEnd(replayHead() + "99999999999999999999\n", 1), "a line must start with a frame count"},
      {withEnd(replayHead() + "3\n", 2), "smaller than the frames given"},
      {withEnd(replayHead(), -1), "'end' needs the frame count"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(parseReplay(c.text, r, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
  }
}

// The save file at the start reads back byte for byte, line ends and all;
// a replay written before the last piece was kept reads as it always did.
TEST(ReplayTest, TheSaveFileReadsBackByteForByte) {
  // The texts differ in how they end and in which line ends they use. The last holds a zero byte,
  // so its length is given; without it the string would stop after the x.
  for (const std::string& save :
       std::vector<std::string>{"", "\n", "[save1]\ngold=5", "[save1]\ngold=5\n",
                                "[save1]\r\ngold=5\r\n", "a\n\n\nb\r", std::string("x\0y\n", 4)}) {
    ReplayRecorder rec(header(save));
    rec.add(FrameInput{});
    Replay r;
    std::string error;
    ASSERT_TRUE(parseReplay(rec.text(), r, error)) << error;
    EXPECT_EQ(r.header.save, save) << rec.text();
  }
  Replay r;
  std::string error;
  // Written by hand in the earlier form, where two counted lines read back joined by one line end
  // and with none after the last.
  ASSERT_TRUE(parseReplay(withEnd("eightgrounds-replay 1\nversion " + std::string(gameVersion()) +
                                      "\nplatform desktop\nseed 4\nsave 2\n> [a]\n> b=1\ninput\n",
                                  0),
                          r, error))
      << error;
  EXPECT_EQ(r.header.save, std::string("[a]\nb=1"));
}

// A game by the built-in player, recorded; its state hash at the end.
struct Recorded {
  std::string text;
  // Taken from the live game at its last frame, so a replay has something independent of itself to
  // match.
  std::string hash;
};

// The save is on disk before the game is built, and the same save and seed go into the header,
// which is all a replay has to start from. Each input goes to the recorder and to the world, so
// the two cannot drift apart.
Recorded playAndRecord(const std::string& skill, int levels, std::uint64_t seed,
                       std::optional<std::string> save = std::nullopt) {
  test::TempDir dir;
  writeSaveFile(dir.path(), save);
  HeadlessGame g("desktop", dir.path(), seed);
  BotOptions o = botOptionsFor(*skillProfile(skill));
  o.levels = levels;
  o.seed = seed;
  Bot bot(g.world, o);
  ReplayRecorder rec({std::string(gameVersion()), "desktop", seed, save});
  // The limit turns a player that never finishes into a failed check below instead of an endless
  // loop.
  for (int i = 0; i < 40000 && !bot.done(); ++i) {
    const FrameInput in = bot.next();
    rec.add(in);
    g.world.frame(in);
  }
  EXPECT_TRUE(bot.done());
  return {rec.text(), stateHashText(g.world)};
}

// Rebuilds the game from the text alone, with the built-in player left out. The parse is checked
// with EXPECT because the ASSERT macros cannot be used in a function that returns a value.
std::string replayHash(const std::string& text) {
  Replay r;
  std::string error;
  EXPECT_TRUE(parseReplay(text, r, error)) << error;
  test::TempDir dir;
  writeSaveFile(dir.path(), r.header.save);
  HeadlessGame g(r.header.platform, dir.path(), r.header.seed);
  for (const FrameInput& in : r.frames) g.world.frame(in);
  return stateHashText(g.world);
}

TEST(ReplayTest, AReplayPlaysTheSameGameAndTheHashTellsGamesApart) {
  const Recorded a = playAndRecord("expert", 2, 31);
  EXPECT_EQ(replayHash(a.text), a.hash);
  // With a save at the start, a store visit and strikes (average player).
  const Recorded b = playAndRecord("average", 1, 32, "[save1]\ngold=2000\nset=2\nphao=2");
  EXPECT_EQ(replayHash(b.text), b.hash);
  EXPECT_NE(a.hash, b.hash);

  // One tap left out: another game, another hash.
  Replay r;
  std::string error;
  ASSERT_TRUE(parseReplay(a.text, r, error));
  test::TempDir dir;
  HeadlessGame g("desktop", dir.path(), r.header.seed);
  // Blanks one whole tap, from the first press after frame 300 through the frame of its release,
  // so no release is left without its press. The number of frames stays the same, so a different
  // hash cannot come from a shorter game.
  bool dropping = false, dropped = false;
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    FrameInput in = r.frames[i];
    if (!dropped && i > 300 && in.pressed) dropping = true;
    if (dropping) {
      // The releasing frame ends the dropping but is still blanked below, as this block was
      // already entered.
      dropped = in.released;
      dropping = !in.released;
      in = FrameInput{};
    }
    g.world.frame(in);
  }
  // If no tap was found the game would be the recorded one, and the comparison after this would
  // mean nothing.
  ASSERT_TRUE(dropped);
  EXPECT_NE(stateHashText(g.world), a.hash);
}

TEST(ReplayTest, TheHashCoversInstanceFieldsTimersAndTheRandomGenerator) {
  test::TempDir dir;
  HeadlessGame g("desktop", dir.path(), 5);
  for (int i = 0; i < 5; ++i) g.world.frame(FrameInput{});
  const std::uint64_t base = stateHash(g.world);
  Instance* inst = g.world.live().front();
  // Makes one change, notes whether the hash moved, then takes it back and checks that the old
  // hash returns. An undo that was not exact would leave the next change starting from another
  // state.
  const auto changes = [&](auto&& change, auto&& undo) {
    change();
    const bool differs = stateHash(g.world) != base;
    undo();
    EXPECT_EQ(stateHash(g.world), base);
    return differs;
  };
  // Kept so that the old value is put back as it was; subtracting 1e-9 again could leave a
  // rounding error.
  const double x = inst->x;
  EXPECT_TRUE(changes([&] { inst->x = x + 1e-9; }, [&] { inst->x = x; }));
  const int t = inst->timer(7);
  // A negative value means the timer was not running, so undoing it takes a disarm instead of
  // arming it with that number.
  EXPECT_TRUE(
      changes([&] { inst->arm(7, 3); }, [&] { t < 0 ? inst->disarm(7) : inst->arm(7, t); }));
  GameState& s = gameOf(g.world).state;
  EXPECT_TRUE(changes([&] { s.gold += 1; }, [&] { s.gold -= 1; }));
  // A full copy of the generator, because a number once drawn cannot be put back; assigning the
  // copy restores its state.
  const Random saved = g.world.random();
  EXPECT_TRUE(changes([&] { g.world.random().next(); }, [&] { g.world.random() = saved; }));
}

}  // namespace
}  // namespace eg
