#pragma once
// daily.ini beside the save: the best score of each of the last seven days
// played and the streak of days in a row. Written like the save, through the
// platform's save store (atomic, and a file that could not be read is set
// aside, never written over). The career's save.sav is never touched here.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/platform.h"

namespace eg {

struct DailyRunResult;

inline constexpr std::string_view kDailyFileName = "daily.ini";
inline constexpr int kDailyDaysKept = 7;

struct DailyRecord {
  std::map<std::string, std::int64_t> bests;  // date -> best score, the last seven days played
  int streak = 0;                             // days in a row played, ending on `lastDay`
  std::string lastDay;                        // YYYY-MM-DD, empty before the first run
  // The best of that day, or nothing when it was not played.
  std::optional<std::int64_t> bestOf(std::string_view date) const;
  // The streak as it stands on `today`: broken (0) once a whole day was missed.
  int streakOn(std::string_view today) const;
};

std::filesystem::path dailyFilePath(const Platform& platform);
// Missing or unreadable: an empty record (stderr says when it was unreadable).
DailyRecord loadDailyRecord(const Platform& platform);
// The record with a finished run counted in (no file touched).
DailyRecord withRun(DailyRecord record, std::string_view date, std::int64_t score);
// Counts a finished run into daily.ini; `updated` gets the record as written.
// False when the write is known to have failed (stderr says why).
bool recordDailyRun(const Platform& platform, std::string_view date, std::int64_t score,
                    DailyRecord* updated = nullptr);

}  // namespace eg
