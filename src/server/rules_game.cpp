// The game's own rules, from the simulation library the harness uses.
#include <string>

#include "app/daily.h"
#include "server/rules.h"

namespace eg::server {

// Translates between the game library's types and the server's. The function objects capture
// nothing, so the result can be copied and used after this call returns.
GameRules gameRules() {
  GameRules rules;
  rules.day = [](std::string_view date) -> std::optional<Day> {
    const auto challenge = dailyChallenge(date);
    // A date without a challenge is passed on as an empty optional, which main() and check() both
    // test for.
    if (!challenge) return std::nullopt;
    return Day{challenge->date, challenge->seed, challenge->ground, dailyFrameCap(*challenge)};
  };
  rules.verify = [](std::string_view text, std::int64_t frameCap) {
    const DailyVerdict verdict = verifyDailyReplay(text, frameCap);
    Verification out;
    // The reason is copied whether or not there is a result; run is filled only when there is one,
    // and retry keeps its default of false.
    out.reason = verdict.reason;
    if (verdict.result) {
      const DailyRunResult& r = *verdict.result;
      out.run = VerifiedRun{r.date, r.ground, r.score, r.levelsWon, r.kills, r.frames, r.hash};
    }
    return out;
  };
  rules.version = std::string(gameVersion());
  return rules;
}

}  // namespace eg::server
