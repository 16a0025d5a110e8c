// The balance report's sandbox: a file of tuning numbers for one balance run,
// and a page of what moved between two runs' CSVs.
#include "app/balance_tune.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/balance.h"
#include "app/replay.h"
#include "level/grounds.h"
#include "runtime/ini.h"

namespace eg {

namespace {

// Strips spaces, tabs and carriage returns from both ends. The carriage return matters because
// std::getline splits only at the newline, so a file with CRLF endings leaves one on each line.
// Returns an own string, so the result outlives the view it was cut from.
std::string trim(std::string_view s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return "";
  const auto b = s.find_last_not_of(" \t\r");
  return std::string(s.substr(a, b - a + 1));
}

// The spawners a ground may be given: those the game's grounds use.
std::set<std::string, std::less<>> knownSpawners() {
  std::set<std::string, std::less<>> names;
  // Grounds are numbered from 1 to 8 here. The set folds together a spawner that several grounds
  // share.
  for (int g = 1; g <= 8; ++g)
    for (std::string_view s : standardGroundInfo(g)->spawners) names.emplace(s);
  return names;
}

}  // namespace

// Reads the text line by line into a freshly reset Tuning. Stops at the first bad line, returning
// false with error naming the file and line; out then still holds the settings read before it. A
// section may be opened again, and a repeated key overwrites the earlier value.
bool parseTuning(std::string_view text, const std::string& name, Tuning& out, std::string& error) {
  out = Tuning{};
  out.name = name;
  // Maps a store setting's key to the key used in out.prices, so "ammo_up = 300" ends up as
  // prices["ammo_max"] = 300.
  static const std::map<std::string, std::string, std::less<>> kPrices = {
      {"ammo_up", "ammo_max"},
      {"reload_up", "reload_speed"},
      {"lightning", "set"},
      {"artillery", "phao"}};
  const auto spawners = knownSpawners();
  std::string section;
  int lineNo = 0;
  std::istringstream in{std::string(text)};
  for (std::string raw; std::getline(in, raw);) {
    ++lineNo;
    // The comment is cut before trimming, so "clock = 90 # slow" becomes "clock = 90". Without a
    // '#', find gives npos and substr keeps the whole line.
    const std::string line = trim(raw.substr(0, raw.find('#')));
    // Returns false so that a caller can write the message and leave in one statement. It captures
    // lineNo by reference and therefore names the current line.
    const auto fail = [&](const std::string& why) {
      error = name + ", line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (line.empty()) continue;
    if (line.front() == '[') {
      // A lone "[" is refused here too, since its last character is also '['. Past this test the
      // line has at least two characters, which the size() - 2 below relies on.
      if (line.back() != ']') return fail("a section is written [name]");
      section = trim(std::string_view(line).substr(1, line.size() - 2));
      // "ground " is seven characters, so the digit sits at index 7; the length is tested before
      // that index is read. The code below depends on this check when it turns the digit into an
      // array index: "ground 3" gives 2.
      if (section != "store" && section != "kills" &&
          !(section.rfind("ground ", 0) == 0 && section.size() == 8 && section[7] >= '1' &&
            section[7] <= '8'))
        return fail("'" + section + "' is not a section (ground 1 ... ground 8, store, kills)");
      continue;
    }
    // Only the first '=' splits the line; a later one stays in the value.
    const auto eq = line.find('=');
    if (eq == std::string::npos) return fail("a setting is written key = value");
    const std::string key = trim(std::string_view(line).substr(0, eq));
    const std::string value = trim(std::string_view(line).substr(eq + 1));
    if (section.empty()) return fail("'" + key + "' comes before any section");
    // Handled ahead of the numeric settings because its value is a list of words, which the number
    // check below would refuse.
    if (section.rfind("ground ", 0) == 0 && key == "spawners") {
      std::vector<std::string> names;
      std::istringstream words(value);
      for (std::string w; words >> w;) {
        if (!spawners.count(w)) return fail("'" + w + "' is not a spawner of the game");
        names.push_back(w);
      }
      if (names.empty()) return fail("spawners needs at least one name");
      // Stored only once every word has passed, and it replaces an earlier list for the same
      // ground rather than adding to it. Repeated names and their order are kept.
      out.grounds[static_cast<std::size_t>(section[7] - '1')].spawners = names;
      continue;
    }
    // This range holds for every numeric setting; a key may narrow it further, as clock does. The
    // optional is tested before it is dereferenced.
    const std::optional<double> v = IniFile::toNumber(value);
    if (!v || *v < 0 || *v > 1e12) return fail("'" + value + "' is not a number from 0 to 10^12");
    if (section.rfind("ground ", 0) == 0) {
      Tuning::Ground& g = out.grounds[static_cast<std::size_t>(section[7] - '1')];
      // A clock below 1 fails this condition, matches no other key and falls to the final else,
      // whose message states the lower bound. So "clock = 0.5" is an error although it passed the
      // general range.
      if (key == "clock" && *v >= 1)
        g.clock = *v;
      else if (key == "extra_kills")
        g.requireExtra = *v;
      else if (key == "unlock")
        g.unlock = *v;
      else
        return fail("'" + key +
                    "' is not a ground's setting (clock of 1 or more, extra_kills, "
                    "unlock, spawners)");
    } else if (section == "store") {
      if (const auto it = kPrices.find(key); it != kPrices.end())
        out.prices[it->second] = *v;
      else if (key == "magazine_limit")
        out.magazineLimit = *v;
      else if (key == "reload_limit")
        out.reloadLimit = *v;
      else
        return fail("'" + key +
                    "' is not a store setting (ammo_up, reload_up, lightning, "
                    "artillery, magazine_limit, reload_limit)");
    } else if (key == "reward") {
      // Only "kills" can reach this branch: the header check admits no other names, and grounds
      // and store were taken above.
      out.killReward = *v;
    } else {
      return fail("'" + key + "' is not a kills setting (reward)");
    }
  }
  // An empty or comment-only text also succeeds, giving a default Tuning that carries just its
  // name.
  return true;
}

// Checks the path, reads the whole file and hands the text to parseTuning. On false, error holds a
// message ready to show.
bool loadTuning(const std::filesystem::path& path, Tuning& out, std::string& error) {
  std::error_code ec;
  // The error_code overload reports a missing or unreachable path as false instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "--tune: '" + path.string() + "' is not a file";
    return false;
  }
  // The limit is 1,048,576 bytes, inclusive. If the size can't be had, file_size returns the
  // largest uintmax_t, so that case is refused here as well.
  if (std::filesystem::file_size(path, ec) > (1 << 20)) {
    error = "--tune: '" + path.string() + "' is larger than a tuning file can be";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A failed open leaves in in a failed state. An empty file sets the fail bit on text instead, so
  // it passes and parses to the defaults.
  if (!in && !in.eof()) {
    error = "--tune: cannot read '" + path.string() + "'";
    return false;
  }
  // Only the file name, without its directory, goes into the Tuning and the parser's messages.
  return parseTuning(text.str(), path.filename().string(), out, error);
}

}  // namespace eg

namespace eg {

namespace {

// A report's CSV, by column name.
struct Csv {
  std::vector<std::string> head;
  std::vector<std::vector<std::string>> rows;
  std::string tuned;  // the tuning named in a tuned run's rows, if any
  // Gives the index of the named column, or head.size() when the header lacks it.
  std::size_t col(std::string_view name) const {
    return static_cast<std::size_t>(std::find(head.begin(), head.end(), name) - head.begin());
  }
};

// Splits at every comma, with no handling of quotes. Empty fields are kept, so "a,,b" gives three
// cells, and the count is always one more than the number of commas.
std::vector<std::string> splitCsv(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t pos = 0;
  for (std::size_t comma; (comma = line.find(',', pos)) != std::string::npos; pos = comma + 1)
    cells.push_back(line.substr(pos, comma - pos));
  cells.push_back(line.substr(pos));
  return cells;
}

bool readCsv(const std::string& path, Csv& csv, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "--compare: cannot read '" + path + "'";
    return false;
  }
  std::string line;
  // The opening column names identify the report; the rest of the header is free to vary because
  // columns are looked up by name.
  if (!std::getline(in, line) || line.rfind("kind,mode,skill,store,seed,", 0) != 0) {
    error = "--compare: '" + path + "' is not a balance report's CSV";
    return false;
  }
  csv.head = splitCsv(line);
  for (std::size_t n = 2; std::getline(in, line); ++n) {
    if (line.empty()) continue;
    auto cells = splitCsv(line);
    // Equal widths let summarise index a row by any column found in the header.
    if (cells.size() != csv.head.size()) {
      error = "--compare: '" + path + "', line " + std::to_string(n) + " has " +
              std::to_string(cells.size()) + " fields, not " + std::to_string(csv.head.size());
      return false;
    }
    csv.rows.push_back(std::move(cells));
  }
  return true;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 1, 3, 10, 20 gives 6.5. No values gives NaN, which num prints as a dash.
double median(std::vector<double> v) {
  if (v.empty()) return std::nan("");
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string num(double v, int decimals = 0) {
  if (std::isnan(v)) return "–";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// What the comparison looks at, from one CSV.
struct Summary {
  // wall[where][player]: the first level won in fewer than half the games;
  // where is "ground N" or the mode's name.
  std::map<std::string, std::map<std::string, std::string>> wall;
  // Keyed like wall. winRate is a fraction from 0 to 1 over all levels together; goldLeft is the
  // median gold after the highest level finished.
  std::map<std::string, std::map<std::string, double>> winRate, goldLeft;
  std::map<std::string, std::map<int, double>> unlock;  // skill -> ground -> median minutes
  std::map<std::string, double> careerGold;             // skill -> median gold at the end
};

// Works in two passes: the rows are first gathered into tallies and lists, then each group is
// reduced to a wall, a rate or a median. The order of the rows does not affect the result.
Summary summarise(const Csv& c) {
  static const char* const kModes[] = {"hunt", "mission", "defend", "rescue", "duel"};
  Summary s;
  const std::size_t kind = c.col("kind"), mode = c.col("mode"), skill = c.col("skill"),
                    store = c.col("store"), ground = c.col("ground"), level = c.col("level"),
                    status = c.col("status"), gold = c.col("gold_after"),
                    minutes = c.col("minutes");
  struct Tally {
    int n = 0, wins = 0;
  };
  // where -> player -> level. The innermost map keeps levels ascending, which the search for the
  // first wall below depends on.
  std::map<std::string, std::map<std::string, std::map<int, Tally>>> cells;
  std::map<std::string, std::map<std::string, std::pair<int, std::vector<double>>>> last;
  std::map<std::string, std::map<int, std::vector<double>>> unlocks;
  std::map<std::string, std::vector<double>> careerGold;
  for (const auto& r : c.rows) {
    // The plain profile store is left out of the label; any other store is appended, so its games
    // form a player of their own.
    const std::string who = r[store] == "profile" ? r[skill] : r[skill] + ", store " + r[store];
    if (r[kind] == "level" || r[kind] == "mode") {
      // The clamp keeps the mode number within the five names.
      const std::string where =
          r[kind] == "mode" ? kModes[std::clamp(std::stoi(r[mode]), 0, 4)] : "ground " + r[ground];
      const int l = std::stoi(r[level]);
      // Taken before the status is tested, so a group with no finished game still gets an entry
      // and shows up with wall "none" and no rate.
      Tally& t = cells[where][who][l];
      if (r[status] == "won" || r[status] == "lost") {
        ++t.n;
        t.wins += r[status] == "won";
        auto& [lastLevel, golds] = last[where][who];
        // A higher level discards the gold gathered so far. Finished games at levels 3, 5, 5 and 4
        // leave just the two values from level 5.
        if (l > lastLevel) lastLevel = l, golds.clear();
        if (l == lastLevel && !r[gold].empty()) golds.push_back(std::stod(r[gold]));
      }
    } else if (r[kind] == "unlock") {
      unlocks[r[skill]][std::stoi(r[ground])].push_back(std::stod(r[minutes]));
    } else if (r[kind] == "career_end" && !r[gold].empty()) {
      careerGold[r[skill]].push_back(std::stod(r[gold]));
    }
  }
  for (const auto& [where, byWho] : cells)
    for (const auto& [who, byLevel] : byWho) {
      std::string wall = "none";
      int n = 0, wins = 0;
      for (const auto& [l, t] : byLevel) {
        n += t.n, wins += t.wins;
        // Doubling the wins avoids fractions: 1 win in 2 is exactly half and no wall, while 1 in 3
        // gives 2 < 3 and is one. The test for "none" keeps the first such level.
        if (wall == "none" && t.n && 2 * t.wins < t.n) wall = std::to_string(l);
      }
      s.wall[where][who] = wall;
      s.winRate[where][who] = n ? static_cast<double>(wins) / n : std::nan("");
      s.goldLeft[where][who] = median(last[where][who].second);
    }
  for (const auto& [k, byGround] : unlocks)
    for (const auto& [g, v] : byGround) s.unlock[k][g] = median(v);
  for (const auto& [k, v] : careerGold) s.careerGold[k] = median(v);
  return s;
}

// The leading space lets the result follow "<td" directly.
std::string changed(bool moved) { return moved ? " class=\"moved\"" : ""; }

}  // namespace

// Writes compare.html into outDir. Returns 0 on success, 2 when either CSV can't be used and 1
// when the page can't be written.
int runCompare(const std::string& a, const std::string& b, const std::string& outDir) {
  Csv ca, cb;
  std::string error;
  if (!readCsv(a, ca, error) || !readCsv(b, cb, error)) {
    std::fprintf(stderr, "eightgrounds: %s\n", error.c_str());
    return 2;
  }
  const Summary sa = summarise(ca), sb = summarise(cb);
  std::string h =
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Eight Grounds "
      "balance: what moved</title><style>body{font-family:system-ui,'DejaVu Sans',sans-serif;"
      "margin:24px auto;max-width:1200px;padding:0 16px;color:#1d232b;background:#fbfbf8}"
      "h2{font-size:19px;margin:28px 0 6px;border-bottom:1px solid #ccc}table{border-collapse:"
      "collapse;font-size:13px;background:#fff}td,th{border:1px solid #ddd;padding:4px 8px;"
      "text-align:right}th{background:#f0f0ec}td.l,th.l{text-align:left}.moved{background:"
      "#fff1b8;font-weight:700}</style></head><body><h1>Balance: what moved from A to B</h1>";
  // Replaces character by character, so the '&' of an entity it has just produced is not escaped
  // again.
  const auto esc = [](std::string s) {
    std::string out;
    for (char ch : s) out += ch == '<' ? "&lt;" : ch == '&' ? "&amp;" : std::string(1, ch);
    return out;
  };
  h += "<p>A: " + esc(a) + "<br>B: " + esc(b) + "</p>";
  h += "<h2>Walls and win rates</h2><table><tr><th class=\"l\">where</th><th "
       "class=\"l\">player</th><th>wall A</th><th>wall B</th><th>won A</th><th>won B</th>"
       "<th>gold left A</th><th>gold left B</th></tr>";
  int moved = 0;
  // B decides which rows appear. A group found only in B gets dashes for A, and one found only in
  // A is not listed.
  for (const auto& [where, byWho] : sb.wall)
    for (const auto& [who, wallB] : byWho) {
      const auto wa = sa.wall.count(where) && sa.wall.at(where).count(who)
                          ? sa.wall.at(where).at(who)
                          : std::string("–");
      const double ra = sa.winRate.count(where) && sa.winRate.at(where).count(who)
                            ? sa.winRate.at(where).at(who)
                            : std::nan("");
      const double ga = sa.goldLeft.count(where) && sa.goldLeft.at(where).count(who)
                            ? sa.goldLeft.at(where).at(who)
                            : std::nan("");
      // These need no lookup test: summarise fills wall, winRate and goldLeft together for the
      // same keys.
      const double rb = sb.winRate.at(where).at(who), gb = sb.goldLeft.at(where).at(who);
      // A group missing from A has a dash as its wall, which differs from any wall of B, so it
      // counts as moved.
      moved += wa != wallB;
      // The gold margin is relative to A: 200 against 225 differs by 25, more than 20, and is
      // marked. Comparisons with NaN are false, so a missing rate or gold value leaves its cell
      // unmarked.
      h += "<tr><td class=\"l\">" + where + "</td><td class=\"l\">" + who + "</td><td>" + wa +
           "</td><td" + changed(wa != wallB) + ">" + wallB + "</td><td>" + num(ra * 100, 1) +
           "%</td><td" + changed(std::fabs(ra - rb) >= 0.05) + ">" + num(rb * 100, 1) +
           "%</td><td>" + num(ga) + "</td><td" + changed(std::fabs(ga - gb) > 0.1 * ga) + ">" +
           num(gb) + "</td></tr>";
    }
  h += "</table><p>" + std::to_string(moved) +
       " walls moved. Marked: a wall that moved, a win rate 5 points or more apart, gold left "
       "more than a tenth apart.</p>";
  h += "<h2>Career: minutes until each ground opens (median)</h2><table><tr><th "
       "class=\"l\">skill</th>";
  for (int g = 2; g <= 8; ++g) h += "<th>ground " + std::to_string(g) + " A / B</th>";
  h += "<th>gold left A / B</th></tr>";
  for (const auto& [k, byGround] : sb.unlock) {
    h += "<tr><td class=\"l\">" + k + "</td>";
    // Must run over the same grounds as the heading loop, or the cells slip out from under their
    // columns.
    for (int g = 2; g <= 8; ++g) {
      const double ma =
          sa.unlock.count(k) && sa.unlock.at(k).count(g) ? sa.unlock.at(k).at(g) : std::nan("");
      const double mb = byGround.count(g) ? byGround.at(g) : std::nan("");
      // A ground opened in just one run needs its own test, because a difference with NaN never
      // compares greater. If neither run opened it, the cell stays unmarked.
      h += "<td" + changed(std::isnan(ma) != std::isnan(mb) || std::fabs(ma - mb) > 0.1 * ma) +
           ">" + num(ma, 1) + " / " + num(mb, 1) + "</td>";
    }
    const double ga = sa.careerGold.count(k) ? sa.careerGold.at(k) : std::nan("");
    const double gb = sb.careerGold.count(k) ? sb.careerGold.at(k) : std::nan("");
    h += "<td>" + num(ga) + " / " + num(gb) + "</td></tr>";
  }
  h += "</table></body></html>\n";
  std::error_code ec;
  // A directory that already exists is not an error here, and ec keeps a failure from throwing.
  std::filesystem::create_directories(outDir, ec);
  const std::filesystem::path page = std::filesystem::path(outDir) / "compare.html";
  if (!writeFileAtomically(page, h, error)) {
    std::fprintf(stderr, "eightgrounds: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "eightgrounds: %d walls moved; wrote %s\n", moved, page.string().c_str());
  return 0;
}

}  // namespace eg
