// The balance report's page: one self-contained HTML file, charts drawn as
// inline SVG, no scripts and nothing fetched.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "app/balance.h"
#include "app/bot_skill.h"
#include "level/grounds.h"
#include "screens/select.h"

namespace eg {

namespace {

// Turns the rows of a finished run into two texts: the HTML page with its SVG charts, and the
// Markdown note. Both entry points first build a Report, which sorts the rows into cells by place,
// player and level; the section builders then read those cells and append to a string. A figure
// that has no games behind it travels as NaN, from the averaging code to the formatters, which
// print a dash, and to the charts, which leave the point out. The Markdown half reuses the
// formatters and the Report of the HTML half.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// NaN is caught before snprintf, so a missing figure prints as a dash on every platform instead of
// as some spelling of "nan". The other formatters lean on this, since they pass their value
// through here.
std::string fmt(double v, int decimals = 0) {
  if (std::isnan(v)) return "–";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Whole numbers with thin groups: 1 234 567.
std::string grouped(double v) {
  if (std::isnan(v)) return "–";
  // The digits are taken from the absolute value, so a minus sign is not counted as a digit when
  // the groups are placed; the sign is put back at the end.
  std::string s = fmt(std::fabs(v), 0), out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A gap goes in wherever the digits still to come are a multiple of three. With 1234567 that
    // is before index 1 (six left) and index 4 (three left), and the i > 0 test keeps 123456 from
    // starting with a gap.
    if (i > 0 && (s.size() - i) % 3 == 0) out += "&#8201;";
    out += s[i];
  }
  return v < 0 ? "-" + out : out;
}

// Works on a player's name as well as on a bare skill, because it matches the start of the string:
// "casual" and "casual, store" share a colour, and "casual, no store" gets a darker one. A skill
// that is neither casual nor average takes the green pair.
std::string colourOf(const std::string& skill) {
  const auto starts = [&](const char* k) { return skill.rfind(k, 0) == 0; };
  const bool off = skill.find("no store") != std::string::npos;
  if (starts("casual")) return off ? "#b05a1e" : "#d9722b";
  if (starts("average")) return off ? "#5f8fd8" : "#2f6fce";
  return off ? "#6bbd86" : "#23904b";
}

// Running sums for one place, player and level, or for several of them added together. The sums
// cover played levels alone, so n is their divisor and wins + losses equals n; stalled and
// unplayed levels are counted beside them. Averages are formed when asked for, which is what lets
// two cells be added without losing the weight of each.
struct Cell {
  int n = 0, wins = 0, stalls = 0, unplayed = 0, losses = 0;
  double clock = 0, gold = 0, score = 0, hp = 0;
  double shots = 0, hits = 0, strikes = 0, reloads = 0, gunChanges = 0, spent = 0;
  double goalLeft = 0;  // summed over the losses
  double firstKill = 0;
  int firstKills = 0;
  double home = 0, lost = 0, lives = 0, boss = 0;
  double winRate() const { return n ? static_cast<double>(wins) / n : kNone; }
  // Expects one of this cell's own sums that covers every played level. goalLeft and firstKill do
  // not, and are divided by losses and firstKills instead.
  double mean(double sum) const { return n ? sum / n : kNone; }
  // Pools the shots before dividing, so a level with many shots weighs more: 10 hits of 10 and 10
  // of 90 give 20%, not the mean of the two rates.
  double accuracy() const { return shots > 0 ? hits / shots : kNone; }
  void add(const BalanceLevel& l) {
    if (l.status == BalanceLevel::kStalled) ++stalls;
    if (l.status == BalanceLevel::kUnplayed) ++unplayed;
    // Stalled and unplayed levels stop here, already counted, so that their figures do not enter
    // the means or the win rate.
    if (!l.played()) return;
    const LevelFigures& f = l.figures;
    ++n;
    wins += l.won;
    losses += !l.won;
    clock += l.clockUsed, gold += l.goldEarned, score += l.scoreEarned, hp += l.hp;
    shots += f.shots, hits += f.hits, strikes += f.strikes, reloads += f.reloads;
    gunChanges += f.gunChanges, spent += f.goldSpent;
    // Summed over the lost levels only, to match the division by losses in the tables; a won level
    // would otherwise pull the figure down.
    if (!l.won) goalLeft += f.goalLeft;
    // A negative value means that there was no kill. The comma keeps both updates under the one
    // condition, so the sum and its own divisor stay in step.
    if (f.firstKill >= 0) firstKill += static_cast<double>(f.firstKill), ++firstKills;
    home += f.comradesHome, lost += f.comradesLost, boss += f.bossTaken;
    // Held at zero from below, so a negative count of lives cannot lower the mean of the other
    // games.
    lives += std::max(0.0, f.livesLeft);
  }
  // Has to name every field of the cell. A field added to the struct and to add() but not here
  // would show in the single-level charts and be zero in everything that comes from total().
  Cell& operator+=(const Cell& o) {
    n += o.n, wins += o.wins, stalls += o.stalls, unplayed += o.unplayed, losses += o.losses;
    clock += o.clock, gold += o.gold, score += o.score, hp += o.hp;
    shots += o.shots, hits += o.hits, strikes += o.strikes, reloads += o.reloads;
    gunChanges += o.gunChanges, spent += o.spent, goalLeft += o.goalLeft;
    firstKill += o.firstKill, firstKills += o.firstKills;
    home += o.home, lost += o.lost, lives += o.lives, boss += o.boss;
    return *this;
  }
};

// One line of a chart. The values run in step with the list of levels given to lineChart, which
// pairs them by index, so a level without a figure needs a NaN in its place and cannot simply be
// left out.
struct Series {
  std::string name, colour;
  bool dashed = false;         // a store setting other than the profile's
  std::vector<double> values;  // one per x; NaN where there is none
};

// A round step for an axis that reaches `top`.
double niceStep(double top) {
  // An axis with nothing above zero still needs a step greater than zero, since the callers divide
  // by it and count up by it.
  if (top <= 0) return 1;
  const double raw = top / 4;
  // An infinite value would keep the first loop below running for ever, because infinity times ten
  // is still not above infinity.
  if (!std::isfinite(raw)) return 1;
  // The power of ten at or below raw, by steps (the same on every platform).
  double p = 1;
  while (p * 10 <= raw) p *= 10;
  while (p > raw) p /= 10;
  // Takes the smallest round step that is at least a quarter of the top, which leaves four
  // intervals at most. For a top of 730, raw is 182.5 and p is 100: 100 is too small, so the step
  // is 200.
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * p >= raw) return m * p;
  return 10 * p;
}

// One decimal is kept just above each unit and dropped from ten units on, to keep the labels short
// in the narrow left margin: 1500 gives "1.5k", 12000 gives "12k" and 2500000 gives "2.5M".
std::string axisLabel(double v, bool percent) {
  if (percent) return fmt(v * 100) + "%";
  if (v >= 1e6) return fmt(v / 1e6, v >= 1e7 ? 0 : 1) + "M";
  if (v >= 1e3) return fmt(v / 1e3, v >= 1e4 ? 0 : 1) + "k";
  return fmt(v);
}

// A line chart of values by level.
std::string lineChart(const std::string& title, const std::vector<int>& xs,
                      const std::vector<Series>& series, bool percent) {
  const double W = 340, H = 210, left = 46, right = 10, top = 26, bottom = 30;
  // Shares get a fixed axis from 0 to 100%, so charts of different grounds can be compared by eye.
  // Other values scale to the largest one in their own chart.
  double yMax = percent ? 1 : 0;
  if (!percent)
    for (const Series& s : series)
      for (double v : s.values)
        if (!std::isnan(v)) yMax = std::max(yMax, v);
  const double step = percent ? 0.25 : niceStep(yMax);
  // Rounds the top up to a whole number of steps, so the highest grid line is the edge of the
  // plot: 730 with a step of 200 becomes 800. At least one step remains when all values are zero
  // or missing, which keeps py from dividing by zero.
  if (!percent) yMax = std::max(step, std::ceil(yMax / step) * step);
  // The first and last levels are taken as the ends of the axis, so the list has to be in
  // ascending order for the points to fall inside the plot.
  const double x0 = xs.empty() ? 0 : xs.front(), x1 = xs.empty() ? 1 : xs.back();
  // With a single level there is no span to divide by, and its point goes to the middle of the
  // plot.
  const auto px = [&](double x) {
    return left + (x1 > x0 ? (x - x0) / (x1 - x0) : 0.5) * (W - left - right);
  };
  // SVG counts y downwards, hence the 1 - y / yMax. The plot is 154 units high, from 180 for zero
  // up to 26 for yMax, so a share of 0.5 lands at 103.
  const auto py = [&](double y) { return top + (1 - y / yMax) * (H - top - bottom); };
  std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + fmt(W) + " " + fmt(H) + "\" width=\"" +
                    fmt(W) + "\" height=\"" + fmt(H) + "\" role=\"img\">";
  svg += "<text x=\"" + fmt(left) + "\" y=\"16\" class=\"t\">" + title + "</text>";
  // The small allowance keeps the top grid line when repeated adding of the step ends a hair above
  // yMax.
  for (double y = 0; y <= yMax + 1e-9; y += step) {
    svg += "<line x1=\"" + fmt(left) + "\" x2=\"" + fmt(W - right) + "\" y1=\"" + fmt(py(y), 1) +
           "\" y2=\"" + fmt(py(y), 1) + "\" class=\"g\"/>";
    svg += "<text x=\"" + fmt(left - 4) + "\" y=\"" + fmt(py(y) + 4, 1) + "\" class=\"ya\">" +
           axisLabel(y, percent) + "</text>";
  }
  // Up to 16 levels are all labelled. Beyond that the labels would run together, so the first
  // level and the multiples of five remain: levels 1 to 22 show 1, 5, 10, 15 and 20.
  for (int x : xs)
    if (xs.size() <= 16 || x % 5 == 0 || x == xs.front())
      svg += "<text x=\"" + fmt(px(x), 1) + "\" y=\"" + fmt(H - bottom + 14) + "\" class=\"xa\">" +
             std::to_string(x) + "</text>";
  svg += "<text x=\"" + fmt((left + W - right) / 2) + "\" y=\"" + fmt(H - 3) +
         "\" class=\"xa\">level</text>";
  for (const Series& s : series) {
    std::string path;
    // Stops at the shorter of the two lists, so a series with too few values is drawn as far as it
    // goes.
    for (std::size_t i = 0; i < xs.size() && i < s.values.size(); ++i) {
      // A missing value does not break the line: the next known point is joined straight to the
      // last one. The move command is chosen by the path still being empty, so a series whose
      // first levels are missing starts correctly at its first known point.
      if (std::isnan(s.values[i])) continue;
      path += (path.empty() ? "M" : " L") + fmt(px(xs[i]), 1) + " " + fmt(py(s.values[i]), 1);
    }
    svg += "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + s.colour + "\" stroke-width=\"2\"" +
           (s.dashed ? " stroke-dasharray=\"5 3\"" : "") + "/>";
    // A second pass, so the dots lie on top of their line. Each dot carries a title element, which
    // browsers show as a tooltip; this gives the exact figure without a script.
    for (std::size_t i = 0; i < xs.size() && i < s.values.size(); ++i) {
      if (std::isnan(s.values[i])) continue;
      svg += "<circle cx=\"" + fmt(px(xs[i]), 1) + "\" cy=\"" + fmt(py(s.values[i]), 1) +
             "\" r=\"2.6\" fill=\"" + s.colour + "\"><title>" + s.name + ", level " +
             std::to_string(xs[i]) + ": " +
             (percent ? fmt(s.values[i] * 100, 1) + "%" : grouped(s.values[i])) +
             "</title></circle>";
    }
  }
  svg += "</svg>";
  return svg;
}

// Takes its own copy because it sorts. With an even count it gives the mean of the middle two, so
// 40 and 60 give 50; an empty list gives NaN, which the tables print as a dash or as "not opened".
double median(std::vector<double> v) {
  if (v.empty()) return kNone;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Indexed by the mode number itself, 0 to 4, or by the place key less 100.
const char* const kModeNames[] = {"hunt", "mission", "defend", "rescue", "duel"};

// Everything the page shows, gathered once from the rows.
struct Report {
  // The grid and the result are held by reference, so both have to outlive the report. The two
  // entry points build it as a local from their own arguments, which meets that.
  const BalanceGrid& grid;
  const BalanceResult& r;
  std::vector<std::string> players;  // skill and store setting, in the grid's order
  // Gathered from the rows, because the grid's own list may be empty and then stands for a default
  // range. It is one list for all modes together: a level that only one campaign played shows as a
  // dash in the others.
  std::vector<int> modeLevels;
  // cells[where][player][level]; where is the ground, or 100 + the mode
  std::map<int, std::map<std::string, std::map<int, Cell>>> cells;
  std::map<int, std::map<std::string, std::vector<double>>> endGold;  // after the last level
  std::size_t played = 0, stalls = 0, unplayed = 0;

  // Players are named from the grid and rows from their own skill and store setting, both through
  // playerName. The two spellings have to agree, because that name is the key by which each table
  // finds its cells.
  Report(const BalanceGrid& g, const BalanceResult& res) : grid(g), r(res) {
    for (const std::string& k : grid.skills)
      for (const std::optional<bool>& store : grid.stores) players.push_back(playerName(k, store));
    for (const BalanceLevel& l : r.levels) {
      // Puts grounds and modes in one key space: ground 3 stays 3, mode 3 becomes 103. levelsOf
      // and the headings tell them apart by the test for more than 100.
      const int where = l.mode ? 100 + l.mode : l.ground;
      const std::string who = playerName(l.skill, l.store);
      // Runs for unplayed rows too, so the cell exists and can report its stalls even when no game
      // reached that level.
      cells[where][who][l.level].add(l);
      played += l.played();
      stalls += l.status == BalanceLevel::kStalled;
      unplayed += l.status == BalanceLevel::kUnplayed;
      // The gold counts only for games that played the last level of the grid; a game that stalled
      // earlier has no final figure and stays out of the median.
      if (l.mode == 0 && l.played() && !grid.levels.empty() && l.level == grid.levels.back())
        endGold[l.ground][who].push_back(l.goldAfter);
      if (l.mode != 0 &&
          std::find(modeLevels.begin(), modeLevels.end(), l.level) == modeLevels.end())
        modeLevels.push_back(l.level);
    }
    // Rows bring the levels in the order they were played, while the charts need them ascending,
    // and the page head and the charts read the first and last as the range.
    std::sort(modeLevels.begin(), modeLevels.end());
    // Careers that stalled are added to the total, so the number at the top of the page can be
    // larger than the stalls of the grid tables put together. The played and unplayed counts are
    // for grid rows alone.
    for (const BalanceCareer& c : r.careers) stalls += static_cast<std::size_t>(c.stalls);
  }
  const std::vector<int>& levelsOf(int where) const {
    return where > 100 ? modeLevels : grid.levels;
  }
  // Looks up without creating anything, as a const report must. A null result means that there was
  // no row at all; a cell with n = 0 means that there were rows but none was played, so callers
  // have to handle both.
  const Cell* cell(int where, const std::string& who, int level) const {
    const auto a = cells.find(where);
    if (a == cells.end()) return nullptr;
    const auto b = a->second.find(who);
    if (b == a->second.end()) return nullptr;
    const auto c = b->second.find(level);
    return c == b->second.end() ? nullptr : &c->second;
  }
  // Adds the raw sums over the levels, so each played level weighs the same in the result however
  // the games are spread over the levels.
  Cell total(int where, const std::string& who) const {
    Cell t;
    for (int level : levelsOf(where))
      if (const Cell* c = cell(where, who, level)) t += *c;
    return t;
  }
  // Builds one line for each player, with value() turning a cell into its figure. One entry is
  // pushed for every level, present or not, which keeps the index in step with the list that
  // lineChart is given beside it.
  template <class F>
  std::vector<Series> series(int where, F value) const {
    std::vector<Series> out;
    for (const std::string& k : players) {
      // The comma is what marks a name with a store setting of its own, as in "expert, no store";
      // a plain skill name has none and gets a solid line.
      Series s{k, colourOf(k), k.find(',') != std::string::npos, {}};
      for (int level : levelsOf(where)) {
        const Cell* c = cell(where, k, level);
        // value() is called only on cells with played levels. It may still return NaN, as accuracy
        // does when no shot was fired, and the chart skips that as well.
        s.values.push_back(c && c->n ? value(*c) : kNone);
      }
      out.push_back(std::move(s));
    }
    return out;
  }
  // The wall: the first level won in fewer than half the games.
  std::string wall(int where, const std::string& who) const {
    // Levels without a played game are passed over rather than taken as lost. Exactly half does
    // not count as the wall: 10 wins of 20 pass, 9 of 20 stop the search. "none" is also the
    // answer when nothing was played.
    for (int level : levelsOf(where))
      if (const Cell* c = cell(where, who, level); c && c->n && c->winRate() < 0.5)
        return std::to_string(level);
    return "none";
  }
};

// Starts with a space so it can be set straight after a figure, and is empty when there is nothing
// to report. One stall and four unplayed levels read "1 stall, 4 unplayed".
std::string stallMark(int stalls, int unplayed) {
  if (stalls == 0 && unplayed == 0) return "";
  std::string s = " <span class=\"stall\">";
  if (stalls) s += std::to_string(stalls) + (stalls == 1 ? " stall" : " stalls");
  if (unplayed) s += std::string(stalls ? ", " : "") + std::to_string(unplayed) + " unplayed";
  return s + "</span>";
}

std::string pageHead(const Report& p) {
  const BalanceGrid& grid = p.grid;
  std::string h =
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Eight Grounds balance report</title><style>"
      "body{font-family:system-ui,-apple-system,'Segoe UI',Roboto,'DejaVu Sans',sans-serif;"
      "margin:24px auto;max-width:1480px;padding:0 16px;color:#1d232b;background:#fbfbf8}"
      "h1{font-size:26px;margin:0 0 4px}h2{font-size:20px;margin:34px 0 6px;border-bottom:1px "
      "solid #ccc;padding-bottom:4px}h3{font-size:15px;margin:14px 0 4px}p{max-width:980px;"
      "line-height:1.45}.grid{display:flex;flex-wrap:wrap;gap:10px;align-items:flex-start}"
      ".chart{background:#fff;border:1px solid #ddd;border-radius:6px}.t{font-size:13px;"
      "font-weight:600;fill:#1d232b}.g{stroke:#e6e6e6;stroke-width:1}.ya{font-size:10px;"
      "fill:#666;text-anchor:end}.xa{font-size:10px;fill:#666;text-anchor:middle}.legend span{"
      "display:inline-block;margin-right:18px;font-weight:600}.legend i{display:inline-block;"
      "width:22px;height:4px;vertical-align:middle;margin-right:6px;border-radius:2px}"
      "table{border-collapse:collapse;font-size:13px;background:#fff}td,th{border:1px solid "
      "#ddd;padding:4px 8px;text-align:right}th{background:#f0f0ec}td.l,th.l{text-align:left}"
      ".muted{color:#777}.stall{color:#c0141b;font-weight:700}.small td,.small th{font-size:"
      "11px;padding:2px 5px}</style></head><body>";
  h += "<h1>Eight Grounds: balance report</h1>";
  if (!p.r.tuneName.empty())
    h += "<p class=\"stall\">Tuned run: the numbers of " + p.r.tuneName +
         " replace the game's own; these figures are not the game's balance.</p>";
  // Every row counts as planned, stalled and unplayed ones included, so the sentence shows how
  // much of the grid really ran.
  const std::size_t planned = p.r.levels.size();
  h += "<p class=\"muted\">The built-in player played " + std::to_string(p.played) + " of " +
       std::to_string(planned) + " levels";
  // A grid with grounds must also have levels, because the first and last of them are read here
  // without a test.
  if (!grid.grounds.empty()) {
    h += " (grounds ";
    for (std::size_t i = 0; i < grid.grounds.size(); ++i)
      h += (i ? "," : "") + std::to_string(grid.grounds[i]);
    h += ", levels " + std::to_string(grid.levels.front()) + "–" +
         std::to_string(grid.levels.back()) + ")";
  }
  // The punctuation depends on the part before: after the grounds, whose bracket is already
  // closed, the campaigns follow a semicolon; on their own they open a bracket, which the last
  // line of this block closes under the same condition.
  if (!grid.modes.empty()) {
    h += (grid.grounds.empty() ? " (" : "; ") + std::string("campaigns of ");
    for (std::size_t i = 0; i < grid.modes.size(); ++i)
      h += (i ? ", " : "") + std::string(kModeNames[grid.modes[i]]);
    if (!p.modeLevels.empty())
      h += ", levels " + std::to_string(p.modeLevels.front()) + "–" +
           std::to_string(p.modeLevels.back());
    h += grid.grounds.empty() ? ")" : "";
  }
  h += ", " + std::to_string(grid.seeds) + " games per cell, and " +
       std::to_string(p.r.careers.size()) + " careers from a fresh install, in " +
       fmt(p.r.seconds, 1) + " s on " + std::to_string(p.r.jobs) +
       " threads. Every figure on this page is in balance.csv beside it, with the two seeds "
       "that play its game again.</p>";
  h += p.stalls || p.unplayed
           ? "<p class=\"stall\">" + std::to_string(p.stalls) +
                 " stalls: a level that did not "
                 "end within " +
                 std::to_string(grid.levelFrameCap) +
                 " frames stops its game; the game's later levels (" + std::to_string(p.unplayed) +
                 ") are counted as unplayed, not dropped.</p>"
           : "<p>Stalls: none (every game ended every level within " +
                 std::to_string(grid.levelFrameCap) + " frames).</p>";
  h += "<p class=\"legend\">";
  for (const std::string& k : p.players)
    h += "<span><i style=\"background:" + colourOf(k) + "\"></i>" + k + "</span>";
  h += "</p>";
  // This account of the players is fixed text and does not follow a change to the skill profiles.
  // The table in docProfiles does, since it reads them.
  h += "<p><b>How the grid is played.</b> Each game of a hunt starts from a save that opens its "
       "ground and holds nothing else (no gold, no upgrades); a campaign's starts from a fresh "
       "install. The player plays the levels in order and shops between them as its skill "
       "does; after a lost level it goes on with the next one, so every level is tried once "
       "per game. <b>casual</b>: slow to react, two taps a second, an aim that trails a moving "
       "creature and misses small ones, no strikes, no store. <b>average</b>: quicker, uses "
       "strikes and the store. <b>expert</b>: quick and accurate, takes the fast-fire weapon "
       "with the gun change, and shoots only at what it can see. \"no store\" and \"store\" "
       "play the same games with the store forced off or on (dashed lines).</p>";
  return h;
}

// Takes a pointer so that the result of cell() can be passed as it is, null included. For 17 wins
// of 20 it prints 85% with the interval 64–95 in muted type.
std::string rateText(const Cell* c) {
  if (!c || c->n == 0) return "–";
  const WinRate w = wilson(c->wins, c->n);
  return fmt(w.rate * 100) + "% <span class=\"muted\">" + fmt(w.lo * 100) + "–" + fmt(w.hi * 100) +
         "</span>";
}

std::string wallTable(const Report& p) {
  std::string h =
      "<h2>Where each player hits its wall</h2><p>The wall is the first level won in fewer "
      "than half the games. Gold left is the gold owned after the last level of the grid "
      "(median). Stalls, in red, are levels that never ended.</p><table><tr><th "
      "class=\"l\">ground</th>";
  for (const std::string& k : p.players) h += "<th>" + k + ": wall</th>";
  for (const std::string& k : p.players) h += "<th>" + k + ": gold left</th>";
  h += "</tr>";
  for (int g : p.grid.grounds) {
    h += "<tr><td class=\"l\">ground " + std::to_string(g) + "</td>";
    for (const std::string& k : p.players) {
      // The stalls shown beside the wall are those of the whole ground, not of the wall level,
      // hence the total.
      const Cell t = p.total(g, k);
      h += "<td>" + p.wall(g, k) + stallMark(t.stalls, t.unplayed) + "</td>";
    }
    for (const std::string& k : p.players) {
      const auto& gold = p.endGold.count(g) ? p.endGold.at(g) : decltype(p.endGold.at(g)){};
      h += "<td>" + grouped(gold.count(k) ? median(gold.at(k)) : kNone) + "</td>";
    }
    h += "</tr>";
  }
  return h + "</table>";
}

// One table per ground (or mode): the win rate of every level with its 95 %
// interval, the games it rests on and the stalls.
std::string winRateTables(const Report& p, const std::vector<int>& wheres) {
  std::string h = "<div class=\"grid\">";
  for (int where : wheres) {
    h += "<table class=\"small\"><tr><th class=\"l\">" +
         (where > 100 ? std::string(kModeNames[where - 100]) : "ground " + std::to_string(where)) +
         "</th>";
    for (const std::string& k : p.players) h += "<th>" + k + "</th>";
    h += "</tr>";
    for (int level : p.levelsOf(where)) {
      h += "<tr><td class=\"l\">level " + std::to_string(level) + "</td>";
      for (const std::string& k : p.players) {
        const Cell* c = p.cell(where, k, level);
        // n is printed even when it is 0, so a dash can be read as "no games" and not as a lost
        // figure. A stall appears at the level where it happened, and the levels after it in that
        // game appear as unplayed.
        h += "<td>" + rateText(c) + " <span class=\"muted\">n=" + std::to_string(c ? c->n : 0) +
             "</span>" + (c ? stallMark(c->stalls, c->unplayed) : "") + "</td>";
      }
      h += "</tr>";
    }
    h += "</table>";
  }
  return h + "</div>";
}

std::string winRateSection(const Report& p) {
  std::string h =
      "<h2>Win rate by level, with its 95% interval</h2><p>The share of the games that "
      "completed the level, the Wilson 95% interval around it (small print), and n, the games "
      "the figure rests on. A zigzag inside the intervals is noise (with 20 games a 85% "
      "rate spans some 64–95%).</p>";
  return h + winRateTables(p, p.grid.grounds);
}

// Draws the same figure once for each place. The percent flag goes with the figure: it fixes the
// axis at 0 to 1 and multiplies the labels by 100, so value() has to return a share when it is
// set.
template <class F>
std::string chartRow(const Report& p, const std::string& heading, const std::string& note,
                     const std::vector<int>& wheres, F value, bool percent) {
  std::string h = "<h2>" + heading + "</h2><p>" + note + "</p><div class=\"grid\">";
  for (int where : wheres)
    h += lineChart(
        where > 100 ? std::string(kModeNames[where - 100]) : "ground " + std::to_string(where),
        p.levelsOf(where), p.series(where, value), percent);
  return h + "</div>";
}

std::string huntCharts(const Report& p) {
  const std::vector<int>& g = p.grid.grounds;
  std::string h;
  h += chartRow(
      p, "Win rate by level", "Share of the games in which the level was completed.", g,
      [](const Cell& c) { return c.winRate(); }, true);
  h += chartRow(
      p, "Share of the clock used",
      "How much of the level's clock had run when the level ended (a lost level uses it all).", g,
      [](const Cell& c) { return c.mean(c.clock); }, true);
  h += chartRow(
      p, "Accuracy by level", "Shots that landed on a creature, of all shots fired.", g,
      [](const Cell& c) { return c.accuracy(); }, true);
  h += chartRow(
      p, "Gold per level", "Gold earned in the level (mean over the games).", g,
      [](const Cell& c) { return c.mean(c.gold); }, false);
  h += chartRow(
      p, "Score per level", "Points added to the ground's score in the level (mean).", g,
      [](const Cell& c) { return c.mean(c.score); }, false);
  return h;
}

// What the player did, per ground: the means per level played.
std::string figuresTable(const Report& p) {
  std::string h =
      "<h2>What the player did</h2><p>Means per level played, over all the levels of the "
      "ground: shots fired (each frame of the fast-fire weapon is one), accuracy (shots on a "
      "creature), strikes called in, reloads, taps on the gun change, gold spent in the store "
      "before the level, kills still missing when a level was lost (mean over the losses), and "
      "seconds to the first kill. Per level, each of these is in balance.csv.</p>"
      "<table><tr><th class=\"l\">ground</th><th class=\"l\">player</th><th>levels</th>"
      "<th>won</th><th>shots</th><th>accuracy</th><th>strikes</th><th>reloads</th><th>gun "
      "changes</th><th>gold spent</th><th>kills missing at a loss</th><th>first kill</th></tr>";
  for (int g : p.grid.grounds)
    for (const std::string& k : p.players) {
      // Taken over all levels of the ground, so the figures in this row are pooled and a level
      // with fewer played games counts for less.
      const Cell t = p.total(g, k);
      h += "<tr><td class=\"l\">ground " + std::to_string(g) + "</td><td class=\"l\">" + k +
           "</td><td>" + std::to_string(t.n) + stallMark(t.stalls, t.unplayed) + "</td><td>" +
           rateText(&t) + "</td><td>" + fmt(t.mean(t.shots), 1) + "</td><td>" +
           fmt(t.accuracy() * 100, 1) + "%</td><td>" + fmt(t.mean(t.strikes), 2) + "</td><td>" +
           fmt(t.mean(t.reloads), 1) + "</td><td>" + fmt(t.mean(t.gunChanges), 1) + "</td><td>" +
           grouped(t.mean(t.spent)) + "</td><td>" +
           (t.losses ? fmt(t.goalLeft / t.losses, 1) : std::string("–")) + "</td><td>" +
           (t.firstKills ? fmt(t.firstKill / t.firstKills / 30, 1) + " s" : std::string("–")) +
           "</td></tr>";
    }
  return h + "</table>";
}

// A war-game mode's campaign: its win rates, the hp left and its own figures.
std::string modeSection(const Report& p, int mode) {
  const int where = 100 + mode;
  // Indexed by mode: what goalLeft means in that campaign, used as the heading of its column.
  static const char* const kGoal[] = {"", "kills missing at a loss", "",
                                      "comrades missing at a loss", "boss health left at a loss"};
  std::string h = "<h2>Campaign: " + std::string(kModeNames[mode]) + "</h2>";
  h += "<p>Levels " +
       (p.modeLevels.empty()
            ? std::string("–")
            : std::to_string(p.modeLevels.front()) + "–" + std::to_string(p.modeLevels.back())) +
       " of the mode's own count, each started from its briefing. The level shown is the "
       "mode's (defence and rescue count their own; a duel's is its rank counted from 1).</p>";
  h += "<div class=\"grid\">";
  h += lineChart("win rate", p.modeLevels,
                 p.series(where, [](const Cell& c) { return c.winRate(); }), true);
  h += lineChart("hp at the end", p.modeLevels,
                 p.series(where, [](const Cell& c) { return c.mean(c.hp); }), false);
  // Each mode adds the one chart that fits its own aim. These sums are kept in every cell whatever
  // the mode, so the choice is made here and not when the rows are gathered.
  if (mode == 2)
    h += lineChart("lives left", p.modeLevels,
                   p.series(where, [](const Cell& c) { return c.mean(c.lives); }), false);
  if (mode == 3)
    h += lineChart("comrades home", p.modeLevels,
                   p.series(where, [](const Cell& c) { return c.mean(c.home); }), false);
  if (mode == 4)
    h += lineChart("boss health taken", p.modeLevels,
                   p.series(where, [](const Cell& c) { return c.mean(c.boss); }), false);
  h += "</div><table><tr><th class=\"l\">player</th><th>levels</th><th>won</th><th>wall</th>"
       "<th>hp at the end</th><th>accuracy</th>";
  // These tests for the extra headings are repeated in the same order for the cells of each row
  // below. A column added in one place alone would shift the rest of the row under the wrong
  // headings.
  if (mode == 2) h += "<th>lives left</th>";
  if (mode == 3) h += "<th>comrades home</th><th>comrades lost</th>";
  if (mode == 4) h += "<th>boss health taken</th>";
  if (kGoal[mode][0]) h += "<th>" + std::string(kGoal[mode]) + "</th>";
  h += "</tr>";
  for (const std::string& k : p.players) {
    const Cell t = p.total(where, k);
    h += "<tr><td class=\"l\">" + k + "</td><td>" + std::to_string(t.n) +
         stallMark(t.stalls, t.unplayed) + "</td><td>" + rateText(&t) + "</td><td>" +
         p.wall(where, k) + "</td><td>" + fmt(t.mean(t.hp), 1) + "</td><td>" +
         fmt(t.accuracy() * 100, 1) + "%</td>";
    if (mode == 2) h += "<td>" + fmt(t.mean(t.lives), 1) + "</td>";
    if (mode == 3)
      h += "<td>" + fmt(t.mean(t.home), 1) + "</td><td>" + fmt(t.mean(t.lost), 2) + "</td>";
    if (mode == 4) h += "<td>" + grouped(t.mean(t.boss)) + "</td>";
    // The same test as for the heading. The mean is over the losses, and a player who lost no
    // level gets a dash instead of a division by zero.
    if (kGoal[mode][0])
      h += "<td>" + (t.losses ? fmt(t.goalLeft / t.losses, 1) : std::string("–")) + "</td>";
    h += "</tr>";
  }
  h += "</table><h3>Win rate by level</h3>";
  return h + winRateTables(p, {where});
}

// What the career chart and table share, worked out once. Both lists hold seven entries for each
// skill, for grounds 2 to 8, so ground g is at index g - 2. maxMinutes starts at 1 so that the
// time axis has a length even when no ground was opened.
struct CareerFigures {
  double maxMinutes = 1;
  std::map<std::string, std::vector<double>> medians;  // skill -> ground 2..8
  std::map<std::string, std::vector<int>> opened;
};

CareerFigures careerFigures(const Report& p) {
  CareerFigures f;
  for (const std::string& k : p.grid.skills)
    for (int g = 2; g <= 8; ++g) {
      // Only careers that opened the ground are collected; -1 marks the others. With times of 40,
      // 60 and not opened, the median is 50 and the count 2, which the table prints as "50.0 min
      // (2/3)".
      std::vector<double> v;
      for (const BalanceCareer& c : p.r.careers)
        if (c.skill == k && c.unlockMinutes[g] >= 0) v.push_back(c.unlockMinutes[g]);
      f.medians[k].push_back(median(v));
      f.opened[k].push_back(static_cast<int>(v.size()));
      // Follows the medians, not the single times, because the medians are all that the chart
      // draws; one very slow career therefore does not squeeze the axis.
      if (!v.empty()) f.maxMinutes = std::max(f.maxMinutes, median(v));
    }
  return f;
}

// The figures come in without const because the lookups use the map's operator[]. They must be
// made from the same report, so that each skill is already there with its seven entries.
std::string careerChart(const Report& p, CareerFigures& f) {
  const std::vector<std::string>& skills = p.grid.skills;
  // Step and end are rounded as in lineChart: a longest median of 310 minutes gives steps of 100
  // and an axis up to 400, so the last marker stays inside the plot.
  const double step = niceStep(f.maxMinutes);
  const double maxMinutes = std::ceil(f.maxMinutes / step) * step;
  const double W = 1100, rowH = 56, left = 90, right = 30, top = 20;
  // The height grows with the number of skills: three rows of 56 with 20 above and 40 below make
  // 228.
  const double H = top + rowH * static_cast<double>(skills.size()) + 40;
  const auto px = [&](double m) { return left + m / maxMinutes * (W - left - right); };
  std::string h = "<svg class=\"chart\" viewBox=\"0 0 " + fmt(W) + " " + fmt(H) + "\" width=\"" +
                  fmt(W) + "\" height=\"" + fmt(H) + "\" role=\"img\">";
  for (double m = 0; m <= maxMinutes + 1e-9; m += step) {
    h += "<line x1=\"" + fmt(px(m), 1) + "\" x2=\"" + fmt(px(m), 1) + "\" y1=\"" + fmt(top) +
         "\" y2=\"" + fmt(H - 30) + "\" class=\"g\"/>";
    h += "<text x=\"" + fmt(px(m), 1) + "\" y=\"" + fmt(H - 16) + "\" class=\"xa\">" + fmt(m) +
         "</text>";
  }
  h += "<text x=\"" + fmt((left + W) / 2) + "\" y=\"" + fmt(H - 2) +
       "\" class=\"xa\">minutes of play from a fresh install</text>";
  for (std::size_t i = 0; i < skills.size(); ++i) {
    const std::string& k = skills[i];
    // The middle of the skill's row, 48 for the first one; its name, line and markers are all
    // placed from it.
    const double y = top + rowH * static_cast<double>(i) + rowH / 2;
    h += "<text x=\"8\" y=\"" + fmt(y + 4) + "\" class=\"t\" fill=\"" + colourOf(k) + "\">" + k +
         "</text>";
    h += "<line x1=\"" + fmt(left) + "\" x2=\"" + fmt(W - right) + "\" y1=\"" + fmt(y) +
         "\" y2=\"" + fmt(y) + "\" stroke=\"" + colourOf(k) + "\" stroke-opacity=\"0.35\"/>";
    for (int g = 2; g <= 8; ++g) {
      const double m = f.medians[k][static_cast<std::size_t>(g - 2)];
      // A ground that no career of this skill opened has no median and gets no marker.
      if (std::isnan(m)) continue;
      // The offset of the number from the line. Odd grounds sit above it (y grows downwards, so
      // -12 is up) and even ones below, which keeps the numbers of two grounds opened shortly
      // after each other from overlapping.
      const double above = (g % 2) ? -12 : 20;
      h += "<circle cx=\"" + fmt(px(m), 1) + "\" cy=\"" + fmt(y) + "\" r=\"7\" fill=\"" +
           colourOf(k) + "\"><title>" + k + ": ground " + std::to_string(g) + " opens after " +
           fmt(m, 1) + " min</title></circle>";
      h += "<text x=\"" + fmt(px(m), 1) + "\" y=\"" + fmt(y + above) + "\" class=\"xa\">" +
           std::to_string(g) + "</text>";
    }
  }
  return h + "</svg>";
}

std::string careerTable(const Report& p, CareerFigures& f) {
  std::string h = "<table><tr><th class=\"l\">skill</th>";
  for (int g = 2; g <= 8; ++g)
    h += "<th>ground " + std::to_string(g) + " (" +
         grouped(groundButton(g) ? groundButton(g)->threshold : 0) + ")</th>";
  h += "<th>careers</th><th>played</th><th>gold left</th></tr>";
  for (const std::string& k : p.grid.skills) {
    h += "<tr><td class=\"l\">" + k + "</td>";
    // n counts all careers of the skill, whether or not they opened a given ground, and is the
    // second number in "(k/n)".
    int n = 0, stalls = 0;
    std::vector<double> gold, minutes;
    for (const BalanceCareer& c : p.r.careers)
      if (c.skill == k)
        ++n, stalls += c.stalls, gold.push_back(c.goldUnspent), minutes.push_back(c.minutes);
    for (int g = 2; g <= 8; ++g) {
      const double m = f.medians[k][static_cast<std::size_t>(g - 2)];
      const int o = f.opened[k][static_cast<std::size_t>(g - 2)];
      // The count in brackets appears only when some career did not open the ground; without it
      // the median would look as if it spoke for all of them.
      h += "<td>" + (std::isnan(m) ? std::string("not opened") : fmt(m, 1) + " min") +
           (o < n ? " <span class=\"muted\">(" + std::to_string(o) + "/" + std::to_string(n) +
                        ")</span>"
                  : "") +
           "</td>";
    }
    // Careers have no unplayed levels to report, as a stall there starts the game again instead of
    // ending it, so the second count is 0.
    h += "<td>" + std::to_string(n) + stallMark(stalls, 0) + "</td><td>" + fmt(median(minutes), 0) +
         " min</td><td>" + grouped(median(gold)) + "</td></tr>";
  }
  return h +
         "</table><p class=\"muted\">Column heads give the total score that opens the "
         "ground. (k/n): only k of the n careers opened it in time; the time shown is their "
         "median. A stall in a career starts the game again, as a stuck player would.</p>";
}

// Gives nothing at all, not even a heading, for a run without careers. The hour limit in the text
// is the cap in minutes over 60, so 480 reads as 8 hours.
std::string careerSection(const Report& p) {
  if (p.r.careers.empty()) return "";
  std::string h =
      "<h2>Career: minutes of play until each ground opens</h2><p>From a fresh install the "
      "player always plays the newest ground open, moves on as soon as another opens, closes "
      "each full-screen advert after about 5 s (counted in the minutes), and after 3 lost "
      "attempts in a row at one level starts the game again (which starts again at level 1 "
      "and keeps the save). Careers stop after " +
      fmt(p.grid.careerCapMinutes / 60, 0) +
      " hours. Markers are the median over the careers that opened the ground.</p>";
  CareerFigures f = careerFigures(p);
  return h + careerChart(p, f) + careerTable(p, f);
}

}  // namespace

// The hunt sections are built only when the grid has grounds, since they read the grid's levels as
// well. Campaigns follow in the order of the grid, one section each, and the careers come last.
std::string balanceHtml(const BalanceGrid& grid, const BalanceResult& r) {
  const Report p(grid, r);
  std::string h = pageHead(p);
  if (!grid.grounds.empty())
    h += wallTable(p) + winRateSection(p) + huntCharts(p) + figuresTable(p);
  for (int m : grid.modes) h += modeSection(p, m);
  h += careerSection(p);
  return h + "</body></html>\n";
}

}  // namespace eg

namespace eg {

namespace {

// Tests for NaN itself so that a missing share prints as a bare dash, without a percent sign after
// it.
std::string pct(double v, int decimals = 0) {
  return std::isnan(v) ? "–" : fmt(v * 100, decimals) + "%";
}

// Reuses the grouping done for the page and swaps each thin-space entity for a plain space, so
// both texts group alike.
std::string plain(double v) {  // whole numbers with plain spaces, for Markdown
  std::string s = grouped(v), out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 7, "&#8201;") == 0) {
      out += ' ';
      // The entity is seven characters long: six are skipped here and the loop's own step takes
      // the seventh. This has to change together with the separator that grouped() writes.
      i += 6;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string docProfiles() {
  std::string d =
      "| skill | reacts after | taps a second | aim strays up to | trails a moving creature by | "
      "scatter per unit of speed | gun change | strikes | store | shoots at |\n"
      "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
  // The three built-in skills are listed whatever the grid played. Each name has to be known to
  // skillProfile, because the result is dereferenced without a test.
  for (const char* name : {"casual", "average", "expert"}) {
    const SkillProfile p = *skillProfile(name);
    d += "| " + std::string(name) + " | " + std::to_string(p.reactionFrames) + " frames | " +
         fmt(p.tapsPerSecond, 1) + " | " + fmt(p.aimError) + " units | " +
         std::to_string(p.aimLag) + (p.aimLag == 1 ? " frame | +" : " frames | +") +
         fmt(p.speedSpread * 100) + "% | " + (p.gunChange ? "with 4 or more in sight" : "no") +
         " | " + (p.strikes ? "yes" : "no") + " | " + (p.store ? "yes" : "no") + " | " +
         (p.seesOnlyDrawn ? "only what is drawn" : "anything on screen") + " |\n";
  }
  return d;
}

// Needs a grid with at least one level, as the headings and the win rates below use the last one.
// balanceDoc calls it only when the grid has grounds.
std::string docHunts(const Report& p) {
  std::string d =
      "### Where each player hits its wall\n\nThe wall is the first level won in "
      "fewer than half the games; the last level's win rate is given with its 95% "
      "Wilson interval.\n\n| ground |";
  for (const std::string& k : p.players) d += " " + k + " |";
  for (const std::string& k : p.players)
    d += " level " + std::to_string(p.grid.levels.back()) + " won: " + k + " |";
  d += "\n| --- |";
  // Two columns for each player, one for the wall and one for the win rate at the last level, so
  // the separator row needs twice as many cells. Many Markdown renderers show no table when the
  // counts differ.
  for (std::size_t i = 0; i < 2 * p.players.size(); ++i) d += " --- |";
  d += "\n";
  for (int g : p.grid.grounds) {
    d += "| " + std::to_string(g) + " |";
    for (const std::string& k : p.players) {
      const Cell t = p.total(g, k);
      d += " " + p.wall(g, k) + (t.stalls ? " (" + std::to_string(t.stalls) + " stalls)" : "") +
           " |";
    }
    for (const std::string& k : p.players) {
      const Cell* c = p.cell(g, k, p.grid.levels.back());
      // A missing cell is passed on as zero wins of zero games, just like a cell whose games all
      // stopped before this level, so the two print alike.
      const WinRate w = c ? wilson(c->wins, c->n) : wilson(0, 0);
      d += " " + pct(w.rate) + " (" + pct(w.lo) + "–" + pct(w.hi) + ") |";
    }
    d += "\n";
  }
  d += "\n### What each player does (all grounds, per level played)\n\n"
       "| player | levels | won | accuracy | shots | strikes | reloads | gun changes | gold "
       "spent before | kills missing at a loss | first kill |\n"
       "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
  for (const std::string& k : p.players) {
    // Adds the totals of all grounds before any mean is taken, so the row is weighted by levels
    // played and is not a mean of the grounds' means.
    Cell t;
    for (int g : p.grid.grounds) t += p.total(g, k);
    d += "| " + k + " | " + std::to_string(t.n) + " | " + pct(t.winRate(), 1) + " | " +
         pct(t.accuracy(), 1) + " | " + fmt(t.mean(t.shots), 1) + " | " +
         fmt(t.mean(t.strikes), 2) + " | " + fmt(t.mean(t.reloads), 1) + " | " +
         fmt(t.mean(t.gunChanges), 1) + " | " + fmt(t.mean(t.spent), 1) + " | " +
         (t.losses ? fmt(t.goalLeft / t.losses, 1) : std::string("–")) + " | " +
         (t.firstKills ? fmt(t.firstKill / t.firstKills / 30, 1) + " s" : std::string("–")) +
         " |\n";
  }
  d += "\nAccuracy counts every frame of the fast-fire weapon as a shot, which is why the "
       "expert's is the lowest.\n";
  return d;
}

std::string docCareers(const Report& p) {
  if (p.r.careers.empty()) return "";
  std::string d =
      "### How long each unlock takes from a fresh install (median minutes of "
      "play)\n\n| ground (total score) |";
  for (const std::string& k : p.grid.skills) d += " " + k + " |";
  d += "\n| --- |";
  for (std::size_t i = 0; i < p.grid.skills.size(); ++i) d += " --- |";
  d += "\n";
  // The same medians as on the page. The note does not say how many careers opened the ground, so
  // a figure here may rest on fewer than all of them.
  CareerFigures f = careerFigures(p);
  for (int g = 2; g <= 8; ++g) {
    // Every ground from 2 to 8 must have a button, as the threshold is read without the null test
    // that careerTable makes.
    d += "| " + std::to_string(g) + " (" + plain(groundButton(g)->threshold) + ") |";
    for (const std::string& k : p.grid.skills) {
      const double m = f.medians[k][static_cast<std::size_t>(g - 2)];
      d += " " + (std::isnan(m) ? std::string("not opened") : fmt(m, 1)) + " |";
    }
    d += "\n";
  }
  d += "| gold left at the end |";
  for (const std::string& k : p.grid.skills) {
    std::vector<double> gold;
    for (const BalanceCareer& c : p.r.careers)
      if (c.skill == k) gold.push_back(c.goldUnspent);
    d += " " + plain(median(gold)) + " |";
  }
  return d + "\n";
}

std::string docModes(const Report& p) {
  std::string d;
  // The heading of the one extra column, indexed by mode. The head and the separator row ask this
  // table whether to add it, while the rows below test the mode number; the two have to agree or
  // the columns no longer match.
  static const char* const kFigure[] = {"", "", "lives left", "comrades home / lost",
                                        "boss health taken"};
  for (int m : p.grid.modes) {
    const int where = 100 + m;
    d += "\n### Campaign: " + std::string(kModeNames[m]) +
         "\n\n| player | levels | won | wall | "
         "hp at the end | accuracy |" +
         (kFigure[m][0] ? " " + std::string(kFigure[m]) + " |" : "") +
         "\n| --- | --- | --- | "
         "--- | --- | --- |" +
         (kFigure[m][0] ? " --- |" : "") + "\n";
    for (const std::string& k : p.players) {
      const Cell t = p.total(where, k);
      d += "| " + k + " | " + std::to_string(t.n) + " | " + pct(t.winRate(), 1) + " | " +
           p.wall(where, k) + " | " + fmt(t.mean(t.hp), 1) + " | " + pct(t.accuracy(), 1) + " |";
      if (m == 2) d += " " + fmt(t.mean(t.lives), 1) + " |";
      // Both figures go into one column, under the single heading "comrades home / lost".
      if (m == 3) d += " " + fmt(t.mean(t.home), 1) + " / " + fmt(t.mean(t.lost), 2) + " |";
      if (m == 4) d += " " + plain(t.mean(t.boss)) + " |";
      d += "\n";
    }
  }
  return d;
}

}  // namespace

std::string balanceDoc(const BalanceGrid& grid, const BalanceResult& r, const std::string& run) {
  const Report p(grid, r);
  std::string d =
      "<!-- Written by the balance report itself; run the command below to write it again. -->\n"
      "# Balance: where players hit the wall, how long unlocks take, what gold is for\n\n"
      "This note holds the main figures of the balance report for the game's rules as they "
      "stand. Its tables are written by the report from the run that made them:\n\n    " +
      run + "\n\n" + std::to_string(p.played) + " of " + std::to_string(r.levels.size()) +
      " levels played, " + std::to_string(p.stalls) + " stalls, " +
      std::to_string(r.careers.size()) + " careers, in " + fmt(r.seconds, 1) + " s on " +
      std::to_string(r.jobs) +
      " threads. The run also writes `balance.csv` (one row per level, with the two seeds "
      "that play it again) and `balance.html` (the charts); the prose around the tables, "
      "how the grid is played, the tuning example and the speed figures are written by hand "
      "in [balance-notes.md](balance-notes.md).\n\n## The players\n\n" +
      docProfiles() + "\n## Today's figures\n\n";
  // The careers are written only together with the hunts: a grid of campaigns alone leaves their
  // table out, though the count of careers above still includes them.
  if (!grid.grounds.empty()) d += docHunts(p) + "\n" + docCareers(p);
  d += docModes(p);
  return d;
}

}  // namespace eg
