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
#include "level/grounds.h"
#include "screens/select.h"

namespace eg {

namespace {

// Stands for "no value" throughout the page: fmt and grouped print it as a dash, and the charts
// leave it out. NaN is unequal even to itself, so test for it with std::isnan, not ==.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

std::string fmt(double v, int decimals = 0) {
  if (std::isnan(v)) return "–";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Whole numbers with thin groups: 1 234 567.
std::string grouped(double v) {
  // The sign is set aside first so that only digits are counted into groups. For 1234567 a
  // separator goes in where 6 and then 3 digits remain, giving 1 234 567. The separator is an HTML
  // entity, so the result belongs in markup, not in plain text.
  if (std::isnan(v)) return "–";
  std::string s = fmt(std::fabs(v), 0), out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && (s.size() - i) % 3 == 0) out += "&#8201;";
    out += s[i];
  }
  return v < 0 ? "-" + out : out;
}

// Any name other than casual and average gets the third colour, so a new skill would look like
// expert until it has a line here.
std::string colourOf(const std::string& skill) {
  if (skill == "casual") return "#d9722b";
  if (skill == "average") return "#2f6fce";
  return "#23904b";
}

// Holds sums over the games that reached one level; division waits until a chart asks. With n at 0
// both functions give kNone, so an empty cell shows as a gap and not as zero.
struct Cell {
  int n = 0, wins = 0;
  double clock = 0, gold = 0, score = 0;
  double winRate() const { return n ? static_cast<double>(wins) / n : kNone; }
  double mean(double sum) const { return n ? sum / n : kNone; }
};

struct Series {
  std::string name, colour;
  std::vector<double> values;  // one per x; NaN where there is none
};

// A round step for an axis that reaches `top`.
double niceStep(double top) {
  // Aims at about four steps. For top = 870, raw is 217.5 and p is 100; 1 and 2 times p fall
  // short, so the answer is 250.
  if (top <= 0) return 1;
  const double raw = top / 4;
  // An infinite value would keep the first loop below from ending.
  if (!std::isfinite(raw)) return 1;
  // The power of ten at or below raw, by steps (the same on every platform).
  double p = 1;
  while (p * 10 <= raw) p *= 10;
  while (p > raw) p /= 10;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * p >= raw) return m * p;
  // raw is below 10 * p, so the loop normally returns; this covers rounding in the repeated
  // divisions.
  return 10 * p;
}

// One decimal is kept only while the scaled number has a single digit before the point: 2500 gives
// 2.5k and 25000 gives 25k. Percentages arrive as shares, so 0.25 gives 25%.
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
  // Shares get a fixed 0 to 1 axis, so those charts compare directly. Other charts scale to their
  // own largest value, so equal heights on two grounds can mean different amounts.
  double yMax = percent ? 1 : 0;
  if (!percent)
    for (const Series& s : series)
      for (double v : s.values)
        if (!std::isnan(v)) yMax = std::max(yMax, v);
  const double step = percent ? 0.25 : niceStep(yMax);
  // Rounds the top up to a whole step: 870 with a step of 250 becomes 1000. When all values are
  // zero or missing, the floor of one step keeps py from dividing by zero.
  if (!percent) yMax = std::max(step, std::ceil(yMax / step) * step);
  const double x0 = xs.empty() ? 0 : xs.front(), x1 = xs.empty() ? 1 : xs.back();
  // Levels 1 to 15 spread over 284 units, so level 8 lands at 46 + 0.5 * 284 = 188. A single level
  // is put in the middle, which also avoids a zero divisor.
  const auto px = [&](double x) {
    return left + (x1 > x0 ? (x - x0) / (x1 - x0) : 0.5) * (W - left - right);
  };
  // SVG's y grows downwards, hence the 1 - y / yMax: zero sits at 180 and yMax at 26.
  const auto py = [&](double y) { return top + (1 - y / yMax) * (H - top - bottom); };
  std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + fmt(W) + " " + fmt(H) + "\" width=\"" +
                    fmt(W) + "\" height=\"" + fmt(H) + "\" role=\"img\">";
  svg += "<text x=\"" + fmt(left) + "\" y=\"16\" class=\"t\">" + title + "</text>";
  // The small allowance keeps the top line when repeated addition ends a hair above yMax.
  for (double y = 0; y <= yMax + 1e-9; y += step) {
    svg += "<line x1=\"" + fmt(left) + "\" x2=\"" + fmt(W - right) + "\" y1=\"" + fmt(py(y), 1) +
           "\" y2=\"" + fmt(py(y), 1) + "\" class=\"g\"/>";
    svg += "<text x=\"" + fmt(left - 4) + "\" y=\"" + fmt(py(y) + 4, 1) + "\" class=\"ya\">" +
           axisLabel(y, percent) + "</text>";
  }
  // Up to 16 levels are all labelled. Beyond that only the first and the multiples of 5 are, so 1
  // to 20 shows 1, 5, 10, 15 and 20.
  for (int x : xs)
    if (xs.size() <= 16 || x % 5 == 0 || x == xs.front())
      svg += "<text x=\"" + fmt(px(x), 1) + "\" y=\"" + fmt(H - bottom + 14) + "\" class=\"xa\">" +
             std::to_string(x) + "</text>";
  svg += "<text x=\"" + fmt((left + W - right) / 2) + "\" y=\"" + fmt(H - 3) +
         "\" class=\"xa\">level</text>";
  for (const Series& s : series) {
    std::string path;
    for (std::size_t i = 0; i < xs.size() && i < s.values.size(); ++i) {
      // A missing level does not break the line: the path runs straight from the last known point
      // to the next one. The first point drawn starts the path with M, wherever it falls.
      if (std::isnan(s.values[i])) continue;
      path += (path.empty() ? "M" : " L") + fmt(px(xs[i]), 1) + " " + fmt(py(s.values[i]), 1);
    }
    svg +=
        "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + s.colour + "\" stroke-width=\"2\"/>";
    // Dots come after the path because SVG paints in document order, so they lie on top of the
    // line. The title inside each circle is what browsers show on hover, which gives exact figures
    // without scripts.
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

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 1, 3, 5, 9 gives 4.
double median(std::vector<double> v) {
  if (v.empty()) return kNone;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

std::string balanceHtml(const BalanceGrid& grid, const BalanceResult& r) {
  // cells[ground][skill][level]
  std::map<int, std::map<std::string, std::map<int, Cell>>> cells;
  std::map<int, std::map<std::string, std::vector<double>>> endGold;  // gold after the last level
  // The highest level only if the list is sorted, as parseNumberList leaves it.
  const int lastLevel = grid.levels.empty() ? 0 : grid.levels.back();
  std::size_t played = 0;
  for (const BalanceLevel& l : r.levels) {
    // Unplayed rows would count as losses with no gold, so they are dropped and each average
    // covers only the games that got that far.
    if (!l.played) continue;
    ++played;
    Cell& c = cells[l.ground][l.skill][l.level];
    ++c.n;
    c.wins += l.won;
    c.clock += l.clockUsed;
    c.gold += l.goldEarned;
    c.score += l.scoreEarned;
    // A game that stopped before the last level adds nothing here, so the "gold left" median
    // covers finished games only.
    if (l.level == lastLevel) endGold[l.ground][l.skill].push_back(l.goldAfter);
  }
  // `value` turns a Cell into the number to plot, which lets one function serve each kind of
  // chart. The series follow grid.skills, and a level without a cell becomes kNone so that values
  // stay in step with grid.levels.
  const auto seriesOf = [&](int ground, auto value) {
    std::vector<Series> out;
    for (const std::string& k : grid.skills) {
      Series s{k, colourOf(k), {}};
      for (int level : grid.levels) {
        auto& byLevel = cells[ground][k];
        auto it = byLevel.find(level);
        s.values.push_back(it == byLevel.end() ? kNone : value(it->second));
      }
      out.push_back(std::move(s));
    }
    return out;
  };
  // The wall: the first level that a skill wins less than half the time.
  const auto wall = [&](int ground, const std::string& k) -> std::string {
    // Levels are tried in list order and unplayed ones are passed over. Exactly half does not
    // count as a wall: 10 wins in 20 passes, 9 in 20 stops here.
    for (int level : grid.levels) {
      auto& byLevel = cells[ground][k];
      auto it = byLevel.find(level);
      if (it != byLevel.end() && it->second.winRate() < 0.5) return std::to_string(level);
    }
    return "none";
  };

  std::string h;
  // The short class names (t, g, ya, xa, chart, grid, l, muted, legend) are used by the markup
  // built below and in lineChart, so rename them in both places.
  h += "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
       "<title>Eight Grounds balance report</title><style>"
       "body{font-family:system-ui,-apple-system,'Segoe UI',Roboto,'DejaVu Sans',sans-serif;"
       "margin:24px auto;max-width:1480px;padding:0 16px;color:#1d232b;background:#fbfbf8}"
       "h1{font-size:26px;margin:0 0 4px}h2{font-size:20px;margin:34px 0 6px;border-bottom:1px "
       "solid #ccc;padding-bottom:4px}p{max-width:980px;line-height:1.45}"
       ".grid{display:flex;flex-wrap:wrap;gap:10px}.chart{background:#fff;border:1px solid "
       "#ddd;border-radius:6px}.t{font-size:13px;font-weight:600;fill:#1d232b}"
       ".g{stroke:#e6e6e6;stroke-width:1}.ya{font-size:10px;fill:#666;text-anchor:end}"
       ".xa{font-size:10px;fill:#666;text-anchor:middle}.legend span{display:inline-block;"
       "margin-right:18px;font-weight:600}.legend i{display:inline-block;width:22px;height:4px;"
       "vertical-align:middle;margin-right:6px;border-radius:2px}table{border-collapse:collapse;"
       "font-size:13px;background:#fff}td,th{border:1px solid #ddd;padding:4px 8px;text-align:"
       "right}th{background:#f0f0ec}td.l,th.l{text-align:left}.muted{color:#777}"
       "</style></head><body>";
  h += "<h1>Eight Grounds: balance report</h1>";
  h += "<p class=\"muted\">The built-in player played " + std::to_string(played) +
       " levels (grounds ";
  for (std::size_t i = 0; i < grid.grounds.size(); ++i)
    h += (i ? "," : "") + std::to_string(grid.grounds[i]);
  // front() and back() need at least one level in the grid; a list that parseNumberList accepts
  // has one.
  h +=
      "; levels " + std::to_string(grid.levels.front()) + "–" + std::to_string(grid.levels.back()) +
      "; " + std::to_string(grid.seeds) + " games each) and " + std::to_string(r.careers.size()) +
      " careers from a fresh install, in " + fmt(r.seconds, 1) + " s on " + std::to_string(r.jobs) +
      " threads. Every figure on this page is in balance.csv beside it.</p>";
  h += "<p class=\"legend\">";
  for (const std::string& k : grid.skills)
    h += "<span><i style=\"background:" + colourOf(k) + "\"></i>" + k + "</span>";
  h += "</p>";
  h += "<p><b>How the grid is played.</b> Each game starts from a save that opens its ground and "
       "holds nothing else (no gold, no upgrades). The player plays the levels in order on that "
       "ground and shops between them as its skill does; after a lost level it goes on with the "
       "next one, so every level is tried once per game. <b>casual</b>: slow to react, two taps "
       "a second, a wide aim, no strikes, no store. <b>average</b>: quicker, uses strikes and "
       "the store. <b>expert</b>: quick and accurate, also takes the fast-fire weapon with the "
       "gun change.</p>";

  // ---- summary table
  h += "<h2>Where each skill hits its wall</h2><p>The wall is the first level won in fewer "
       "than half the games. Gold left is the gold owned after the last level of the grid "
       "(median).</p><table><tr><th class=\"l\">ground</th>";
  for (const std::string& k : grid.skills) h += "<th>" + k + ": wall</th>";
  for (const std::string& k : grid.skills) h += "<th>" + k + ": gold left</th>";
  h += "</tr>";
  for (int g : grid.grounds) {
    h += "<tr><td class=\"l\">ground " + std::to_string(g) + "</td>";
    for (const std::string& k : grid.skills) h += "<td>" + wall(g, k) + "</td>";
    // Indexing creates an empty list for a skill with no finished game, whose median is kNone and
    // prints as a dash.
    for (const std::string& k : grid.skills) h += "<td>" + grouped(median(endGold[g][k])) + "</td>";
    h += "</tr>";
  }
  h += "</table>";

  // ---- charts per ground
  const auto section = [&](const std::string& heading, const std::string& note, auto value,
                           bool percent) {
    h += "<h2>" + heading + "</h2><p>" + note + "</p><div class=\"grid\">";
    for (int g : grid.grounds)
      h += lineChart("ground " + std::to_string(g), grid.levels, seriesOf(g, value), percent);
    h += "</div>";
  };
  section(
      "Win rate by level", "Share of the games in which the level was completed.",
      [](const Cell& c) { return c.winRate(); }, true);
  section(
      "Share of the clock used",
      "How much of the level's clock had run when the level ended (a lost level uses it all).",
      [](const Cell& c) { return c.mean(c.clock); }, true);
  section(
      "Gold per level", "Gold earned in the level (mean over the games).",
      [](const Cell& c) { return c.mean(c.gold); }, false);
  section(
      "Score per level", "Points added to the ground's score in the level (mean).",
      [](const Cell& c) { return c.mean(c.score); }, false);

  // ---- careers
  h += "<h2>Career: minutes of play until each ground opens</h2><p>From a fresh install the "
       "player always plays the newest ground open, moves on as soon as another opens, closes "
       "each full-screen advert after about 5 s (counted in the minutes), and after " +
       std::to_string(3) +
       " lost attempts in a row at one level starts the game again (which starts again at "
       "level 1 and keeps the save). Careers stop after " +
       fmt(grid.careerCapMinutes / 60, 0) +
       " hours. Markers are the median over the careers that opened the ground.</p>";
  // Starts at 1 so that the axis has a length even when no career opened a ground.
  double maxMinutes = 1;
  std::map<std::string, std::vector<double>> medians;  // skill -> ground 2..8
  std::map<std::string, std::vector<int>> opened;
  for (const std::string& k : grid.skills) {
    for (int g = 2; g <= 8; ++g) {
      std::vector<double> v;
      for (const BalanceCareer& c : r.careers)
        if (c.skill == k && c.unlockMinutes[g] >= 0) v.push_back(c.unlockMinutes[g]);
      // Both lists get an entry for each ground from 2 to 8, empty or not, so ground g is at index
      // g - 2 in the code below.
      medians[k].push_back(median(v));
      opened[k].push_back(static_cast<int>(v.size()));
      // The axis needs to reach only the medians, since those are the markers drawn; a slower
      // single career does not stretch it.
      if (!v.empty()) maxMinutes = std::max(maxMinutes, median(v));
    }
  }
  const double step = niceStep(maxMinutes);
  // For 130 minutes the step is 50 and the axis ends at 150.
  maxMinutes = std::ceil(maxMinutes / step) * step;
  {
    const double W = 1100, rowH = 56, left = 90, right = 30, top = 20;
    // Each skill has a row of 56 units, and the last 40 hold the minute labels and the caption:
    // three skills give 20 + 168 + 40 = 228.
    const double H = top + rowH * static_cast<double>(grid.skills.size()) + 40;
    const auto px = [&](double m) { return left + m / maxMinutes * (W - left - right); };
    h += "<svg class=\"chart\" viewBox=\"0 0 " + fmt(W) + " " + fmt(H) + "\" width=\"" + fmt(W) +
         "\" height=\"" + fmt(H) + "\" role=\"img\">";
    for (double m = 0; m <= maxMinutes + 1e-9; m += step) {
      h += "<line x1=\"" + fmt(px(m), 1) + "\" x2=\"" + fmt(px(m), 1) + "\" y1=\"" + fmt(top) +
           "\" y2=\"" + fmt(H - 30) + "\" class=\"g\"/>";
      h += "<text x=\"" + fmt(px(m), 1) + "\" y=\"" + fmt(H - 16) + "\" class=\"xa\">" + fmt(m) +
           "</text>";
    }
    h += "<text x=\"" + fmt((left + W) / 2) + "\" y=\"" + fmt(H - 2) +
         "\" class=\"xa\">minutes of play from a fresh install</text>";
    for (std::size_t i = 0; i < grid.skills.size(); ++i) {
      const std::string& k = grid.skills[i];
      const double y = top + rowH * static_cast<double>(i) + rowH / 2;
      h += "<text x=\"8\" y=\"" + fmt(y + 4) + "\" class=\"t\" fill=\"" + colourOf(k) + "\">" + k +
           "</text>";
      h += "<line x1=\"" + fmt(left) + "\" x2=\"" + fmt(W - right) + "\" y1=\"" + fmt(y) +
           "\" y2=\"" + fmt(y) + "\" stroke=\"" + colourOf(k) + "\" stroke-opacity=\"0.35\"/>";
      for (int g = 2; g <= 8; ++g) {
        const double m = medians[k][static_cast<std::size_t>(g - 2)];
        if (std::isnan(m)) continue;
        // Odd grounds are labelled above the marker and even ones below, so that two grounds
        // opening close together do not print their numbers over each other.
        const double above = (g % 2) ? -12 : 20;
        h += "<circle cx=\"" + fmt(px(m), 1) + "\" cy=\"" + fmt(y) + "\" r=\"7\" fill=\"" +
             colourOf(k) + "\"><title>" + k + ": ground " + std::to_string(g) + " opens after " +
             fmt(m, 1) + " min</title></circle>";
        h += "<text x=\"" + fmt(px(m), 1) + "\" y=\"" + fmt(y + above) + "\" class=\"xa\">" +
             std::to_string(g) + "</text>";
      }
    }
    h += "</svg>";
  }
  h += "<table><tr><th class=\"l\">skill</th>";
  for (int g = 2; g <= 8; ++g)
    h += "<th>ground " + std::to_string(g) + " (" +
         grouped(groundButton(g) ? groundButton(g)->threshold : 0) + ")</th>";
  h += "<th>careers</th><th>played</th><th>gold left</th></tr>";
  for (const std::string& k : grid.skills) {
    h += "<tr><td class=\"l\">" + k + "</td>";
    int n = 0;
    std::vector<double> gold, minutes;
    // Counts each career of the skill, including those that opened nothing, so n is the full
    // number that the opened counts are compared with.
    for (const BalanceCareer& c : r.careers)
      if (c.skill == k) ++n, gold.push_back(c.goldUnspent), minutes.push_back(c.minutes);
    for (int g = 2; g <= 8; ++g) {
      const double m = medians[k][static_cast<std::size_t>(g - 2)];
      const int o = opened[k][static_cast<std::size_t>(g - 2)];
      // The share appears only when some careers fell short, as in "(3/5)"; with none it reads
      // "not opened (0/5)". The median leaves out the careers that ran out of time, so a low share
      // makes the time look quicker than the skill typically manages.
      h += "<td>" + (std::isnan(m) ? std::string("not opened") : fmt(m, 1) + " min") +
           (o < n ? " <span class=\"muted\">(" + std::to_string(o) + "/" + std::to_string(n) +
                        ")</span>"
                  : "") +
           "</td>";
    }
    // Unlike the ground columns, these medians cover all careers of the skill.
    h += "<td>" + std::to_string(n) + "</td><td>" + fmt(median(minutes), 0) + " min</td><td>" +
         grouped(median(gold)) + "</td></tr>";
  }
  h += "</table><p class=\"muted\">Column heads give the total score that opens the ground. "
       "(k/n): only k of the n careers opened it in time; the time shown is their median.</p>";
  h += "</body></html>\n";
  return h;
}

}  // namespace eg
