// Saves written in the background: the game sees and leaves on disk exactly
// what it does when every save is written at once.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "core/prefs.h"
#include "core/save.h"
#include "runtime/headless/headless_platform.h"
#include "runtime/save_writer.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file in a directory (a directory shows as "<dir>").
std::map<std::string, std::string> filesIn(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    files[e.path().filename().string()] = e.is_directory() ? "<dir>" : slurp(e.path());
  return files;
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at; (at = text.find(what)) != std::string::npos;)
    text.replace(at, what.size(), with);
  return text;
}

// A run of the game's reads and writes, with what each read gave.
std::vector<double> play(HeadlessPlatform& p) {
  std::vector<double> seen;
  const auto look = [&](const GameState& s) {
    for (double v : {s.gold, s.gun, s.kill, s.set, s.level, s.gunpower, s.hp, s.ammo_max,
                     s.diem_cup[0], s.duel_rank})
      seen.push_back(v);
  };
  GameState s;
  readStartup(s, p);
  look(s);
  s.gold += 10;
  s.diem_cup[0] = 4200;
  writeLevelEnd(s, p);
  GameState level;
  readLevelCreation(level, p);
  look(level);
  s.gold -= 5;
  writePurchase(s, p, "set", 3);
  GameState panel;
  readStorePanel(panel, p);
  look(panel);
  panel.hp = 150;
  writeStorePanel(panel, p);
  readLevelCreation(level, p);
  look(level);
  Prefs q;
  q.sound = false;
  savePrefs(q, p);
  q.learntLook = true;
  savePrefs(q, p);
  seen.push_back(loadPrefs(p) == q);
  GameState again;
  readStartup(again, p);
  look(again);
  return seen;
}

// From each starting file, the same reads, the same files left and the same
// lines on standard error as writing at once, whether the writer keeps up or
// every write is still waiting when the next read comes.
TEST(SaveWriter, BehavesAsWritingAtOnce) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: none
  };
  const Case cases[] = {
      {"no file", nullptr},
      {"a save", "[save1]\ngold=40\nset=2\nammo=12\n[other]\nx=1\n"},
      {"no section of ours", "gold=99\n"},
      {"damaged", "\x01\x02[save1\ngold=\x7f\n"},
  };
  for (const Case& c : cases) {
    for (const bool held : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (held ? ", writes held" : ", writer free"));
      test::TempDir atOnce, behind;
      for (const auto* dir : {&atOnce, &behind}) {
        if (!c.file) continue;
        std::ofstream(dir->path() / kSaveFileName, std::ios::binary) << c.file;
      }
      HeadlessPlatform direct{"desktop", atOnce.path()}, windowed{"desktop", behind.path()};
      testing::internal::CaptureStderr();
      const std::vector<double> want = play(direct);
      const std::string wantErr = testing::internal::GetCapturedStderr();

      BackgroundSaveStore store;
      windowed.setSaveStore(&store);
      store.hold(held);
      testing::internal::CaptureStderr();
      const std::vector<double> got = play(windowed);
      if (held) {
        EXPECT_TRUE(store.busy());
        EXPECT_EQ(filesIn(behind.path()).count(std::string(kPrefsFileName)), 0u)
            << "the writes were to be still waiting";
      }
      store.flush();
      const std::string gotErr = testing::internal::GetCapturedStderr();
      windowed.setSaveStore(nullptr);

      EXPECT_EQ(got, want);
      EXPECT_EQ(filesIn(behind.path()), filesIn(atOnce.path()));
      EXPECT_EQ(replaced(gotErr, behind.path().string(), "DIR"),
                replaced(wantErr, atOnce.path().string(), "DIR"));
    }
  }
}

struct Told {
  std::vector<std::string> who;
  std::vector<SaveOutcome> outcomes;
  SaveReport as(std::string name) {
    return [this, name](const SaveOutcome& o) {
      who.push_back(name);
      outcomes.push_back(o);
    };
  }
};

IniFile holding(double gold) {
  IniFile ini;
  ini.setNumber("save1", "gold", gold);
  return ini;
}

// Writes waiting for one file merge into one, the newest bytes in the place of
// the first; other files keep their turn.
TEST(SaveWriter, WaitingWritesOfOneFileCoalesceInOrder) {
  test::TempDir dir;
  const auto a = dir.path() / "a.ini", b = dir.path() / "b.ini";
  BackgroundSaveStore store;
  Told told;
  store.hold(true);
  EXPECT_TRUE(store.save(a, holding(1), told.as("a1")));
  EXPECT_TRUE(store.save(b, holding(2), told.as("b1")));
  EXPECT_TRUE(store.save(a, holding(3), told.as("a2")));
  EXPECT_TRUE(store.save(a, holding(4), told.as("a3")));
  EXPECT_EQ(store.load(a).number("save1", "gold", -1), 4);
  store.flush();
  EXPECT_EQ(told.who, (std::vector<std::string>{"a3", "b1"}));
  EXPECT_EQ(slurp(a), holding(4).serialise());
  EXPECT_EQ(slurp(b), holding(2).serialise());
  EXPECT_FALSE(store.busy());
}

// A write that fails is told as a failure once known, the game's own line
// included, and later reads see the disk, not the bytes that never got there.
TEST(SaveWriter, FailedWritesAreToldNotDropped) {
  test::TempDir dir;
  const auto notADir = dir.path() / "file";
  std::ofstream(notADir) << "x";
  const auto aDir = dir.path() / "save.sav";
  std::filesystem::create_directory(aDir);
  struct Case {
    std::filesystem::path path;
    const char* error;
  };
  const Case cases[] = {{notADir / "save.sav", "cannot create a file in"},
                        {aDir, "is a directory, not a regular file; not written"}};
  BackgroundSaveStore store;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    Told told;
    store.hold(true);
    EXPECT_TRUE(store.save(c.path, holding(9), told.as("w")));
    store.poll();
    EXPECT_TRUE(told.who.empty());
    store.flush();
    ASSERT_EQ(told.outcomes.size(), 1u);
    EXPECT_FALSE(told.outcomes[0].ok);
    EXPECT_NE(told.outcomes[0].error.find(c.error), std::string::npos) << told.outcomes[0].error;
    EXPECT_FALSE(store.load(c.path).number("save1", "gold"));
  }
  // Through the game's writer: its line on standard error.
  HeadlessPlatform p{"desktop", notADir};
  p.setSaveStore(&store);
  testing::internal::CaptureStderr();
  writeLevelEnd(GameState{}, p);
  store.flush();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("progress not saved: cannot create"),
            std::string::npos);
  p.setSaveStore(nullptr);
}

// Ending the store (as the window does on quitting) leaves every waiting write on disk.
TEST(SaveWriter, WaitingWritesReachTheDiskAtTheEnd) {
  test::TempDir dir;
  HeadlessPlatform p{"desktop", dir.path()};
  GameState s;
  s.gold = 321;
  {
    BackgroundSaveStore store;
    p.setSaveStore(&store);
    store.hold(true);
    writeLevelEnd(s, p);
    EXPECT_FALSE(std::filesystem::exists(savePath(p)));
  }
  p.setSaveStore(nullptr);
  GameState back;
  readLevelCreation(back, p);
  EXPECT_EQ(back.gold, 321);
  EXPECT_EQ(filesIn(dir.path()).size(), 1u) << "no temporary file left";
}

}  // namespace
}  // namespace eg
