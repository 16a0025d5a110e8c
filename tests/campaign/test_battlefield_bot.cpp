// The built-in player in the campaign: from a fresh install it wins the first
// level of every war-game mode, reached through the mode screen and briefing
// (the map for missions), and the save holds the mode's progress after it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/bot.h"
#include "runtime/ini.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

TEST(CampaignBotTest, WinsTheFirstLevelOfEveryModeFromAFreshInstall) {
  struct Case {
    int mode;
    const char* key;  // the save key a win moves on, with its value after it
    double saved;
  };
  for (const Case& c : {Case{1, "rank", 9999}, Case{2, "def_level", 2}, Case{3, "res_level", 2},
                        Case{4, "rank", 9998}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    test::TempDir dir;
    AppOptions o;
    o.headless = o.autoplay = true;
    o.mode = c.mode;
    o.levels = 1;
    o.seed = 5;
    o.saveDir = dir.path().string();
    std::ostringstream out, err;
    ASSERT_EQ(runAutoplay(o, out, err), 0) << err.str();
    const auto j = nlohmann::json::parse(out.str());
    EXPECT_EQ(j["mode"], c.mode);
    EXPECT_EQ(j["level"], 1);
    EXPECT_EQ(j["won"], true);
    EXPECT_TRUE(j.contains("hp"));
    EXPECT_FALSE(j.contains("ground"));
    const IniFile ini = IniFile::load(dir.path() / "save.sav");
    EXPECT_EQ(ini.number("save1", c.key, -1), c.saved);
  }
}

}  // namespace
}  // namespace eg
