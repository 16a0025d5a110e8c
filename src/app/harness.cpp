/*
 * Runs a text script against a World on a HeadlessPlatform: each line is one command that changes
 * the game, feeds it pointer or key input, runs frames, checks a value or prints the state as
 * JSON. The whole script is split into words and checked against a table of commands before the
 * first command runs, so later code leans on those checks instead of repeating them. Input
 * commands only store pointer and key state in the harness; step() hands it to the world frame by
 * frame. Commands answer -1 to go on or an exit status to stop: 1 for a failed expectation, 2 for
 * a script error.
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

// Whole values go out as integers, so 3.0 prints as 3. The limit of 9.0e15 lies below 2^53, where
// a double still holds each integer exactly; larger or fractional values stay doubles.
Json num(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15)
    return static_cast<long long>(v);
  return v;
}

// True only when the whole text is one finite number: "12abc" leaves characters over and "inf" is
// not finite. Read out only after a true result.
bool parseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* first = s.data();
  const char* last = first + s.size();
  // The number reader follows std::from_chars, which takes a leading minus but no plus.
  if (*first == '+') ++first;
  const auto [ptr, ec] = fromChars(first, last, out);
  return ec == std::errc{} && ptr == last && std::isfinite(out);
}

// Text that reads as a number but not a finite one ("inf", "nan", "1e999").
bool looksNumeric(const std::string& s) {
  double d = 0;
  const char* first = s.data() + (!s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0);
  const auto [ptr, ec] = fromChars(first, s.data() + s.size(), d);
  // "1e999" is consumed to its end but is out of range, so it counts; "12abc" stops early and does
  // not.
  return ptr == s.data() + s.size() && (ec == std::errc::result_out_of_range || !std::isfinite(d));
}

bool isNumber(const std::string& s) {
  double d;
  return parseNumber(s, d);
}

// For words that validation has already accepted; text that does not parse at all would quietly
// give 0.
double number(const std::string& s) {
  double d = 0;
  parseNumber(s, d);
  return d;
}

// The whole part of a count, a code or a timer, held within int's range
// (casting a larger double is undefined).
int wholeInt(double v) {
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  // Cuts toward zero: 2.9 gives 2, -2.9 gives -2, and 1e12 is held at 2147483647. The input must
  // not be NaN, which parseNumber has already refused.
  return static_cast<int>(std::clamp(std::trunc(v), lo, hi));
}

// Built-in instance fields the harness can set.
const char* const kBuiltins[] = {"x",      "y",       "speed",  "hspeed", "vspeed", "direction",
                                 "xscale", "yscale",  "depth",  "timer0", "timer1", "timer2",
                                 "timer3", "timer4",  "timer5", "timer6", "timer7", "timer8",
                                 "timer9", "timer10", "timer11"};

bool isBuiltin(const std::string& f) {
  for (const char* b : kBuiltins)
    if (f == b) return true;
  return false;
}

// The name must have passed isBuiltin. The timer branch parses whatever follows "timer", and the
// list of built-ins is what limits that to 0 to 11.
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
    const int t = std::stoi(f.substr(5));
    // Rounded before the test below, so 2.6 arms the timer for 3 frames while 0.4 becomes 0 and
    // disarms it.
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
  // Keeps the address of the instance's own field, so writing through it changes the instance. The
  // list must not outlive the instance it visited.
  void field(std::string_view name, double& value) override { fields.emplace_back(name, &value); }
  std::vector<std::pair<std::string, double*>> fields;
  // Null when the kind has no such field; callers must test for that, since members of one group
  // can differ in their fields.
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
  // A group has no factory, so there is nothing to probe and it yields no names of its own.
  if (!info.factory) return names;
  auto probe = info.factory();
  FieldList fl;
  probe->fields(fl);
  // Only the names are copied out: the pointers beside them die with the probe.
  for (auto& [n, p] : fl.fields) names.push_back(n);
  return names;
}

// Values within 1e-9 count as equal for every operator. So 0.1 + 0.2 == 0.3 holds, and
// 2.9999999999 < 3 fails because the difference of 1e-10 is inside the tolerance.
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

// Must list the same operators as compare(), which answers false for one it does not know.
bool isOp(const std::string& op) {
  return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
}

// Splits "count(KIND)" into ("count", "KIND").
bool call(const std::string& what, std::string& fn, std::string& arg) {
  const auto open = what.find('(');
  // Finding '(' proves the text is not empty, so back() is valid here.
  if (open == std::string::npos || what.back() != ')') return false;
  fn = what.substr(0, open);
  // The 2 takes off both brackets: "count(bird)" has 11 characters with '(' at 5, so 4 characters
  // from 6 on give "bird". "save()" gives an empty argument, which the caller has to judge.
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
    // The cast matters: isspace is undefined for negative char values, which bytes beyond ASCII
    // may be. A carriage return counts as a blank, so scripts with CRLF line ends work.
    if (std::isspace(static_cast<unsigned char>(ch))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    if (ch == '"') {
      // Everything up to the next quote belongs to the word, '#' included. There is no escape, so
      // a quoted word cannot contain a quote.
      end = text.find('"', i + 1);
      if (end == std::string::npos) {
        error = "unterminated quote";
        return false;
      }
      ++end;
    } else {
      // A plain word also ends at '#' or a quote, so ab"c d" becomes two words. Its first
      // character is none of these, so the scan moves on by at least one and the outer loop ends.
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
             text[end] != '#' && text[end] != '"')
        ++end;
    }
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  return true;
}

// The length test keeps a lone quote from serving as both its own opening and closing.
bool isQuoted(const std::string& w) { return w.size() >= 2 && w.front() == '"' && w.back() == '"'; }

// "X,Y" of text(X,Y) as two numbers.
bool textPoint(const std::string& arg, double& x, double& y) {
  const auto comma = arg.find(',');
  // Splits at the first comma only, so "10,20" gives 10 and 20 while "10,20,5" fails on "20,5".
  return comma != std::string::npos && parseNumber(arg.substr(0, comma), x) &&
         parseNumber(arg.substr(comma + 1), y);
}

// "KIND.FIELD" split at its dot.
bool instanceField(const std::string& what, std::string& kind, std::string& field) {
  const auto dot = what.find('.');
  // A dot at either end would leave the kind or the field empty.
  if (dot == std::string::npos || dot == 0 || dot + 1 == what.size()) return false;
  kind = what.substr(0, dot);
  field = what.substr(dot + 1);
  return true;
}

// The reading side of setBuiltin; the two must cover the same names. A name that matches nothing
// above is taken for a timer, so it must have passed isBuiltin.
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
  return i.timer(std::stoi(f.substr(5)));
}

}  // namespace

Harness::Harness(World& world, HeadlessPlatform& platform, std::ostream& out, std::ostream& err)
    : world_(world), platform_(platform), out_(out), err_(err) {}

int Harness::run(const std::string& script) {
  std::istringstream in(script);
  return run(in);
}

// Works in two passes: every line is split and validated first, and only then does anything run. A
// typo on the last line therefore returns 2 with the game still untouched.
int Harness::run(std::istream& script) {
  std::vector<Command> commands;
  std::string text;
  // Blank and comment lines are counted too, so the numbers in messages match the script's own
  // lines.
  for (int line = 1; std::getline(script, text); ++line) {
    Command c;
    c.line = line;
    std::string error;
    if (!splitWords(text, c.words, error)) {
      err_ << "line " << line << ": " << error << '\n';
      return 2;
    }
    if (c.words.empty()) continue;
    if (!validate(c, error)) {
      err_ << "line " << line << ": " << error << '\n';
      return 2;
    }
    commands.push_back(std::move(c));
  }
  // Stops at the first command that returns 0 or more; the commands after it never run.
  for (const Command& c : commands)
    if (const int status = execute(c); status >= 0) return status;
  return 0;
}

// ---- the command table
//
// A row's grammar names its arguments: N, X, Y and CODE are numbers,
// VALUE a number too (but in `expect`), KIND a kind or group, ROOM a room,
// FIELD a game-state field or, after a KIND, a field of that kind. Words in
// [brackets] may be left out together; "..." repeats the word before it.
// From the grammar come the checks of a line before anything runs and their
// messages; a row's own check adds what the grammar cannot say.

namespace {

// A row's grammar text taken apart. "X Y [N]" gives the words X, Y, N with 2 required; "[KIND
// ...]" gives KIND with none required and repeats set. The words are views into the row's text,
// which must outlive this object.
struct Grammar {
  std::vector<std::string_view> words;  // the argument words, brackets dropped
  std::size_t required = 0;             // words before the optional group
  bool repeats = false;                 // the last word may come any number of times

  explicit Grammar(std::string_view text) {
    bool optional = false;
    while (!text.empty()) {
      const auto end = text.find(' ');
      std::string_view w = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      if (w.empty()) continue;
      // Nothing switches optional off again, so the optional group has to stand last in a grammar.
      if (w.front() == '[') optional = true, w.remove_prefix(1);
      // Has to come before the test for "...", which arrives as "...]" when it closes the group.
      if (w.back() == ']') w.remove_suffix(1);
      if (w == "...") {
        repeats = true;
        continue;
      }
      words.push_back(w);
      if (!optional) required = words.size();
    }
  }
  // The word an argument (1-based) stands for.
  std::string_view word(std::size_t i) const {
    // Arguments past the last word take that word's meaning, so each argument of `dump` is checked
    // as a KIND.
    return i <= words.size() ? words[i - 1] : words.back();
  }
  // A wrong number of arguments, said as the line got it wrong.
  std::string countError(std::size_t args) const {
    // An empty string means the count is right. An optional group is all or nothing: `release`
    // with one argument fits neither 0 nor 2 and is refused. A repeating row takes any count,
    // which suits `dump` because it requires none.
    if (repeats || args == required || args == words.size()) return {};
    // The wording follows the gap between the bounds: "1 argument" when they agree, "2 to 3
    // arguments" when they differ by one, "0 or 2 arguments" when a count between them would be
    // wrong.
    const std::size_t lo = required, hi = words.size();
    std::string want;
    if (lo == hi)
      want = std::to_string(lo) + (lo == 1 ? " argument" : " arguments");
    else if (hi - lo == 1)
      want = std::to_string(lo) + " to " + std::to_string(hi) + " arguments";
    else
      want = std::to_string(lo) + " or " + std::to_string(hi) + " arguments";
    return "expected " + want + ", got " + std::to_string(args);
  }
};

bool isNumberWord(std::string_view w) {
  return w == "N" || w == "X" || w == "Y" || w == "CODE" || w == "VALUE";
}

std::string notANumber(const std::string& cmd, const std::string& w) {
  return cmd + ": '" + w + "' is not " + (looksNumeric(w) ? "a finite number" : "a number");
}

}  // namespace

// The table fills these members by position, so their order here and in each row must agree.
struct Harness::Row {
  std::string_view name, grammar, does;
  bool creates = false;   // its KIND must be a kind instances are made of, not a group
  bool freeForm = false;  // only the count of its arguments is the grammar's to check
  bool (*check)(const Harness&, const Command&, std::string& error) = nullptr;
  int (*run)(Harness&, const Command&) = nullptr;  // -1 to go on, or an exit status
};

// Built on the first call and kept for the life of the program, so the pointers findRow() gives
// out stay valid. Validation, execution and the printed command table all read it, so a new
// command needs only a row here.
const std::vector<Harness::Row>& Harness::rows() {
  static const std::vector<Row> table = {
      {"seed", "N", "reseed the game's random generator", false, false, nullptr,
       [](Harness& h, const Command& c) {
         // Goes through a signed type because casting a negative double straight to an unsigned
         // one is undefined; a seed of -1 wraps to the largest 64-bit value.
         constexpr double lo = -9.2e18, hi = 9.2e18;  // inside long long's range
         h.world_.random().reseed(static_cast<std::uint64_t>(
             static_cast<long long>(std::clamp(eg::number(c.words[1]), lo, hi))));
         return -1;
       }},
      {"goto", "ROOM", "change to that room before the next frame", false, false, nullptr,
       [](Harness& h, const Command& c) {
         h.world_.gotoRoom(c.words[1]);
         // Applied on the spot, without running a frame, so the next script line already works in
         // the new room.
         h.world_.applyRoomChange();
         return -1;
       }},
      {"set", "FIELD VALUE", "set a game-state field (`gold`, `diem_cup3`, ...)", false, false,
       nullptr,
       [](Harness& h, const Command& c) {
         *gameOf(h.world_).state.field(c.words[1]) = eg::number(c.words[2]);
         return -1;
       }},
      {"setinst", "KIND FIELD VALUE", "set a built-in or own field of every live instance of KIND",
       false, false, nullptr,
       [](Harness& h, const Command& c) {
         const std::string& f = c.words[2];
         const double v = eg::number(c.words[3]);
         h.world_.each(h.world_.kindId(c.words[1]), [&](Instance& i) {
           // Built-ins come first, so an own field with the same name as one cannot be reached
           // from a script.
           if (isBuiltin(f)) return setBuiltin(i, f, v);
           FieldList fl;
           i.fields(fl);
           // KIND may be a group of which only some members have the field; instances without it
           // are passed over.
           if (double* p = fl.find(f)) *p = v;
         });
         return -1;
       }},
      {"create", "KIND X Y", "create an instance of KIND at room point (X, Y)", true, false,
       nullptr,
       [](Harness& h, const Command& c) {
         h.world_.create(c.words[1], eg::number(c.words[2]), eg::number(c.words[3]));
         return -1;
       }},
      {"view", "X Y", "place the view origin at room point (X, Y)", false, false, nullptr,
       [](Harness& h, const Command& c) {
         // tapPoint() subtracts this origin, so moving the view changes where a later `tapon` or
         // `presson` lands.
         h.world_.viewX = eg::number(c.words[1]);
         h.world_.viewY = eg::number(c.words[2]);
         return -1;
       }},
      {"press", "X Y", "the pointer goes down at screen point (X, Y) in the next frame", false,
       false, nullptr,
       [](Harness& h, const Command& c) {
         h.press(eg::number(c.words[1]), eg::number(c.words[2]));
         return -1;
       }},
      {"move", "X Y", "the pointer, still down, is at (X, Y) from the next frame on", false, false,
       nullptr,
       [](Harness& h, const Command& c) {
         // Changes the position alone: no press or release is flagged, and whether the pointer is
         // down stays as it was.
         h.px_ = eg::number(c.words[1]), h.py_ = eg::number(c.words[2]);
         return -1;
       }},
      {"release", "[X Y]", "the pointer goes up (at (X, Y) if given) in the next frame", false,
       false, nullptr,
       [](Harness& h, const Command& c) {
         // Three words mean the command and both coordinates. Without them the pointer goes up
         // where it last was.
         if (c.words.size() == 3) h.px_ = eg::number(c.words[1]), h.py_ = eg::number(c.words[2]);
         h.release();
         return -1;
       }},
      {"keydown", "CODE", "a key goes down in the next frame", false, false, nullptr,
       [](Harness& h, const Command& c) {
         // Queued until a frame runs: several `keydown` lines before one `step` all reach the game
         // in the same frame, in script order.
         h.keysDown_.push_back(wholeInt(eg::number(c.words[1])));
         return -1;
       }},
      {"keyup", "CODE", "a key goes up in the next frame", false, false, nullptr,
       [](Harness& h, const Command& c) {
         h.keysUp_.push_back(wholeInt(eg::number(c.words[1])));
         return -1;
       }},
      {"step", "[N]", "run N frames (1 if not given)", false, false, nullptr,
       [](Harness& h, const Command& c) {
         // Zero or a negative count runs no frame and leaves waiting input queued.
         h.step(c.words.size() > 1 ? wholeInt(eg::number(c.words[1])) : 1);
         return -1;
       }},
      {"tap", "X Y [N]", "press at (X, Y), hold N frames (1), release, run a frame", false, false,
       nullptr, [](Harness& h, const Command& c) { return h.tapOn(c, 3); }},
      {"tapon", "KIND [N]", "`tap` at the middle of the live instance of KIND created first", false,
       false, nullptr, [](Harness& h, const Command& c) { return h.tapOn(c, 2); }},
      {"presson", "KIND", "`press` at that same point", false, false, nullptr,
       [](Harness& h, const Command& c) { return h.tapOn(c, 0); }},
      {"releaseon", "KIND", "`release` at that same point", false, false, nullptr,
       [](Harness& h, const Command& c) { return h.tapOn(c, 0); }},
      {"key", "CODE", "`keydown`, a frame, `keyup`, a frame", false, false, nullptr,
       [](Harness& h, const Command& c) {
         const int code = wholeInt(eg::number(c.words[1]));
         h.keysDown_.push_back(code);
         // A frame between the two gives the game one frame with the key going down and a separate
         // one with it going up.
         h.step(1);
         h.keysUp_.push_back(code);
         h.step(1);
         return -1;
       }},
      {"expect", "WHAT OP VALUE", "check; exit 1 saying what was found when it fails", false, true,
       &Harness::checkExpect, [](Harness& h, const Command& c) { return h.expect(c); }},
      {"dump", "[KIND ...]", "print one JSON line; with KINDs, their live instances too", false,
       false, nullptr,
       [](Harness& h, const Command& c) {
         h.out_ << h.dump(std::vector<std::string>(c.words.begin() + 1, c.words.end())) << '\n';
         // Flushed so that a program reading the output through a pipe gets the line at once.
         h.out_.flush();
         return -1;
       }},
  };
  return table;
}

// Null for an unknown name. Only validate() handles that; later callers rely on it having done so.
const Harness::Row* Harness::findRow(std::string_view name) {
  for (const Row& r : rows())
    if (r.name == name) return &r;
  return nullptr;
}

// Writes the rows as a Markdown table in their own order, so the text shown to users comes from
// the same data that checks and runs the commands.
std::string harnessCommandTable() {
  std::string s = "| command | what it does |\n| --- | --- |\n";
  for (const auto& r : Harness::rows()) {
    s += "| `";
    s += r.name;
    if (!r.grammar.empty()) s += ' ', s += r.grammar;
    s += "` | ";
    s += r.does;
    s += " |\n";
  }
  return s;
}

// The kind must already be known to the registry. Built-ins are accepted for all kinds; for other
// names it is enough that one member has the field, so a group passes even if its other members
// lack it.
bool Harness::kindHasField(const std::string& kind, const std::string& field) const {
  const Registry& reg = world_.registry();
  if (isBuiltin(field)) return true;
  for (KindId m : reg.kindInfo(reg.kindId(kind)).members)
    for (const auto& f : ownFieldNames(reg, m))
      if (f == field) return true;
  return false;
}

// Looks at names, counts and number formats, not at the running game, since earlier commands may
// change that. Whether an instance is alive is found out only on execution.
bool Harness::validate(const Command& c, std::string& error) const {
  const Registry& reg = world_.registry();
  const auto& w = c.words;
  const std::string& cmd = w[0];
  const Row* row = findRow(cmd);
  if (!row) {
    error = "unknown command '" + cmd + "'";
    return false;
  }
  const Grammar g(row->grammar);
  const std::size_t args = w.size() - 1;
  // Must come first: the checks below and the row's own check index the words without testing how
  // many there are.
  if (const std::string e = g.countError(args); !e.empty()) {
    error = cmd + ": " + e;
    return false;
  }
  if (!row->freeForm) {
    // Kinds first, then numbers, then the names a kind or the state must know.
    for (std::size_t i = 1; i <= args; ++i) {
      // This pass ends before any field is looked up, because kindHasField() needs a kind that
      // exists.
      if (g.word(i) != "KIND") continue;
      const KindId id = reg.kindId(w[i]);
      if (id < 0) {
        error = cmd + ": unknown kind '" + w[i] + "'";
        return false;
      }
      if (row->creates && !reg.kindInfo(id).factory) {
        error = cmd + ": '" + w[i] + "' is a group, not a kind that can be created";
        return false;
      }
    }
    for (std::size_t i = 1; i <= args; ++i)
      if (isNumberWord(g.word(i)) && !isNumber(w[i])) {
        error = notANumber(cmd, w[i]);
        return false;
      }
    for (std::size_t i = 1; i <= args; ++i) {
      if (g.word(i) == "ROOM" && !reg.findRoom(w[i])) {
        error = cmd + ": unknown room '" + w[i] + "'";
        return false;
      }
      if (g.word(i) != "FIELD") continue;
      // The same word means two things: in `setinst KIND FIELD VALUE` it names a field of the kind
      // before it, in `set FIELD VALUE` one of the game state. The latter is looked up in a
      // throwaway GameState, so checking leaves the game alone.
      if (i > 1 && g.word(i - 1) == "KIND") {
        if (!kindHasField(w[i - 1], w[i])) {
          error = cmd + ": kind '" + w[i - 1] + "' has no field '" + w[i] + "'";
          return false;
        }
      } else if (GameState probe; !probe.field(w[i])) {
        error = cmd + ": unknown game-state field '" + w[i] + "'";
        return false;
      }
    }
  }
  return !row->check || row->check(*this, c, error);
}

// expect WHAT OP VALUE: what WHAT may be, and what it is compared with.
bool Harness::checkExpect(const Harness& h, const Command& c, std::string& error) {
  const Registry& reg = h.world_.registry();
  const std::string& what = c.words[1];
  const std::string& op = c.words[2];
  const std::string& value = c.words[3];
  // Returns false after setting the message, so each refusal can be a single return statement.
  const auto fail = [&](std::string e) {
    error = "expect: " + std::move(e);
    return false;
  };
  const auto wantNumber = [&] {
    if (isNumber(value)) return true;
    error = notANumber("expect", value);
    return false;
  };
  if (!isOp(op)) return fail("unknown operator '" + op + "'");
  const bool equality = op == "==" || op == "!=";
  std::string fn, arg, kind, field;
  const bool isCall = call(what, fn, arg);
  if (isCall && fn == "text") {
    double tx = 0, ty = 0;
    if (!textPoint(arg, tx, ty)) return fail("text() needs a screen point X,Y");
    if (!equality) return fail("text is compared with == or != only");
    if (!isQuoted(value) && value != "none")
      return fail("text is compared with a \"quoted text\" or none");
    return true;
  }
  // Calls are excluded so that a dot inside the brackets, as in save(a.b), is not read as
  // KIND.FIELD.
  if (!isCall && instanceField(what, kind, field)) {
    if (reg.kindId(kind) < 0) return fail("unknown kind '" + kind + "'");
    if (!h.kindHasField(kind, field))
      return fail("kind '" + kind + "' has no field '" + field + "'");
    return wantNumber();
  }
  if (what == "room") {
    if (!equality) return fail("room is compared with == or != only");
    if (!reg.findRoom(value)) return fail("unknown room '" + value + "'");
    return true;
  }
  if (isCall) {
    if (fn == "count") {
      if (reg.kindId(arg) < 0) return fail("unknown kind '" + arg + "'");
    } else if (fn == "sound") {
      if (reg.sounds().find(arg) < 0) return fail("unknown sound '" + arg + "'");
    } else if (fn == "save") {
      // Any key that is not empty passes, because whether it is stored depends on what the game
      // has saved by then.
      if (arg.empty()) return fail("save() needs a key");
      if (value == "none") return equality || fail("none is compared with == or != only");
    } else {
      return fail("unknown check '" + what + "'");
    }
  } else if (GameState probe; !probe.field(what)) {
    return fail("unknown game-state field '" + what + "'");
  }
  // What gets here is a count, a sound, a stored number or a state field, all of which are
  // compared as numbers.
  return wantNumber();
}

// Hands stored input to the world. Presses, releases and keys reach only the first frame run,
// while the pointer's position and down state carry on through every frame.
void Harness::step(int n) {
  for (int i = 0; i < n; ++i) {
    // Tested before each frame, so if the game quits in the third frame of `step 100`, the other
    // 97 are dropped.
    if (world_.quitRequested()) break;
    FrameInput in;
    in.pressed = pressed_;
    in.released = released_;
    in.pointerDown = down_;
    in.x = px_;
    in.y = py_;
    // Swapping with the new frame's empty list hands the keys over and empties the queue in one
    // go.
    in.keysPressed.swap(keysDown_);
    in.keysReleased.swap(keysUp_);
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

// The middle of the bounding box turned from room into screen coordinates: a box from 100 to 140
// with the view at 60 gives 120 - 60 = 60. False when no instance of the kind is alive.
bool Harness::tapPoint(const std::string& kind, double& sx, double& sy) const {
  Instance* inst = world_.first(world_.kindId(kind));
  if (!inst) return false;
  const Box b = inst->bbox();
  sx = (b.left + b.right) / 2 - world_.viewX;
  sy = (b.top + b.bottom) / 2 - world_.viewY;
  return true;
}

void Harness::press(double x, double y) {
  px_ = x, py_ = y;
  down_ = true;
  // Lasts for one frame, unlike down_, which holds until release().
  pressed_ = true;
}

// With no frame since the press, both flags reach the same frame, and the pointer is already up in
// it.
void Harness::release() {
  down_ = false;
  released_ = true;
}

// tap, tapon, presson and releaseon; holdArg is the argument that holds the
// frames a tap is held, 0 for presson and releaseon.
int Harness::tapOn(const Command& c, std::size_t holdArg) {
  const auto& w = c.words;
  const std::string& cmd = w[0];
  double x = 0, y = 0;
  if (cmd == "tap") {
    x = number(w[1]), y = number(w[2]);
  } else if (!tapPoint(w[1], x, y)) {
    // Known only while running, yet it counts as a script error (2) and not as a failed
    // expectation (1).
    err_ << "line " << c.line << ": " << cmd << ": no live instance of " << w[1] << '\n';
    return 2;
  }
  if (cmd == "presson") {
    press(x, y);
  } else if (cmd == "releaseon") {
    px_ = x, py_ = y;
    release();
  } else {
    // `tap 10 20 5` has four words, so w[3] gives 5 frames; without it the hold is 1. A hold of 0
    // runs no frame here, so press and release share the one below.
    const int hold = w.size() > holdArg ? wholeInt(number(w[holdArg])) : 1;
    // The point was worked out once before the press, so a `tapon` does not follow an instance
    // that moves during the hold.
    press(x, y);
    step(hold);
    px_ = x, py_ = y;
    release();
    step(1);
  }
  return -1;
}

// The row is sure to be found: run() keeps only commands that validate() has accepted.
int Harness::execute(const Command& c) { return findRow(c.words[0])->run(*this, c); }

// Follows the same cases as checkExpect() and trusts what that has checked, so a new kind of check
// has to be added to both.
int Harness::expect(const Command& c) {
  const auto& w = c.words;
  GameState& state = gameOf(world_).state;
  const std::string& what = w[1];
  const std::string& op = w[2];
  const std::string& value = w[3];
  std::string fn, a, found, kind, field;
  bool ok = false;
  if (call(what, fn, a) && fn == "text") {
    // The text drawn last at that point of the screen layer in the last frame.
    double tx = 0, ty = 0;
    textPoint(a, tx, ty);
    // Drawn texts get quotes added below, so a text reading none on screen cannot be mistaken for
    // this word. The loop does not stop at a match, which makes the last text drawn at the point
    // win.
    found = "none";
    for (const DrawCommand& d : world_.canvas().commands())
      if (d.type == DrawCommand::Type::Text && d.layer == Layer::Screen &&
          std::fabs(d.x - tx) <= 1e-9 && std::fabs(d.y - ty) <= 1e-9)
        found = '"' + std::string(d.text) + '"';
    // Only == and != get this far: under != the comparison has to come out false for the check to
    // pass.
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
      // The first instance of a group may lack a field that another member has.
      have = p != nullptr;
      if (p) v = *p;
    }
    found = have ? formatValue(v) : "no live instance";
    // Without a value the check fails whatever the operator, so != does not pass just because
    // nothing is alive.
    ok = have && compare(v, op, number(value));
  } else if (what == "room") {
    found = world_.room().name;
    ok = (found == value) == (op == "==");
  } else if (call(what, fn, a) && fn == "save") {
    // Read from disk for each check, so it sees what the game has really written and not what it
    // holds in memory.
    const IniFile ini = IniFile::load(savePath(platform_));
    const auto stored = ini.number(kSaveSection, a);
    found = stored ? formatValue(*stored) : "none";
    // The word none asks whether the key is absent. Against a number, a missing key fails even
    // with !=.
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
        for (const auto& s : platform_.sounds) v += s == a ? 1 : 0;
      }
    } else {
      // Cannot be null: checkExpect() found the same name in a GameState of its own.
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
  return -1;
}

// Builds one JSON object whose keys keep the order they are added in, because Json is the ordered
// variant. It is not a pure read: it also clears the platform's record.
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
  // Sorted by kind name, so the output does not depend on the order of creation; kinds with no
  // live instance are left out.
  std::map<std::string, int> counts;
  for (Instance* i : world_.live()) ++counts[i->kindName()];
  Json cj = Json::object();
  for (const auto& [k, n] : counts) cj[k] = n;
  j["counts"] = cj;
  j["sounds"] = platform_.sounds;
  j["ads"] = platform_.ads;
  j["urls"] = platform_.urls;
  // Comes after the sounds, adverts and addresses have been copied out; clearing first would lose
  // what this line reports.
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
    // An index outside the font list gives an empty name instead of reading past its end.
    t["font"] = d.font >= 0 && d.font < reg.fonts().size() ? reg.fonts()[d.font].name : "";
    t["colour"] = Json::array({d.colour.r, d.colour.g, d.colour.b});
    (d.layer == Layer::Screen ? screen : worldTexts).push_back(std::move(t));
  }
  j["screen_texts"] = screen;
  j["world_texts"] = worldTexts;
  const auto path = savePath(platform_);
  // A save file that does not exist gives null, which a reader can tell from an existing one with
  // no entries.
  if (std::filesystem::exists(path)) {
    Json save = Json::object();
    const IniFile ini = IniFile::load(path);
    for (const auto& [k, v] : ini.entries(kSaveSection)) {
      // Values that read as numbers are written as numbers, any others as the text they hold.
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
      // Tested with isA, so naming a group selects the instances of its members. An instance that
      // fits several of the names is still listed once.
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
      // A negative index means no sprite and must not be used to look one up.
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
