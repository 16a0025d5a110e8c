#pragma once
// Scripted headless play: runs a script of commands against a world started
// as a player's start would, and prints what `dump` asks for.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "core/game.h"
#include "runtime/headless/headless_platform.h"
#include "runtime/world.h"

namespace eg {

// The commands as the README lists them: a Markdown table, one row a command.
std::string harnessCommandTable();

class Harness {
 public:
  Harness(World& world, HeadlessPlatform& platform, std::ostream& out, std::ostream& err);
  // Runs the whole script; returns the exit status (0 fine, 1 a failed
  // expect, 2 a bad script).
  int run(std::istream& script);
  int run(const std::string& script);

  // The JSON line of `dump`, with the instances of the named kinds.
  std::string dump(const std::vector<std::string>& kinds);

  // Runs n frames with the pending input.
  void step(int n = 1);

 private:
  friend std::string harnessCommandTable();
  struct Command {
    int line = 0;
    std::vector<std::string> words;
  };
  // One row a command: its name, argument grammar, what it does, and the
  // checks and the running that come with it.
  struct Row;
  static const std::vector<Row>& rows();
  static const Row* findRow(std::string_view name);

  bool validate(const Command& c, std::string& error) const;
  static bool checkExpect(const Harness& h, const Command& c, std::string& error);
  bool kindHasField(const std::string& kind, const std::string& field) const;
  // Returns -1 to go on, or an exit status.
  int execute(const Command& c);
  int expect(const Command& c);
  int tapOn(const Command& c, std::size_t holdArg);
  void press(double x, double y);
  void release();
  bool tapPoint(const std::string& kind, double& sx, double& sy) const;

  World& world_;
  HeadlessPlatform& platform_;
  std::ostream& out_;
  std::ostream& err_;
  // pointer and keys for the next frame
  bool down_ = false, pressed_ = false, released_ = false;
  double px_ = 0, py_ = 0;
  std::vector<int> keysDown_, keysUp_;
};

}  // namespace eg
