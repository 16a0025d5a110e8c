/*
 * Turns daily.ini into a DailyRecord and back, and works out how a finished run changes it.
 * Reading drops entries that make no sense instead of failing. Recording a run loads the file
 * anew, applies the change to a copy in memory and saves a freshly built file, so the record in
 * memory is not the authority between runs. A file that could not be used carries its mark from
 * the load to the save, which then sets it aside.
 */
#include "app/daily_file.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/daily.h"
#include "runtime/save_store.h"

namespace eg {

namespace {

constexpr std::string_view kBestSection = "best", kStreakSection = "streak";

std::optional<std::int64_t> dayIndex(std::string_view date) { return dailyDayNumber(date); }

// YYYYMMDD as the number the file keeps, and back.
std::string dateOfNumber(double n) {
  // The range check comes before rounding, so infinities, NaN and huge values never reach llround.
  // 20270103 splits into 2027, 01 and 03; a number whose parts are no real day fails dayIndex and
  // gives an empty string.
  if (!std::isfinite(n) || n < 19700101 || n > 99991231) return {};
  const long long v = std::llround(n);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", v / 10000, v / 100 % 100, v % 100);
  return dayIndex(buf) ? buf : "";
}

// Needs a full YYYY-MM-DD: substr and stod throw on an empty or short text.
double numberOfDate(std::string_view date) {
  return std::stod(std::string(date.substr(0, 4)) + std::string(date.substr(5, 2)) +
                   std::string(date.substr(8, 2)));
}

IniFile loadFile(const Platform& platform) {
  IniFile ini = platform.saveStore().load(dailyFilePath(platform));
  // Something that is not ours is not written over either.
  if (ini.existed() && !ini.wasUnreadable() && ini.fileSize() > 0 &&
      !ini.hasSection(kBestSection) && !ini.hasSection(kStreakSection))
    ini.markUnusable("no [best] or [streak] section");
  return ini;
}

DailyRecord recordOf(const IniFile& ini) {
  DailyRecord r;
  for (const auto& [date, value] : ini.entries(kBestSection)) {
    const auto n = IniFile::toNumber(value);
    // Under 9e15 a double holds every whole number exactly, so a score survives the trip through
    // the file unchanged.
    if (dayIndex(date) && n && *n >= 0 && *n < 9e15) r.bests[date] = std::llround(*n);
  }
  const double streak = ini.number(kStreakSection, "days", 0);
  r.lastDay = dateOfNumber(ini.number(kStreakSection, "last", 0));
  // Streak and last day stand or fall together: if either is unusable, both are left at their
  // empty values. The upper bound keeps the cast inside an int.
  if (!r.lastDay.empty() && std::isfinite(streak) && streak >= 1 && streak < 1e9)
    r.streak = static_cast<int>(streak);
  else
    r.lastDay.clear();
  return r;
}

}  // namespace

std::optional<std::int64_t> DailyRecord::bestOf(std::string_view date) const {
  const auto it = bests.find(std::string(date));
  if (it == bests.end()) return std::nullopt;
  return it->second;
}

int DailyRecord::streakOn(std::string_view today) const {
  const auto last = dayIndex(lastDay), now = dayIndex(today);
  // With a last day of 10 the streak still stands on day 11, since that day can yet be played, and
  // is 0 from day 12.
  if (!last || !now || *now - *last > 1) return 0;
  return streak;
}

std::filesystem::path dailyFilePath(const Platform& platform) {
  return platform.saveDir() / kDailyFileName;
}

DailyRecord loadDailyRecord(const Platform& platform) {
  const IniFile ini = loadFile(platform);
  if (ini.wasUnreadable())
    std::cerr << "eightgrounds: cannot read " << dailyFilePath(platform).string() << " ("
              << ini.problem() << "); the daily bests start afresh and the file is kept aside\n";
  return recordOf(ini);
}

DailyRecord withRun(DailyRecord r, std::string_view date, std::int64_t score) {
  const auto day = dayIndex(date);
  if (!day) return r;
  // A day not yet in the map starts at 0, so the stored best is never below that.
  auto& best = r.bests[std::string(date)];
  best = std::max(best, score);
  // The seven latest days are kept.
  while (r.bests.size() > static_cast<std::size_t>(kDailyDaysKept)) r.bests.erase(r.bests.begin());
  const auto last = dayIndex(r.lastDay);
  // From a streak of 3 ending on day 10, a run on day 11 makes 4 and a run on day 13 starts again
  // at 1.
  if (!last || *day - *last > 1) {
    r.streak = 1;
    r.lastDay = date;
  } else if (*day - *last == 1) {
    r.streak += 1;
    r.lastDay = date;
  }  // the same day again, or an earlier day played late: the streak stands
  return r;
}

bool recordDailyRun(const Platform& platform, std::string_view date, std::int64_t score,
                    DailyRecord* updated) {
  if (!dayIndex(date)) return false;
  const IniFile was = loadFile(platform);
  const DailyRecord r = withRun(recordOf(was), date, score);
  // Written afresh, so that days dropped from the record go; a file that
  // could not be read is set aside by the write, never written over.
  IniFile out = IniFile::parse("");
  // The fresh file knows nothing of the old one's trouble, so the mark is copied over; the save
  // needs it to set the old file aside.
  if (was.wasUnreadable()) out.markUnusable(was.problem());
  for (const auto& [d, best] : r.bests) out.setNumber(kBestSection, d, static_cast<double>(best));
  out.setNumber(kStreakSection, "days", r.streak);
  // lastDay cannot be empty here: the date was checked above, and withRun fills it when there was
  // none.
  out.setNumber(kStreakSection, "last", numberOfDate(r.lastDay));
  // Filled before the save, so the caller has the new record even when this returns false.
  if (updated) *updated = r;
  return platform.saveStore().save(dailyFilePath(platform), out, [](const SaveOutcome& o) {
    if (!o.setAside.empty())
      std::cerr << "eightgrounds: " << o.path.string() << " could not be read ("
                << o.unreadableBecause << "); it is kept as " << o.setAside.string() << '\n';
    if (!o.ok) std::cerr << "eightgrounds: the daily best is not saved: " << o.error << '\n';
  });
}

}  // namespace eg
