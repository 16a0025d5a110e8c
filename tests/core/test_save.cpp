// The save file: readers' defaults, writers' key sets, and damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "core/save.h"
#include "runtime/headless/headless_platform.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

class SaveTest : public ::testing::Test {
 protected:
  void writeFile(const std::string& text) {
    std::ofstream(savePath(platform), std::ios::binary) << text;
  }
  std::string readFile() {
    std::ifstream in(savePath(platform), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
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
  s.diem_cup3 = 1200;
  writeLevelEnd(s, platform);
  const IniFile ini = IniFile::load(savePath(platform));
  const auto entries = ini.entries("save1");
  std::vector<std::string> keys;
  for (const auto& [k, v] : entries) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"gold", "gun", "kill", "diem1", "diem2", "diem3",
                                            "diem4", "diem5", "diem6", "diem7", "diem8", "set",
                                            "phao", "def_level", "res_level", "rank"}));
  EXPECT_EQ(ini.number("save1", "gold", -1), 300);
  EXPECT_EQ(ini.number("save1", "diem3", -1), 1200);
  EXPECT_EQ(ini.number("save1", "rank", -1), 9999);
}

TEST_F(SaveTest, WritersKeepEveryOtherKeyAndSection) {
  writeFile("[other]\nx=1\n[save1]\nammo=40\ngold=5\n");
  s.gold = 7;
  writePurchase(s, platform, "set", 3);
  const IniFile ini = IniFile::load(savePath(platform));
  EXPECT_EQ(ini.number("save1", "ammo", -1), 40);
  EXPECT_EQ(ini.number("save1", "gold", -1), 7);
  EXPECT_EQ(ini.number("save1", "set", -1), 3);
  EXPECT_EQ(ini.number("other", "x", -1), 1);
}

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
  std::mt19937 gen(5);
  for (auto& c : binary) c = static_cast<char>(gen());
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
    GameState fresh;
    readStartup(fresh, platform);
    EXPECT_EQ(fresh.gold, c.gold);
    EXPECT_EQ(fresh.set, c.set);
  }
}

TEST_F(SaveTest, HugeFileReadsAsDefaultsAndIsKeptAsideNotDestroyed) {
  writeFile("[save1]\ngold=5\n" + std::string(IniFile::kMaxBytes + 10, 'x'));
  readStartup(s, platform);
  EXPECT_EQ(s.gold, 0);
  s.gold = 50;
  writePurchase(s, platform, "set", 2);
  EXPECT_EQ(IniFile::load(savePath(platform)).number("save1", "gold", -1), 50);
  auto aside = savePath(platform);
  aside += ".unreadable";
  EXPECT_TRUE(std::filesystem::exists(aside));
}

TEST_F(SaveTest, FailedWriteLeavesTheOldFileIntact) {
  writeFile("[save1]\ngold=77\n");
  // A directory where the temporary file would go makes the write fail.
  auto tmp = savePath(platform);
  tmp += ".tmp";
  std::filesystem::create_directory(tmp);
  s.gold = 1;
  writeLevelEnd(s, platform);  // not reported, the game carries on
  EXPECT_EQ(readFile(), "[save1]\ngold=77\n");
  HeadlessPlatform nowhere{"desktop", dir.path() / "missing" / "deeper"};
  writeLevelEnd(s, nowhere);
  EXPECT_FALSE(std::filesystem::exists(savePath(nowhere)));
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

}  // namespace
}  // namespace eg
