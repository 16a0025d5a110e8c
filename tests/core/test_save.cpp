// The save file: readers' defaults, writers' key sets, and damaged files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "core/save.h"
#include "runtime/headless/headless_platform.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace eg {
namespace {

// These tests write chosen bytes to the save file, run the game's readers and writers on it, and
// then check the state they filled, the file's text and the names left in the directory. The
// fixture gives each test a temporary directory, a headless platform that saves into it and one
// GameState. A usual test goes from writeFile through readStartup to a writer such as
// writePurchase or writeLevelEnd, then loads the result again through IniFile. The IniTest cases
// at the end use IniFile in memory only, without the fixture.
class SaveTest : public ::testing::Test {
 protected:
  void writeFile(const std::string& text) {
    std::ofstream(savePath(platform), std::ios::binary) << text;
  }
  std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string readFile() { return readFile(savePath(platform)); }
  // The suffix is appended to the whole file name, extension included: save.sav gives
  // save.sav.unreadable for "" and save.sav.unreadable-2 for "-2".
  std::filesystem::path aside(const std::string& suffix) {
    auto p = savePath(platform);
    p += ".unreadable" + suffix;
    return p;
  }
  std::vector<std::string> filesInDir() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    // Directory iteration has no specified order, so the names are sorted to let tests compare
    // against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Must stay declared before platform, whose initialiser calls dir.path(): members are built in
  // declaration order.
  test::TempDir dir;
  HeadlessPlatform platform{"desktop", dir.path()};
  GameState s;
};

TEST_F(SaveTest, FreshInstallReadsEveryStartupDefault) {
  readStartup(s, platform);
  EXPECT_EQ(s.gold, 0);
  EXPECT_EQ(s.gun, 5);
  EXPECT_EQ(s.ammo_max, 6);
  EXPECT_EQ(s.reload_speed, 15);
  EXPECT_EQ(s.set, 1);
  EXPECT_EQ(s.phao, 1);
  EXPECT_EQ(s.hp, 100);
  EXPECT_EQ(s.gunpower, 100);
  EXPECT_EQ(s.def_level, 1);
  EXPECT_EQ(s.res_level, 1);
  EXPECT_EQ(s.duel_rank, 9999);
  for (int g = 1; g <= 8; ++g) EXPECT_EQ(*s.groundScore(g), 0);
  EXPECT_FALSE(std::filesystem::exists(savePath(platform))) << "reading must not create the file";
}

TEST_F(SaveTest, LevelEndWritesExactlyItsSixteenKeys) {
  readStartup(s, platform);
  s.gold = 300;
  // The array counts from 0 and the keys from 1, so index 2 is expected back under diem3.
  s.diem_cup[2] = 1200;
  writeLevelEnd(s, platform);
  const IniFile ini = IniFile::load(savePath(platform));
  const auto entries = ini.entries("save1");
  std::vector<std::string> keys;
  for (const auto& [k, v] : entries) keys.push_back(k);
  // Comparing vectors checks the order of the keys as well as their names, so a reordered, missing
  // or extra key fails here.
  EXPECT_EQ(keys, (std::vector<std::string>{"gold", "gun", "kill", "diem1", "diem2", "diem3",
                                            "diem4", "diem5", "diem6", "diem7", "diem8", "set",
                                            "phao", "def_level", "res_level", "rank"}));
  // The fallback of -1 differs from the expected value, so a missing key cannot pass for a stored
  // one.
  EXPECT_EQ(ini.number("save1", "gold", -1), 300);
  EXPECT_EQ(ini.number("save1", "diem3", -1), 1200);
  EXPECT_EQ(ini.number("save1", "rank", -1), 9999);
}

TEST_F(SaveTest, WritersKeepEveryOtherKeyAndSection) {
  writeFile("[other]\nx=1\n[save1]\nammo=40\ngold=5\n");
  // No reader runs first, so the state knows nothing of ammo=40 or x=1. They can survive only if
  // the writer merges its keys into what the file already holds.
  s.gold = 7;
  writePurchase(s, platform, "set", 3);
  const IniFile ini = IniFile::load(savePath(platform));
  EXPECT_EQ(ini.number("save1", "ammo", -1), 40);
  EXPECT_EQ(ini.number("save1", "gold", -1), 7);
  EXPECT_EQ(ini.number("save1", "set", -1), 3);
  EXPECT_EQ(ini.number("other", "x", -1), 1);
}

// The same ammo key is ignored by readStartup, which leaves ammo_max at 6, but is used by
// readStorePanel, which sets it to 40.
TEST_F(SaveTest, AmmoKeyDoesNotFeedTheStartupMagazine) {
  writeFile("[save1]\nammo=40\n");
  readStartup(s, platform);
  EXPECT_EQ(s.ammo_max, 6);
  readStorePanel(s, platform);
  EXPECT_EQ(s.ammo_max, 40);
}

TEST_F(SaveTest, DamagedFilesReadAsDefaultsLineByLine) {
  struct Case {
    const char* name;
    std::string text;
    double gold, set;
  };
  std::string binary(4096, '\0');
  // The fixed seed makes the same 4096 bytes on every run, so a failure can be repeated.
  std::mt19937 gen(5);
  for (auto& c : binary) c = static_cast<char>(gen());
  // A value counts only if its whole text is a finite number: 2x, inf and nan all give the
  // default. A bad line costs only itself, so set=4 after the garbage line is still read.
  const Case cases[] = {
      {"empty", "", 0, 1},
      {"garbage", "%%%%\n=\n[[[\nno equals here\n", 0, 1},
      {"not a number", "[save1]\ngold=lots\nset=2x\n", 0, 1},
      {"broken line kept out", "[save1]\ngold=12\n\x01\x02garbage=\nset=4\n", 12, 4},
      {"binary", binary, 0, 1},
      {"no section", "gold=99\n", 0, 1},
      {"infinity", "[save1]\ngold=inf\nset=nan\n", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(c.text);
    // A new state for each case keeps values read in an earlier one from showing up here.
    GameState fresh;
    readStartup(fresh, platform);
    EXPECT_EQ(fresh.gold, c.gold);
    EXPECT_EQ(fresh.set, c.set);
  }
}

// Under a file-size limit the write fails (instead of the system ending the
// game mid-write), the old file stays whole and no temporary file is left.
TEST_F(SaveTest, FailedWriteLeavesTheOldFileIntact) {
  const std::string old = "[save1]\ngold=77\n";
  writeFile(old);
  struct rlimit was;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
  struct rlimit small = was;
  // Only the soft limit is lowered. An unprivileged process may raise it back up to the hard
  // limit, but could not undo a lowered hard limit. The limit holds for the whole process, so it
  // is restored before the checks.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  s.gold = 1;
  writeLevelEnd(s, platform);  // 16 keys: more than 64 bytes
  ::setrlimit(RLIMIT_FSIZE, &was);
  EXPECT_EQ(readFile(), old);
  EXPECT_EQ(filesInDir(), (std::vector<std::string>{"save.sav"}));

  // Neither missing nor deeper exists, and the writer is expected not to create them.
  HeadlessPlatform nowhere{"desktop", dir.path() / "missing" / "deeper"};
  writeLevelEnd(s, nowhere);
  EXPECT_FALSE(std::filesystem::exists(savePath(nowhere)));
}

// A file that is there but cannot be used is never written over: the next
// write sets it aside whole, and a second one does not replace the first.
TEST_F(SaveTest, UnusableFilesAreSetAsideNotOverwritten) {
  const struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"no section", "gold=99\nkill=4\n"},
      {"other section only", "[save2]\ngold=99\n"},
      {"oversized", "[save1]\ngold=5\n" + std::string(IniFile::kMaxBytes + 10, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case set aside. Otherwise the first unusable file of this case
    // would find its name taken, and the checks on both names would fail.
    std::filesystem::remove(aside(""));
    std::filesystem::remove(aside("-2"));
    writeFile(c.text);
    GameState fresh;
    readStartup(fresh, platform);
    // Holds for the oversized case too: its readable gold=5 at the top is not used, because the
    // file as a whole is over the size limit.
    EXPECT_EQ(fresh.gold, 0);
    fresh.gold = 50;
    writePurchase(fresh, platform, "set", 2);
    EXPECT_EQ(IniFile::load(savePath(platform)).number("save1", "gold", -1), 50);
    EXPECT_EQ(readFile(aside("")), c.text);
    // A second unusable file goes beside the first one.
    writeFile(c.text + "\n");
    writePurchase(fresh, platform, "set", 3);
    EXPECT_EQ(readFile(aside("")), c.text);
    // The extra newline makes the second file differ from the first, so this shows which one went
    // under which name.
    EXPECT_EQ(readFile(aside("-2")), c.text + "\n");
  }
}

TEST_F(SaveTest, FileThatCannotBeOpenedIsSetAsideNotOverwritten) {
  const std::string old = "[save1]\ngold=900\nkill=40\ndiem1=12000\n";
  writeFile(old);
  std::filesystem::permissions(savePath(platform), std::filesystem::perms::none);
  // Setting a file aside renames an entry in the directory, which needs write permission on the
  // directory rather than on the file. The unprivileged code must therefore be allowed in here.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  // Root can open a file whatever its permission bits say, so the read and the write have to run
  // without privileges for the open to fail.
  const bool ok = test::asUnprivileged([&] {
    GameState fresh;
    readStartup(fresh, platform);
    if (fresh.gold != 0) return false;
    fresh.gold = 5;
    writePurchase(fresh, platform, "set", 2);
    return true;
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(readFile(aside("")), old);
  const IniFile now = IniFile::load(savePath(platform));
  EXPECT_EQ(now.number("save1", "gold", -1), 5);
}

TEST_F(SaveTest, ByteOrderMarkBeforeTheSectionIsAccepted) {
  // The three leading bytes are the UTF-8 byte order mark. Taken as part of the first line, they
  // would hide the [save1] header and make the file look as if it had no section.
  writeFile("\xEF\xBB\xBF[save1]\ngold=12\nkill=3\n");
  readStartup(s, platform);
  EXPECT_EQ(s.gold, 12);
  writePurchase(s, platform, "set", 4);
  const IniFile ini = IniFile::load(savePath(platform));
  EXPECT_EQ(ini.number("save1", "kill", -1), 3);
  // Together with kill=3 surviving, this shows that the write updated the file in place of setting
  // it aside.
  EXPECT_FALSE(std::filesystem::exists(aside("")));
}

// A link planted where a temporary file might go is never followed, and a
// save file that is a link is replaced beside its target.
TEST_F(SaveTest, WritesNeverFollowPlantedLinksAndKeepALinkedSave) {
  const auto victim = dir.path() / "victim";
  std::ofstream(victim) << "precious";
  // The link is named save.sav.tmp. A writer that opened that name and followed it would replace
  // the text of victim.
  auto planted = savePath(platform);
  planted += ".tmp";
  std::filesystem::create_symlink(victim, planted);
  s.gold = 3;
  writePurchase(s, platform, "set", 2);
  EXPECT_EQ(readFile(victim), "precious");
  EXPECT_EQ(IniFile::load(savePath(platform)).number("save1", "gold", -1), 3);

  std::filesystem::remove(savePath(platform));
  std::filesystem::create_directory(dir.path() / "real");
  const auto target = dir.path() / "real" / "progress.sav";
  std::ofstream(target) << "[save1]\ngold=8\nkill=2\n";
  // A relative link target is resolved from the directory holding the link, not from the working
  // directory, so this reaches the file created above.
  std::filesystem::create_symlink("real/progress.sav", savePath(platform));
  s.gold = 9;
  writePurchase(s, platform, "set", 2);
  // is_symlink looks at the link itself. A rename straight onto the save path would have replaced
  // the link with a plain file and left the target at gold=8.
  EXPECT_TRUE(std::filesystem::is_symlink(savePath(platform)));
  const IniFile ini = IniFile::load(target);
  EXPECT_EQ(ini.number("save1", "gold", -1), 9);
  EXPECT_EQ(ini.number("save1", "kill", -1), 2);
}

TEST_F(SaveTest, StartupRemovesTemporaryFilesOfAnInterruptedSave) {
  writeFile("[save1]\ngold=4\n");
  // Covers both the bare .tmp name and one with a further tail. The contents stop after "gold=",
  // like a write cut short.
  for (const char* name : {"save.sav.tmp", "save.sav.tmp-Ab12Cd"})
    std::ofstream(dir.path() / name) << "[save1]\ngold=";
  std::ofstream(dir.path() / "other.txt") << "kept";
  readStartup(s, platform);
  EXPECT_EQ(s.gold, 4);
  // The clean-up must match only the save's own temporary names: other.txt stays.
  EXPECT_EQ(filesInDir(), (std::vector<std::string>{"other.txt", "save.sav"}));
}

// A large file reads whole and right (its speed is in bench/bench_save.cpp).
TEST_F(SaveTest, LargeFileReadsEveryKey) {
  std::string text = "[save1]\n";
  int keys = 0;
  while (text.size() < IniFile::kMaxBytes - 64) text += "k" + std::to_string(keys++) + "=7\n";
  // The loop stops 64 bytes short of the limit, which leaves room for its last line and these two.
  // The second k5 repeats a key to check that the later value wins.
  text += "gold=31\nk5=8\n";
  writeFile(text);
  readStartup(s, platform);
  EXPECT_EQ(s.gold, 31);
  const IniFile ini = IniFile::load(savePath(platform));
  // The repeated k5 replaces the first and adds no entry, so gold is the only addition to the
  // generated keys.
  EXPECT_EQ(ini.entries("save1").size(), static_cast<std::size_t>(keys + 1));
  EXPECT_EQ(ini.number("save1", "k5", -1), 8);
  EXPECT_EQ(ini.number("save1", "k" + std::to_string(keys - 1), -1), 7);
}

TEST(IniTest, NumbersRoundTripAsWholeNumbersWhenWhole) {
  IniFile ini;
  ini.setNumber("save1", "a", 150000);
  ini.setNumber("save1", "b", -3);
  ini.setNumber("save1", "c", 0.5);
  EXPECT_EQ(ini.serialise(), "[save1]\na=150000\nb=-3\nc=0.5\n");
  const IniFile back = IniFile::parse(ini.serialise());
  EXPECT_EQ(back.number("save1", "c", 0), 0.5);
}

// What is written reads back as what was read, whatever the value's text.
TEST(IniTest, EveryValueReadsBackAsItWasReadAfterAWrite) {
  const char* const lines[] = {"set=\" 7\"",    "a=\"\"x\"\"", "b=\"x\"", "c= \"\" ",
                               "d=\"a\" \"b\"", "e=\"\t\"",    "f=\"",    "g=x\"\""};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const IniFile read = IniFile::parse(std::string("[save1]\n") + line + "\n");
    // The change is made on a copy, so read keeps the values as first parsed for the comparison
    // below.
    IniFile written = read;
    written.setNumber("save1", "gold", 5);  // an unrelated save
    const IniFile back = IniFile::parse(written.serialise());
    // Compares the parsed values, not the raw lines: quoting may be written differently as long as
    // it reads back the same.
    for (const auto& [k, v] : read.entries("save1")) EXPECT_EQ(back.text("save1", k), v) << k;
    EXPECT_EQ(back.number("save1", "set"), read.number("save1", "set"));
  }
}

}  // namespace
}  // namespace eg
