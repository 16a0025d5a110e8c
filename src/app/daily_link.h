#pragma once
// The daily board in a window: ties the front end's daily cards (SUBMIT,
// BOARD, WATCH, the name card) to the board client, and tells the player
// what came back. Everything here runs on the game's thread; the requests
// themselves run on the client's.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/daily_net.h"
#include "app/front_end.h"

namespace eg {

class DailyLink {
 public:
  // `player` is the player's own platform (settings.ini, the queue file
  // beside the save).
  DailyLink(FrontEnd& fe, const Platform& player, DailyNet& net);

  // At the game's start: the server's day, and what the queue kept.
  void start();
  // After every tick of the front end.
  void tick();

  // The name card is up: keys are typed into it, not played.
  bool typing();
  void type(std::string_view text);
  void erase();
  void enter();
  void cancel();

  // A run downloaded from the board to watch (its replay text), once.
  std::optional<std::string> takeWatch() { return std::exchange(watch_, std::nullopt); }

 private:
  void submit(DailySession& s, const std::string& name);
  void tell(const std::string& line);
  void handle(const DailyNet::Event& e);

  FrontEnd& fe_;
  const Platform& player_;
  DailyNet& net_;
  DailySession::Phase lastPhase_ = DailySession::Phase::Finished;
  const DailySession* lastSession_ = nullptr;
  std::optional<std::string> watch_;
};

}  // namespace eg
