/*
 * Splits a script into commands, checks all of them against the registry and a blank game state,
 * and then drives the world with them one by one. The pointer and key commands only leave input
 * pending in the Harness, and step hands it to the world frame by frame, so a press or key has no
 * effect until frames are run after it. The expect command compares live state, drawn text,
 * recorded sounds or the save file with a wanted value, and a mismatch ends the run. The execution
 * half trusts the checking half: it looks up names and numbers without testing them again, so the
 * two must change together.
 */
#include "app/harness.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/save.h"
#include "runtime/numparse.h"

namespace eg {
namespace {

using Json = nlohmann::ordered_json;

// Gives whole values as JSON integers, so that 3.0 prints as 3 while 2.5 stays 2.5. The bound of
// 9.0e15 lies just under 2^53, below which a double holds each whole number exactly and the cast
// loses nothing. A value that is not finite stays a double, which the JSON library writes as null.
Json num(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15)
    return static_cast<long long>(v);
  return v;
}

// The whole string must be used up, so "12px" fails although it starts with a number. One leading
// plus is stepped over here, and infinities and NaN are refused, which lets later code clamp and
// cast without meeting them.
bool parseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* first = s.data();
  const char* last = first + s.size();
  if (*first == '+') ++first;
  const auto [ptr, ec] = fromChars(first, last, out);
  return ec == std::errc{} && ptr == last && std::isfinite(out);
}

// Text that reads as a number but not a finite one ("inf", "nan", "1e999").
bool looksNumeric(const std::string& s) {
  double d = 0;
  const char* first = s.data() + (!s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0);
  const auto [ptr, ec] = fromChars(first, s.data() + s.size(), d);
  return ptr == s.data() + s.size() && (ec == std::errc::result_out_of_range || !std::isfinite(d));
}

bool isNumber(const std::string& s) {
  double d;
  return parseNumber(s, d);
}

// Meant for words that validate has already passed through isNumber; the result of parseNumber is
// dropped here, so a bad word would raise no error.
double number(const std::string& s) {
  double d = 0;
  parseNumber(s, d);
  return d;
}

// The whole part of a count, a code or a timer, held within int's range
// (casting a larger double is undefined).
int wholeInt(double v) {
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  // Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2. A value such as 3e9 is held at
  // 2147483647.
  return static_cast<int>(std::clamp(std::trunc(v), lo, hi));
}

// Built-in instance fields the harness can set.
const char* const kBuiltins[] = {"x",      "y",       "speed",  "hspeed", "vspeed", "direction",
                                 "xscale", "yscale",  "depth",  "timer0", "timer1", "timer2",
                                 "timer3", "timer4",  "timer5", "timer6", "timer7", "timer8",
                                 "timer9", "timer10", "timer11"};

// Callers ask this before setBuiltin or getBuiltin, and before looking among a kind's own fields,
// so a built-in name wins over an own field of the same name.
bool isBuiltin(const std::string& f) {
  for (const char* b : kBuiltins)
    if (f == b) return true;
  return false;
}

void setBuiltin(Instance& i, const std::string& f, double v) {
  if (f == "x")
    i.x = v;
  else if (f == "y")
    i.y = v;
  else if (f == "speed")
    i.setSpeed(v);
  else if (f == "hspeed")
    i.hspeed = v;
  else if (f == "vspeed")
    i.vspeed = v;
  else if (f == "direction")
    i.setDirection(v);
  else if (f == "xscale")
    i.xscale = v;
  else if (f == "yscale")
    i.yscale = v;
  else if (f == "depth")
    i.depth = v;
  else if (f.rfind("timer", 0) == 0) {
    // The number after the five letters of "timer" is the index, so "timer10" gives 10. The table
    // of built-in names keeps other endings from getting here.
    const int t = std::stoi(f.substr(5));
    // Rounded to the nearest frame: 2.5 arms the timer with 3 frames, while 0.4 becomes 0 and so
    // disarms it, as a negative value does.
    const int frames = wholeInt(std::round(v));
    if (frames > 0)
      i.arm(t, frames);
    else
      i.disarm(t);
  }
}

// Collects a kind's own fields by name.
class FieldList : public FieldVisitor {
 public:
  // Keeps the address of the field and not its value, so setinst can write through it. The list
  // must not be used after the instance it was filled from is gone.
  void field(std::string_view name, double& value) override { fields.emplace_back(name, &value); }
  std::vector<std::pair<std::string, double*>> fields;
  double* find(const std::string& name) const {
    for (const auto& [n, p] : fields)
      if (n == name) return p;
    return nullptr;
  }
};

// A kind's own field names, from a fresh instance that never joins a world.
std::vector<std::string> ownFieldNames(const Registry& reg, KindId kind) {
  std::vector<std::string> names;
  const KindInfo& info = reg.kindInfo(kind);
  // A group has no factory and so yields no names; callers that take a group go through its
  // members instead.
  if (!info.factory) return names;
  auto probe = info.factory();
  FieldList fl;
  probe->fields(fl);
  // The names are copied out because the pointers beside them lead into the probe, which ends with
  // this function.
  for (auto& [n, p] : fl.fields) names.push_back(n);
  return names;
}

// Values within 1e-9 of each other count as equal for all six operators, which hides rounding
// noise: 0.1 + 0.2 equals 0.3 here. The strict operators leave that band out, so 0.9999999999 is
// not less than 1.
bool compare(double found, const std::string& op, double want) {
  const bool eq = std::fabs(found - want) <= 1e-9;
  if (op == "==") return eq;
  if (op == "!=") return !eq;
  if (op == "<") return found < want && !eq;
  if (op == "<=") return found < want || eq;
  if (op == ">") return found > want && !eq;
  if (op == ">=") return found > want || eq;
  return false;
}

// Must list the same operators as compare, which answers false for one it does not know; a missing
// one there would look like a failed expectation instead of a bad script.
bool isOp(const std::string& op) {
  return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

// Splits "count(KIND)" into ("count", "KIND").
bool call(const std::string& what, std::string& fn, std::string& arg) {
  // For "count(deer)" the bracket is at 5 and the size is 11, so the argument is the 11 - 5 - 2 =
  // 4 characters from position 6. Without a bracket and a closing one at the end, fn and arg are
  // left as they were.
  const auto open = what.find('(');
  if (open == std::string::npos || what.back() != ')') return false;
  fn = what.substr(0, open);
  arg = what.substr(open + 1, what.size() - open - 2);
  return true;
}

std::string formatValue(double v) { return IniFile::formatNumber(v); }

// Splits a line into words: blanks separate them, `#` starts a comment, and
// a word in double quotes keeps its blanks (it is stored with its quotes).
bool splitWords(const std::string& text, std::vector<std::string>& words, std::string& error) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == '#') break;
    if (std::isspace(static_cast<unsigned char>(ch))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    // A quoted word may hold blanks and `#`, but no double quote, since the next one ends it. The
    // quotes stay on the word so that expect can tell the text "none" from the bare word none.
    if (ch == '"') {
      end = text.find('"', i + 1);
      if (end == std::string::npos) {
        error = "unterminated quote";
        return false;
      }
      ++end;
    } else {
      // A plain word also ends at `#` or a quote, even with no blank before it: `step 5#wait`
      // gives `step` and `5`.
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
             text[end] != '#' && text[end] != '"')
        ++end;
    }
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  return true;
}

bool isQuoted(const std::string& w) { return w.size() >= 2 && w.front() == '"' && w.back() == '"'; }

// "X,Y" of text(X,Y) as two numbers.
bool textPoint(const std::string& arg, double& x, double& y) {
  // The point has to be written without blanks, as in text(10,20), because splitWords would
  // otherwise cut it in two. With a second comma the latter half no longer reads as a number and
  // the point is refused.
  const auto comma = arg.find(',');
  return comma != std::string::npos && parseNumber(arg.substr(0, comma), x) &&
         parseNumber(arg.substr(comma + 1), y);
}

// "KIND.FIELD" split at its dot.
bool instanceField(const std::string& what, std::string& kind, std::string& field) {
  const auto dot = what.find('.');
  // Both halves must be non-empty, so ".x" and "deer." are refused. The split is at the first dot;
  // later dots stay in the field name.
  if (dot == std::string::npos || dot == 0 || dot + 1 == what.size()) return false;
  kind = what.substr(0, dot);
  field = what.substr(dot + 1);
  return true;
}

double getBuiltin(const Instance& i, const std::string& f) {
  if (f == "x") return i.x;
  if (f == "y") return i.y;
  if (f == "speed") return i.speed();
  if (f == "hspeed") return i.hspeed;
  if (f == "vspeed") return i.vspeed;
  if (f == "direction") return i.direction();
  if (f == "xscale") return i.xscale;
  if (f == "yscale") return i.yscale;
  if (f == "depth") return i.depth;
  // Whatever is not named above is taken for a timer, so f must have passed isBuiltin first;
  // std::stoi throws on a tail that is not a number.
  return i.timer(std::stoi(f.substr(5)));
}

}  // namespace

// Keeps references only: the world, the platform and both streams must outlive the harness.
Harness::Harness(World& world, HeadlessPlatform& platform, std::ostream& out, std::ostream& err)
    : world_(world), platform_(platform), out_(out), err_(err) {}

int Harness::run(const std::string& script) {
  std::istringstream in(script);
  return run(in);
}

int Harness::run(std::istream& script) {
  std::vector<Command> commands;
  std::string text;
  // Lines count from 1, and blank or comment lines count too, so the number in a message matches
  // the script as written.
  for (int line = 1; std::getline(script, text); ++line) {
    Command c;
    c.line = line;
    std::string error;
    if (!splitWords(text, c.words, error)) {
      err_ << "line " << line << ": " << error << '\n';
      return 2;
    }
    if (c.words.empty()) continue;
    // Checking happens while reading, before any command is run: a misspelt kind on the last line
    // gives status 2 without a single frame played.
    if (!validate(c, error)) {
      err_ << "line " << line << ": " << error << '\n';
      return 2;
    }
    commands.push_back(std::move(c));
  }
  // The first status of 0 or more ends the run and becomes its result; -1 means go on.
  for (const Command& c : commands)
    if (const int status = execute(c); status >= 0) return status;
  return 0;
}

// Vets one command's argument count, names and numbers, and puts the reason for a refusal in
// error. It can't foresee what depends on the moment, such as whether an instance is alive, so
// tapon and its like can still fail in execute. A new command needs a branch here and one there,
// as execute passes over a name it does not know without a word.
bool Harness::validate(const Command& c, std::string& error) const {
  const Registry& reg = world_.registry();
  const auto& w = c.words;
  const std::string& cmd = w[0];
  const std::size_t args = w.size() - 1;
  const auto wantArgs = [&](std::size_t lo, std::size_t hi) {
    if (args >= lo && args <= hi) return true;
    error = cmd + ": expected " +
            (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
            " argument" + (lo == hi && hi == 1 ? "" : "s") + ", got " + std::to_string(args);
    return false;
  };
  // Stops at the last word given, so optional arguments can be named in the range: `step` alone
  // passes wantNumbers(1, 1).
  const auto wantNumbers = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i <= to && i < w.size(); ++i)
      if (!isNumber(w[i])) {
        error = cmd + ": '" + w[i] + "' is not " +
                (looksNumeric(w[i]) ? "a finite number" : "a number");
        return false;
      }
    return true;
  };
  // With instantiable false a group is accepted too, which suits commands that look for instances;
  // create needs a kind with a factory.
  const auto wantKind = [&](const std::string& k, bool instantiable) {
    const KindId id = reg.kindId(k);
    if (id < 0) {
      error = cmd + ": unknown kind '" + k + "'";
      return false;
    }
    if (instantiable && !reg.kindInfo(id).factory) {
      error = cmd + ": '" + k + "' is a group, not a kind that can be created";
      return false;
    }
    return true;
  };
  // A blank state, used just to learn whether a field name exists; the game's own state is not
  // touched while checking.
  GameState probe;
  if (cmd == "seed") return wantArgs(1, 1) && wantNumbers(1, 1);
  if (cmd == "goto") {
    if (!wantArgs(1, 1)) return false;
    if (!reg.findRoom(w[1])) {
      error = "goto: unknown room '" + w[1] + "'";
      return false;
    }
    return true;
  }
  if (cmd == "set") {
    if (!wantArgs(2, 2) || !wantNumbers(2, 2)) return false;
    if (!probe.field(w[1])) {
      error = "set: unknown game-state field '" + w[1] + "'";
      return false;
    }
    return true;
  }
  if (cmd == "setinst") {
    if (!wantArgs(3, 3) || !wantKind(w[1], false) || !wantNumbers(3, 3)) return false;
    if (isBuiltin(w[2])) return true;
    // For a group it is enough that one member has the field. When the command runs, instances
    // without it are passed over.
    bool known = false;
    for (KindId m : reg.kindInfo(reg.kindId(w[1])).members)
      for (const auto& f : ownFieldNames(reg, m)) known = known || f == w[2];
    if (!known) error = "setinst: kind '" + w[1] + "' has no field '" + w[2] + "'";
    return known;
  }
  if (cmd == "create") return wantArgs(3, 3) && wantKind(w[1], true) && wantNumbers(2, 3);
  if (cmd == "view" || cmd == "press" || cmd == "move") return wantArgs(2, 2) && wantNumbers(1, 2);
  if (cmd == "release") {
    // A range check would let a single argument through, and a lone x without its y makes no
    // point.
    if (args != 0 && args != 2) {
      error = "release: expected 0 or 2 arguments, got " + std::to_string(args);
      return false;
    }
    return wantNumbers(1, 2);
  }
  if (cmd == "keydown" || cmd == "keyup" || cmd == "key")
    return wantArgs(1, 1) && wantNumbers(1, 1);
  if (cmd == "step") return wantArgs(0, 1) && wantNumbers(1, 1);
  if (cmd == "tap") return wantArgs(2, 3) && wantNumbers(1, 3);
  if (cmd == "tapon") return wantArgs(1, 2) && wantKind(w[1], false) && wantNumbers(2, 2);
  if (cmd == "presson" || cmd == "releaseon") return wantArgs(1, 1) && wantKind(w[1], false);
  if (cmd == "dump") {
    for (std::size_t i = 1; i < w.size(); ++i)
      if (!wantKind(w[i], false)) return false;
    return true;
  }
  if (cmd == "expect") {
    if (!wantArgs(3, 3)) return false;
    const std::string& what = w[1];
    const std::string& op = w[2];
    const std::string& value = w[3];
    if (!isOp(op)) {
      error = "expect: unknown operator '" + op + "'";
      return false;
    }
    std::string fn, arg, kind, field;
    // The forms are tried in a fixed order, which execute repeats: text(), KIND.FIELD, room, the
    // other calls, then game-state fields. Calls are ruled out before the dot is looked for, since
    // text(1.5,2) or a save key may hold a dot of its own.
    if (call(what, fn, arg) && fn == "text") {
      double tx = 0, ty = 0;
      if (!textPoint(arg, tx, ty)) {
        error = "expect: text() needs a screen point X,Y";
        return false;
      }
      if (op != "==" && op != "!=") {
        error = "expect: text is compared with == or != only";
        return false;
      }
      // A bare none asks whether no text was drawn at the point, while "none" in quotes asks for
      // that very word.
      if (!isQuoted(value) && value != "none") {
        error = "expect: text is compared with a \"quoted text\" or none";
        return false;
      }
      return true;
    }
    if (!call(what, fn, arg) && instanceField(what, kind, field)) {
      if (!wantKind(kind, false)) return false;
      bool known = isBuiltin(field);
      for (KindId m : reg.kindInfo(reg.kindId(kind)).members)
        for (const auto& f : ownFieldNames(reg, m)) known = known || f == field;
      if (!known) {
        error = "expect: kind '" + kind + "' has no field '" + field + "'";
        return false;
      }
      if (!isNumber(value)) {
        error = "expect: '" + value + "' is not " +
                (looksNumeric(value) ? "a finite number" : "a number");
        return false;
      }
      return true;
    }
    if (what == "room") {
      if (op != "==" && op != "!=") {
        error = "expect: room is compared with == or != only";
        return false;
      }
      if (!reg.findRoom(value)) {
        error = "expect: unknown room '" + value + "'";
        return false;
      }
      return true;
    }
    if (call(what, fn, arg)) {
      if (fn == "count") {
        if (!wantKind(arg, false)) return false;
      } else if (fn == "sound") {
        if (reg.sounds().find(arg) < 0) {
          error = "expect: unknown sound '" + arg + "'";
          return false;
        }
      } else if (fn == "save") {
        if (arg.empty()) {
          error = "expect: save() needs a key";
          return false;
        }
        // Tests for a missing key, so it must leave before the check below that the value is a
        // number.
        if (value == "none") {
          if (op != "==" && op != "!=") {
            error = "expect: none is compared with == or != only";
            return false;
          }
          return true;
        }
      } else {
        error = "expect: unknown check '" + what + "'";
        return false;
      }
    } else if (!probe.field(what)) {
      error = "expect: unknown game-state field '" + what + "'";
      return false;
    }
    if (!isNumber(value)) {
      error = "expect: '" + value + "' is not " +
              (looksNumeric(value) ? "a finite number" : "a number");
      return false;
    }
    return true;
  }
  error = "unknown command '" + cmd + "'";
  return false;
}

void Harness::step(int n) {
  // Runs no frame for n of 0 or less, so the pending input waits for a later step.
  for (int i = 0; i < n; ++i) {
    if (world_.quitRequested()) break;
    FrameInput in;
    in.pressed = pressed_;
    in.released = released_;
    in.pointerDown = down_;
    in.x = px_;
    in.y = py_;
    // Swapping with the new frame's empty lists hands the keys over and clears the pending ones in
    // one go, so each key event reaches a single frame.
    in.keysPressed.swap(keysDown_);
    in.keysReleased.swap(keysUp_);
    // A press or release is an event of one frame, while down_ and the position last: after
    // `press` and `step 3` the pointer is down in three frames but pressed in the first alone.
    pressed_ = released_ = false;
    world_.frame(in);
  }
  // Keys given before `step 0` wait for the next frame run; after a quit no
  // frame runs again.
  if (world_.quitRequested()) {
    keysDown_.clear();
    keysUp_.clear();
  }
}

bool Harness::tapPoint(const std::string& kind, double& sx, double& sy) const {
  Instance* inst = world_.first(world_.kindId(kind));
  if (!inst) return false;
  // Takes the middle of the bounding box and turns room units into screen units by subtracting the
  // view: a box from 100 to 140 with the view at 60 gives 120 - 60 = 60. With no instance the
  // outputs are left alone.
  const Box b = inst->bbox();
  sx = (b.left + b.right) / 2 - world_.viewX;
  sy = (b.top + b.bottom) / 2 - world_.viewY;
  return true;
}

// Carries out one vetted command. It returns 1 for an expectation that fails, 2 for a tapon,
// presson or releaseon that finds no instance, and -1 otherwise.
int Harness::execute(const Command& c) {
  const auto& w = c.words;
  const std::string& cmd = w[0];
  const auto arg = [&](std::size_t i) { return number(w[i]); };
  const auto press = [&](double x, double y) {
    px_ = x, py_ = y;
    down_ = true;
    pressed_ = true;
  };
  const auto release = [&] {
    down_ = false;
    released_ = true;
  };
  GameState& state = gameOf(world_).state;
  if (cmd == "seed") {
    // Clamped before the cast, since converting a double outside the range of long long is
    // undefined. Going through the signed type gives negative seeds a defined result: -1 wraps to
    // the largest 64-bit value.
    constexpr double lo = -9.2e18, hi = 9.2e18;  // inside long long's range
    world_.random().reseed(
        static_cast<std::uint64_t>(static_cast<long long>(std::clamp(arg(1), lo, hi))));
  } else if (cmd == "goto") {
    world_.gotoRoom(w[1]);
    // Applied on the spot, so the commands after goto work in the new room without a step between.
    world_.applyRoomChange();
  } else if (cmd == "set") {
    *state.field(w[1]) = arg(2);
  } else if (cmd == "setinst") {
    const double v = arg(3);
    world_.each(world_.kindId(w[1]), [&](Instance& i) {
      if (isBuiltin(w[2])) return setBuiltin(i, w[2], v);
      FieldList fl;
      i.fields(fl);
      if (double* p = fl.find(w[2])) *p = v;
    });
  } else if (cmd == "create") {
    world_.create(w[1], arg(2), arg(3));
  } else if (cmd == "view") {
    world_.viewX = arg(1);
    world_.viewY = arg(2);
  } else if (cmd == "press") {
    press(arg(1), arg(2));
  } else if (cmd == "move") {
    px_ = arg(1), py_ = arg(2);
  } else if (cmd == "release") {
    // Without a point the pointer is let go where it last was.
    if (w.size() == 3) px_ = arg(1), py_ = arg(2);
    release();
  } else if (cmd == "keydown") {
    keysDown_.push_back(wholeInt(arg(1)));
  } else if (cmd == "keyup") {
    keysUp_.push_back(wholeInt(arg(1)));
  } else if (cmd == "key") {
    keysDown_.push_back(wholeInt(arg(1)));
    // Down and up go into separate frames, so `key` runs two frames and the game sees the key held
    // between them.
    step(1);
    keysUp_.push_back(wholeInt(arg(1)));
    step(1);
  } else if (cmd == "step") {
    step(w.size() > 1 ? wholeInt(arg(1)) : 1);
  } else if (cmd == "tap" || cmd == "tapon" || cmd == "presson" || cmd == "releaseon") {
    double x = 0, y = 0;
    // The hold count follows two coordinates for tap but one kind name for tapon, hence word 3 or
    // word 2.
    std::size_t holdArg = 3;
    if (cmd == "tap") {
      x = arg(1), y = arg(2);
    } else {
      // The point is worked out once, before the press, so the pointer does not follow a creature
      // that moves during the hold.
      if (!tapPoint(w[1], x, y)) {
        err_ << "line " << c.line << ": " << cmd << ": no live instance of " << w[1] << '\n';
        return 2;
      }
      holdArg = 2;
    }
    if (cmd == "presson") {
      press(x, y);
    } else if (cmd == "releaseon") {
      px_ = x, py_ = y;
      release();
    } else {
      // A tap runs the hold frames plus one for the release: 2 frames by default, 4 with a hold of
      // 3. With a hold of 0 the press and the release fall into the same frame, and down_ is
      // already false there.
      const int hold = w.size() > holdArg ? wholeInt(arg(holdArg)) : 1;
      press(x, y);
      step(hold);
      px_ = x, py_ = y;
      release();
      step(1);
    }
  } else if (cmd == "dump") {
    out_ << dump(std::vector<std::string>(w.begin() + 1, w.end())) << '\n';
    out_.flush();
  } else if (cmd == "expect") {
    const std::string& what = w[1];
    const std::string& op = w[2];
    const std::string& value = w[3];
    std::string fn, a, found, kind, field;
    bool ok = false;
    if (call(what, fn, a) && fn == "text") {
      // The text drawn last at that point of the screen layer in the last frame.
      double tx = 0, ty = 0;
      textPoint(a, tx, ty);
      found = "none";
      for (const DrawCommand& d : world_.canvas().commands())
        if (d.type == DrawCommand::Type::Text && d.layer == Layer::Screen &&
            std::fabs(d.x - tx) <= 1e-9 && std::fabs(d.y - ty) <= 1e-9)
          found = '"' + std::string(d.text) + '"';
      // Comparing the two truth values covers both operators: for != the check passes when the
      // texts differ, as false == false. The found text gets quotes above because the wanted word
      // still carries its own.
      ok = (found == value) == (op == "==");
    } else if (!call(what, fn, a) && instanceField(what, kind, field)) {
      // A field of the live instance of KIND created first.
      Instance* inst = world_.first(world_.kindId(kind));
      double v = 0;
      bool have = inst != nullptr;
      if (inst && isBuiltin(field)) {
        v = getBuiltin(*inst, field);
      } else if (inst) {
        FieldList fl;
        inst->fields(fl);
        const double* p = fl.find(field);
        have = p != nullptr;
        if (p) v = *p;
      }
      found = have ? formatValue(v) : "no live instance";
      // With no live instance the check fails under any operator, != included.
      ok = have && compare(v, op, number(value));
    } else if (what == "room") {
      found = world_.room().name;
      ok = (found == value) == (op == "==");
    } else if (call(what, fn, a) && fn == "save") {
      // Reads the file afresh each time, so it tests what has been written to the save and not the
      // state in memory.
      const IniFile ini = IniFile::load(savePath(platform_));
      const auto stored = ini.number(kSaveSection, a);
      found = stored ? formatValue(*stored) : "none";
      if (value == "none")
        ok = (!stored) == (op == "==");
      else
        ok = stored && compare(*stored, op, number(value));
    } else {
      double v = 0;
      if (call(what, fn, a)) {
        if (fn == "count")
          v = world_.count(world_.kindId(a));
        else {
          // Each recorded play adds one, so a sound played twice gives 2. The list goes back to
          // the last dump, which clears the platform's records.
          for (const auto& s : platform_.sounds) v += s == a ? 1 : 0;
        }
      } else {
        v = *state.field(what);
      }
      found = formatValue(v);
      ok = compare(v, op, number(value));
    }
    if (!ok) {
      err_ << "line " << c.line << ": expected " << what << ' ' << op << ' ' << value << ", found "
           << found << '\n';
      return 1;
    }
  }
  return -1;
}

// Not a pure look at the world: it also clears what the platform has recorded, so a second dump in
// a row no longer lists the same sounds, ads and addresses.
std::string Harness::dump(const std::vector<std::string>& kinds) {
  const Registry& reg = world_.registry();
  GameState& state = gameOf(world_).state;
  Json j;
  j["frame"] = world_.frameCount();
  j["room"] = world_.hasRoom() ? world_.room().name : "";
  j["quit"] = world_.quitRequested();
  j["view"] = Json::array({num(world_.viewX), num(world_.viewY)});
  Json st = Json::object();
  state.forEach([&](std::string_view name, double v) { st[std::string(name)] = num(v); });
  j["state"] = st;
  // A sorted map puts the kinds in order of name, and the ordered JSON type keeps that order, so
  // the line does not depend on the order of the instances.
  std::map<std::string, int> counts;
  for (Instance* i : world_.live()) ++counts[i->kindName()];
  Json cj = Json::object();
  for (const auto& [k, n] : counts) cj[k] = n;
  j["counts"] = cj;
  j["sounds"] = platform_.sounds;
  j["ads"] = platform_.ads;
  j["urls"] = platform_.urls;
  // Must come after the three lists are copied and before the next frames run, so that each dump
  // reports just what happened since the one before.
  platform_.clear();
  Json screen = Json::array(), worldTexts = Json::array();
  for (const DrawCommand& d : world_.canvas().commands()) {
    // The overlay (pause card, hints, kill feedback) frames the game; it is not
    // one of the game's own texts.
    if (d.type != DrawCommand::Type::Text || d.layer == Layer::Overlay) continue;
    Json t;
    t["text"] = d.text;
    t["x"] = num(d.x);
    t["y"] = num(d.y);
    // The index is checked against the font table, and one outside it gives an empty name instead
    // of a read past the end.
    t["font"] = d.font >= 0 && d.font < reg.fonts().size() ? reg.fonts()[d.font].name : "";
    t["colour"] = Json::array({d.colour.r, d.colour.g, d.colour.b});
    (d.layer == Layer::Screen ? screen : worldTexts).push_back(std::move(t));
  }
  j["screen_texts"] = screen;
  j["world_texts"] = worldTexts;
  const auto path = savePath(platform_);
  // A save file that does not exist gives null, while one without entries in the section gives an
  // empty object.
  if (std::filesystem::exists(path)) {
    Json save = Json::object();
    const IniFile ini = IniFile::load(path);
    for (const auto& [k, v] : ini.entries(kSaveSection)) {
      // Entries that read as numbers become JSON numbers; the rest are kept as the text they are.
      if (const auto n = IniFile::toNumber(v))
        save[k] = num(*n);
      else
        save[k] = v;
    }
    j["save"] = save;
  } else {
    j["save"] = nullptr;
  }
  if (!kinds.empty()) {
    Json list = Json::array();
    for (Instance* i : world_.live()) {
      bool wanted = false;
      // An instance that matches several of the named kinds, say its own kind and a group, is
      // still listed once.
      for (const auto& k : kinds) wanted = wanted || i->isA(world_.kindId(k));
      if (!wanted) continue;
      Json o;
      o["kind"] = i->kindName();
      o["id"] = i->id();
      o["x"] = num(i->x);
      o["y"] = num(i->y);
      o["xscale"] = num(i->xscale);
      o["yscale"] = num(i->yscale);
      o["depth"] = num(i->depth);
      o["speed"] = num(i->speed());
      o["direction"] = num(i->direction());
      o["sprite"] = i->sprite >= 0 ? Json(reg.sprites()[i->sprite].name) : Json(nullptr);
      const Box b = i->bbox();
      o["bbox"] = Json::array({num(b.left), num(b.top), num(b.right), num(b.bottom)});
      Json timers = Json::array();
      for (int t = 0; t < kTimerCount; ++t) timers.push_back(i->timer(t));
      o["timers"] = timers;
      FieldList fl;
      i->fields(fl);
      Json fields = Json::object();
      for (const auto& [n, p] : fl.fields) fields[n] = num(*p);
      o["fields"] = fields;
      list.push_back(std::move(o));
    }
    j["instances"] = list;
  }
  // Texts from the save file need not be valid UTF-8: bad bytes are replaced.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace eg
