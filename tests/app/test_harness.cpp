// The script harness: errors, checks, determinism, the main menu's flows and
// the level HUD as a dump reports it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/harness.h"
#include "app/headless_game.h"
#include "core/save.h"
#include "level/world_fixture.h"
#include "support/temp_dir.h"

namespace eg {
namespace {

// What one script leaves behind. The status is 0 when it ran and its checks held, 1 when an
// `expect` failed and 2 when the script itself was refused. The two streams are kept apart so that
// a test can tell a dump from a complaint.
struct ScriptRun {
  int status;
  std::string out, err;
};

// Runs a script in a game of its own, so nothing carries over from one call to the next. Without a
// saveDir the saves go to a directory that lives only for this call; a test that looks at the
// files afterwards must pass a directory it holds itself. The directory is declared before the
// game, so it is destroyed after it.
ScriptRun runScript(const std::string& script, const std::string& system = "desktop",
                    std::uint64_t seed = 7, const std::filesystem::path& saveDir = {}) {
  test::TempDir dir;
  HeadlessGame g(system, saveDir.empty() ? dir.path() : saveDir, seed);
  std::ostringstream out, err;
  Harness h(g.world, g.platform, out, err);
  const int status = h.run(script);
  return {status, out.str(), err.str()};
}

TEST(HarnessTest, BadScriptsExitTwoNamingTheLineBeforeRunningAnything) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"step\nfly 1 2\n", "line 2: unknown command 'fly'"},
      {"step 1 2\n", "line 1: step: expected 0 to 1 arguments, got 2"},
      {"press a 3\n", "line 1: press: 'a' is not a number"},
      {"goto room_nowhere\n", "line 1: goto: unknown room 'room_nowhere'"},
      {"create dragon 1 1\n", "line 1: create: unknown kind 'dragon'"},
      {"set fame 1\n", "line 1: set: unknown game-state field 'fame'"},
      {"setinst quit hp 1\n", "line 1: setinst: kind 'quit' has no field 'hp'"},
      {"# fine\n\nexpect gold ~ 1\n", "line 3: expect: unknown operator '~'"},
      {"expect room < room_menu\n", "line 1: expect: room is compared with == or != only"},
      {"expect sound(sound_boom) == 0\n", "line 1: expect: unknown sound 'sound_boom'"},
      {"tapon rate\ntapon rate\ngoto room_store\ntapon rate\n",
       "line 4: tapon: no live instance of rate"},
      {"expect text(5) == none\n", "line 1: expect: text() needs a screen point X,Y"},
      {"expect text(5,5) < none\n", "line 1: expect: text is compared with == or != only"},
      {"expect text(5,5) == LEVEL\n",
       "line 1: expect: text is compared with a \"quoted text\" or none"},
      {"expect text(5,5) == \"LEVEL 1\n", "line 1: unterminated quote"},
      {"expect rate.hp == 1\n", "line 1: expect: kind 'rate' has no field 'hp'"},
      {"expect dragon.x == 1\n", "line 1: expect: unknown kind 'dragon'"},
      // Values that are numbers but not finite ones are refused by name.
      {"set level inf\n", "line 1: set: 'inf' is not a finite number"},
      {"step\nsetinst rifle x nan\n", "line 2: setinst: 'nan' is not a finite number"},
      {"create dan 1e999 0\n", "line 1: create: '1e999' is not a finite number"},
      {"view -1e400 0\n", "line 1: view: '-1e400' is not a finite number"},
      // Counts, kinds, then numbers, then the names a kind or the state knows.
      {"release 4\n", "line 1: release: expected 0 or 2 arguments, got 1"},
      {"expect gold\n", "line 1: expect: expected 3 arguments, got 1"},
      {"setinst dragon hp x\n", "line 1: setinst: unknown kind 'dragon'"},
      {"set fame x\n", "line 1: set: 'x' is not a number"},
      {"expect gold >= many\n", "line 1: expect: 'many' is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The added `dump` comes last, so it shifts no line number. Had the script started running and
    // got that far, it would have written to `out`.
    const ScriptRun r = runScript(std::string(c.script) + "dump\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string(c.message) + "\n");
    // Whether an instance is live is known only once the script has run up to that line, so the
    // `tapon` case fails midway and its output is left unchecked. The two-argument rfind matches
    // at position 0 only, making this a test of how the script begins.
    if (std::string(c.script).rfind("tapon", 0) != 0) {
      EXPECT_EQ(r.out, "");
    }
  }
}

// The README lists the commands from the harness's own table.
TEST(HarnessTest, TheReadmeListsTheCommandTable) {
  std::ifstream in(std::filesystem::path(EG_SOURCE_DIR) / "README.md");
  ASSERT_TRUE(in);
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The opening marker takes its line end with it and the closing one does not. The text between
  // them therefore starts at the table's first line and keeps the table's own last line end.
  const std::string open = "<!-- harness commands -->\n",
                    close = "<!-- end of harness commands -->";
  const auto from = readme.find(open), to = readme.find(close);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  // Both positions point at the start of a marker, so the opening marker's length comes off the
  // distance between them. The comparison is byte for byte: a changed blank in the README fails
  // too.
  EXPECT_EQ(readme.substr(from + open.size(), to - from - open.size()), harnessCommandTable())
      << "put this table between the README's harness-command markers:\n"
      << harnessCommandTable();
}

// Only the middle check is wrong, so one message must appear, with the value found. The last two
// runs show that a field absent from the save reads as `none`, not as 0: comparing it with 0 fails
// even though the game's own gold is 0.
TEST(HarnessTest, FailedExpectExitsOneWithWhatWasFound) {
  const ScriptRun r = runScript("expect gold == 0\nexpect gun == 1\nexpect gold == 0\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "line 2: expected gun == 1, found 5\n");
  EXPECT_EQ(runScript("expect save(gold) == 0\n").status, 1);
  EXPECT_EQ(runScript("expect save(gold) == none\nexpect room != room_store\n").status, 0);
}

// The button stands at 420, and the second one made at 10 must not change what `rate.x` reads. A
// timer that is not running reads -1.
TEST(HarnessTest, TextsAndInstanceFieldsAreChecked) {
  // A quoted text keeps its blanks and a `#` inside it; the first rate
  // button is the one checked.
  EXPECT_EQ(runScript("step 1\nexpect text(1,1) == none\nexpect rate.x == 420 # placed\n"
                      "create rate 10 10\nexpect rate.x == 420\nexpect rate.timer3 == -1\n")
                .status,
            0);
  // The button's y is exactly 540, so a strict comparison has to fail at the boundary.
  const ScriptRun wrong = runScript("step 1\nexpect rate.y > 540\n");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err, "line 2: expected rate.y > 540, found 540\n");
  // The kind is known but has no instance in the store, so this is reported as a failed check with
  // nothing found, unlike an unknown kind, which is refused up front.
  const ScriptRun none = runScript("goto room_store\nexpect rate.x == 420\n");
  EXPECT_EQ(none.err, "line 2: expected rate.x == 420, found no live instance\n");
  // The screen shows 9999. The message must repeat the quoted text with its `#` and its last
  // blank; if either were cut off, this wording would not match.
  const ScriptRun text = runScript("goto room_duel\nstep 1\nexpect text(800,230) == \"9999 # \"\n");
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.err, "line 3: expected text(800,230) == \"9999 # \", found \"9999\"\n");
}

// The script dumps once in full and once for a single kind after the back key, so the runs are
// compared at two moments. Each run has its own save directory, leaving seed and script as the
// shared input.
TEST(HarnessTest, SameSeedAndScriptGiveByteIdenticalDumps) {
  const std::string script = "step 3\ntapon start\nstep 40\ndump\nkey 8\nstep 10\ndump start\n";
  const ScriptRun a = runScript(script, "desktop", 99), b = runScript(script, "desktop", 99);
  EXPECT_EQ(a.status, 0);
  // Two empty outputs would be equal as well and prove nothing.
  EXPECT_FALSE(a.out.empty());
  EXPECT_EQ(a.out, b.out);
}

// The directory belongs to the test so that it can still be searched for a save after the run. The
// defaults live in memory only: the dump reports a null save and no file appears.
TEST(HarnessTest, FirstRunDefaultsAndTheBackKeyQuitsWithoutWriting) {
  test::TempDir dir;
  const ScriptRun r = runScript(
      "expect gold == 0\nexpect gun == 5\nexpect set == 1\nexpect phao == 1\n"
      "expect ammo_max == 6\nexpect level == 1\nexpect ad_time == 0\nexpect room == room_menu\n"
      "key 8\nstep 5\ndump\n",
      "desktop", 7, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"quit\":true"), std::string::npos);
  EXPECT_NE(r.out.find("\"save\":null"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "save.sav"));
}

TEST(HarnessTest, StoreActsOnThePressStartOnlyOnAReleaseOverIt) {
  // A press on start released elsewhere does nothing; store goes at the press.
  EXPECT_EQ(runScript("presson start\nstep 3\nrelease 1000 100\nstep 2\nexpect room == room_menu\n"
                      "presson store\nstep 1\nexpect room == room_store\n")
                .status,
            0);
  // The press lands away from the button and still start acts, since what counts is where the
  // pointer is let go.
  const ScriptRun r = runScript("press 1000 100\nstep 2\nreleaseon start\nstep 1\ndump\n");
  EXPECT_NE(r.out.find("\"room\":\"room_levelselect\""), std::string::npos);
  EXPECT_NE(r.out.find("\"sounds\":[\"sound_click\"]"), std::string::npos);
}

// Both links are opened from one run, and the game must still be in the menu afterwards. Only the
// rate link differs on ios; the other is looked for in the same form on all three systems.
TEST(HarnessTest, RateLinkFollowsThePlatformAndMoreGamesIsAlwaysAndroid) {
  for (const char* system : {"desktop", "android", "ios"}) {
    SCOPED_TRACE(system);
    const ScriptRun r = runScript("tapon rate\ntapon moregame\ndump\n", system);
    // The loop variable is a plain pointer, so it becomes a string first; `==` would otherwise
    // compare addresses.
    const std::string rate = std::string(system) == "ios" ? "/app/id" : "/store/apps/details?id=";
    EXPECT_NE(r.out.find(rate), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("/store/apps/developer?id="), std::string::npos);
    EXPECT_NE(r.out.find("\"room\":\"room_menu\""), std::string::npos);
  }
}

// What a script does between two frames must neither lose a frame nor be used up by a step that
// runs none. In the last case 4294967297 is 2^32 + 1, which cut to 32 bits would be 1 and run out
// in the single step; held at 2147483647 it reads 2147483646 after that step.
TEST(HarnessTest, ScriptInputAndCreatedInstancesMeetTheNextFrameInFull) {
  const struct {
    const char* what;
    const char* script;
  } cases[] = {
      // Made between frames, the notice lives exactly its 30 frames.
      {"created instance",
       "goto room_store\ncreate notenoughmoney 0 0\nstep 29\n"
       "expect count(notenoughmoney) == 1\nstep 1\n"
       "expect count(notenoughmoney) == 0\n"},
      // A key given before `step 0` still goes down in the next frame run.
      {"step 0", "keydown 8\nstep 0\nstep 1\ndump\n"},
      // A count beyond int's range is held at its largest, not wrapped to 1.
      {"huge timer",
       "goto room_level2\nsetinst c2 timer7 4294967297\nstep 1\n"
       "expect ready_go == 0\ndump c2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScriptRun r = runScript(c.script);
    EXPECT_EQ(r.status, 0) << r.err;
  }
  // These two lines pick their scripts by position in the table, so a case added before them
  // shifts the indexes. The second looks at timer 7, the eighth number in the list.
  EXPECT_NE(runScript(cases[1].script).out.find("\"quit\":true"), std::string::npos);
  EXPECT_NE(runScript(cases[2].script).out.find("\"timers\":[-1,-1,59,-1,-1,-1,-1,2147483646,"),
            std::string::npos);
}

// HUD texts as the script harness reports them, at several magazine counts.
TEST(HarnessDump, LevelHudTextsAtSeveralMagazineCounts) {
  // The three counts are an empty magazine and two that are not, so the warning is tested both for
  // showing and for staying away.
  for (int ammo : {0, 3, 16}) {
    SCOPED_TRACE(ammo);
    test::GameWorld g;
    std::ostringstream out, err;
    Harness h(g.world, g.platform, out, err);
    // The 75 steps let the level's opening card go before anything is checked. The single step
    // after the two `set` commands gives the HUD a frame with the new values before the dump.
    const std::string script =
        "tapon start\nstep 3\ntapon cup1 8\nstep 75\nset require 17\nset ammo " +
        std::to_string(ammo) + "\nstep 1\ndump\n";
    ASSERT_EQ(h.run(script), 0) << err.str();
    const std::string dump = out.str();
    // Matching the whole object fixes place, font and colour along with the words.
    EXPECT_NE(
        dump.find(
            R"({"text":"REQUIRE 17","x":850,"y":10,"font":"font_gold","colour":[255,255,0]})"),
        std::string::npos);
    EXPECT_NE(dump.find(R"("text":"TIME LEFT 90","x":450,"y":10)"), std::string::npos);
    EXPECT_NE(dump.find(R"("text":"LEVEL 1","x":10,"y":10)"), std::string::npos);
    EXPECT_EQ(dump.find("READY?") == std::string::npos, true);
    const bool out_of_ammo =
        dump.find(
            R"({"text":"OUT OF AMMO","x":730,"y":550,"font":"font0","colour":[255,255,255]})") !=
        std::string::npos;
    // Compared as two booleans, so a warning shown at 3 or 16 fails just as a missing one at 0
    // does.
    EXPECT_EQ(out_of_ammo, ammo == 0);
  }
}

}  // namespace
}  // namespace eg
