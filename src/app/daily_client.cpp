/*
 * Checks and keeps what the daily board needs on disk: the server's address, the player's name and
 * token, and the queue of unsent runs. Settings are read with bad names and tokens dropped, and a
 * change to them starts from the file as it stands, so that its other keys are carried along. A
 * queue is read whole or not at all, and a failed read leaves a damaged mark in the DailyQueue.
 * The write acts on that mark by setting the old file aside, so the object that was read has to be
 * the one that is written.
 */
#include "app/daily_client.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>

#include "app/daily.h"
#include "core/prefs.h"
#include "runtime/ini.h"
#include "runtime/safe_file.h"

#if defined(__linux__) || defined(__EMSCRIPTEN__)
#include <sys/random.h>
#endif

namespace eg {

namespace {

constexpr std::string_view kSection = "settings";
constexpr std::string_view kQueueMagic = "eightgrounds daily queue 1";

bool isDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

bool validToken(std::string_view t) {
  return t.size() == 32 && std::all_of(t.begin(), t.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// One to 18 digits must follow the prefix: /api/submissions/12 passes, the bare prefix does not. A
// status from the queue file is later requested from the server as it stands, hence the strict
// form.
bool validStatusPath(std::string_view s) {
  constexpr std::string_view prefix = "/api/submissions/";
  return s.size() > prefix.size() && s.size() <= prefix.size() + 18 &&
         s.substr(0, prefix.size()) == prefix && isDigits(s.substr(prefix.size()));
}

// settings.ini as it is, ready for keys to be set; a file that is not
// settings at all is set aside rather than written over (as the settings do).
IniFile settingsForWriting(const Platform& platform) {
  IniFile ini = platform.saveStore().load(prefsPath(platform));
  // A missing or empty file may simply be filled. The mark is for one that was read, holds
  // something and lacks the section.
  if (ini.existed() && !ini.wasUnreadable() && ini.fileSize() > 0 && !ini.hasSection(kSection))
    ini.markUnusable("no [" + std::string(kSection) + "] section");
  return ini;
}

bool saveSettings(const Platform& platform, const IniFile& ini) {
  return platform.saveStore().save(prefsPath(platform), ini, [](const SaveOutcome& out) {
    if (!out.setAside.empty())
      std::cerr << "eightgrounds: the settings file " << out.path.string() << " could not be read ("
                << out.unreadableBecause << "); it is kept as " << out.setAside.string() << '\n';
    if (!out.ok) std::cerr << "eightgrounds: settings not saved: " << out.error << '\n';
  });
}

}  // namespace

// Cuts the text from both ends: scheme first, then the path at the first slash, then the port at
// the last colon, and what remains must be a host. Host h with path /b/ over http gives port 80
// and path "/b". On failure `error` is set and nothing is returned; on success `error` is left
// alone.
std::optional<ServerUrl> parseServerUrl(std::string_view text, std::string& error) {
  ServerUrl u;
  std::string_view rest;
  if (text.substr(0, 7) == "http://") {
    u.scheme = "http", u.port = 80, rest = text.substr(7);
  } else if (text.substr(0, 8) == "https://") {
    u.scheme = "https", u.port = 443, rest = text.substr(8);
  } else {
    error = "a server is an http:// or https:// address";
    return std::nullopt;
  }
  const std::size_t slash = rest.find('/');
  // Without a slash the position is npos, and substr then takes all of the rest as host and port.
  std::string_view hostPort = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? "" : rest.substr(slash);
  if (path.find_first_of("?#") != std::string_view::npos ||
      hostPort.find('@') != std::string::npos) {
    error = "a server address has no user, query or fragment";
    return std::nullopt;
  }
  if (const std::size_t colon = hostPort.rfind(':'); colon != std::string_view::npos) {
    const std::string_view port = hostPort.substr(colon + 1);
    // The length is checked before std::stoi runs, so at most 99999 is converted and the
    // conversion cannot throw for being out of range.
    if (!isDigits(port) || port.size() > 5 || std::stoi(std::string(port)) < 1 ||
        std::stoi(std::string(port)) > 65535) {
      error = "the server's port is not a number from 1 to 65535";
      return std::nullopt;
    }
    u.port = std::stoi(std::string(port));
    hostPort = hostPort.substr(0, colon);
  }
  // Checked once the port is off, since a colon is not a host character. An IPv6 address in
  // brackets is refused here too.
  if (hostPort.empty() || hostPort.size() > 253 ||
      !std::all_of(hostPort.begin(), hostPort.end(), isHostChar)) {
    error = "the server's host name is missing or not a host name";
    return std::nullopt;
  }
  for (char c : path)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f) {
      error = "the server's path holds a character a path cannot";
      return std::nullopt;
    }
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  u.host = std::string(hostPort);
  u.path = std::string(path);
  // The port is written out even when it is the scheme's default.
  u.origin = u.scheme + "://" + u.host + ":" + std::to_string(u.port);
  return u;
}

std::string playerNameProblem(std::string_view name) {
  if (name.empty()) return "Choose a name of 1 to 16 characters.";
  if (name.size() > kDailyNameMax) return "A name is at most 16 characters.";
  if (!std::all_of(name.begin(), name.end(), isDailyNameChar))
    return "A name may hold only letters, digits, spaces, - and _.";
  if (name.find_first_not_of(' ') == std::string_view::npos)
    return "A name needs a letter or a digit.";
  return {};
}

DailyIdentity loadDailyIdentity(const Platform& platform) {
  const IniFile ini = platform.saveStore().load(prefsPath(platform));
  DailyIdentity id;
  id.server = ini.text(kSection, "server").value_or("");
  // A name or token that breaks its rule is left empty, as if never set. The server's text is
  // passed on unchecked; parseServerUrl is what judges it.
  if (auto n = ini.text(kSection, "name"); n && playerNameProblem(*n).empty()) id.name = *n;
  if (auto t = ini.text(kSection, "token"); t && validToken(*t)) id.token = *t;
  return id;
}

std::string makeDailyToken() {
  unsigned char bytes[16];
  bool got = false;
#if defined(__linux__) || defined(__EMSCRIPTEN__)
  // A short count is a failure like an error is, and the fallback below then fills the whole
  // buffer again. No token is made from fewer than 16 fresh bytes.
  got = getrandom(bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes);
#endif
  if (!got) {
    // Elsewhere the system's source through the stream it offers.
    if (std::FILE* f = std::fopen("/dev/urandom", "rb")) {
      got = std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes;
      std::fclose(f);
    }
  }
  if (!got) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string t;
  // High half first, so the byte 0x3f becomes "3f". Sixteen bytes give the 32 lower-case digits
  // validToken asks for.
  for (unsigned char b : bytes) t += kHex[b >> 4], t += kHex[b & 15];
  return t;
}

// A stored token that fails validToken reads as empty, so a new one takes its place in the
// settings.
std::string dailyToken(const Platform& platform) {
  if (std::string t = loadDailyIdentity(platform).token; !t.empty()) return t;
  std::string t = makeDailyToken();
  if (t.empty()) return t;
  IniFile ini = settingsForWriting(platform);
  ini.setText(kSection, "token", t);
  // A token that could not be saved is not handed out, or the next call would make a different one
  // and the player would change identity between runs.
  if (!saveSettings(platform, ini)) return {};
  return t;
}

// False means either a name that breaks the rules or a failed save; in the first case the settings
// are not touched.
bool saveDailyName(const Platform& platform, const std::string& name) {
  if (!playerNameProblem(name).empty()) return false;
  IniFile ini = settingsForWriting(platform);
  ini.setText(kSection, "name", name);
  return saveSettings(platform, ini);
}

// ---- the queue file
//
//   eightgrounds daily queue 1
//   run 2027-01-03
//   name Some One
//   status /api/submissions/12      (only while the server verifies it)
//   replay 1234
//   <1234 bytes of replay text>
//   run ...

DailyQueue readDailyQueue(const std::filesystem::path& file) {
  DailyQueue q;
  const FileRead r = readFileSafely(file, kMaxQueueFileBytes);
  if (r.status == FileRead::absent) return q;
  // The runs read so far are dropped as well, so a damaged queue comes back empty with its reason.
  const auto damaged = [&](std::string why) {
    q.runs.clear();
    q.damaged = true;
    q.problem = std::move(why);
    return q;
  };
  if (r.status == FileRead::refused) return damaged(r.error);
  std::string_view text = r.bytes;
  // Takes one line off the front of `text`. A last line without its newline counts as missing,
  // which is how a file cut short is noticed.
  const auto line = [&](std::string_view& out) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    out = text.substr(0, end);
    text.remove_prefix(end + 1);
    return true;
  };
  std::string_view l;
  if (!line(l) || l != kQueueMagic) return damaged("not a queue of daily runs");
  while (!text.empty()) {
    QueuedRun run;
    if (!line(l) || l.substr(0, 4) != "run " || !dailyChallenge(l.substr(4)))
      return damaged("a run without its day");
    run.date = std::string(l.substr(4));
    // Name and status lines may come in either order; the replay line ends the run.
    for (;;) {
      if (!line(l)) return damaged("a run cut short");
      if (l.substr(0, 5) == "name ") {
        run.name = std::string(l.substr(5));
        if (!playerNameProblem(run.name).empty()) return damaged("a run with a name not allowed");
      } else if (l.substr(0, 7) == "status ") {
        run.status = std::string(l.substr(7));
        if (!validStatusPath(run.status)) return damaged("a run with a bad status");
      } else if (l.substr(0, 7) == "replay " && isDigits(l.substr(7)) && l.size() <= 7 + 8) {
        const std::size_t n = std::stoul(std::string(l.substr(7)));
        // The size is compared before text[n] is read, which keeps the index inside the text. For
        // "replay 3" followed by "abc" and a newline, n is 3, text[3] is the newline and four
        // bytes are taken off. As the replay is counted and not searched, it may hold newlines or
        // lines that look like "run ".
        if (n > kMaxQueuedReplayBytes || n + 1 > text.size() || text[n] != '\n')
          return damaged("a replay cut short");
        run.replay = std::string(text.substr(0, n));
        text.remove_prefix(n + 1);
        break;
      } else {
        return damaged("a line that is not a queue's");
      }
    }
    if (run.name.empty()) return damaged("a run without a name");
    q.runs.push_back(std::move(run));
  }
  return q;
}

// Nothing is checked here: a run with a date, name or status the reader refuses would make the
// whole file read as damaged.
std::string serialiseDailyQueue(const std::vector<QueuedRun>& runs) {
  std::string out = std::string(kQueueMagic) + "\n";
  for (const QueuedRun& r : runs) {
    out += "run " + r.date + "\nname " + r.name + "\n";
    if (!r.status.empty()) out += "status " + r.status + "\n";
    out += "replay " + std::to_string(r.replay.size()) + "\n" + r.replay + "\n";
  }
  return out;
}

bool writeDailyQueue(const std::filesystem::path& file, DailyQueue& queue, std::string& error) {
  SafeWrite how;
  how.setAsideExisting = queue.damaged;
  std::filesystem::path aside;
  // On failure the damaged mark stays, so a later attempt with the same queue still sets the old
  // file aside.
  if (!writeFileSafely(file, serialiseDailyQueue(queue.runs), error, how, &aside)) return false;
  if (queue.damaged)
    std::cerr << "eightgrounds: the daily queue " << file.string() << " could not be read ("
              << queue.problem << ")" << (aside.empty() ? "" : "; it is kept as " + aside.string())
              << '\n';
  queue.damaged = false;
  queue.problem.clear();
  return true;
}

// The days are counted back from the newest run's day, not from the clock. If that is day 100, day
// 94 stays (6 is under kQueueDays) and day 93 goes.
void keepRecentRuns(std::vector<QueuedRun>& runs) {
  std::int64_t newest = 0;
  for (const QueuedRun& r : runs) newest = std::max(newest, dailyDayNumber(r.date).value_or(0));
  std::map<std::string, int> left;  // runs still kept of each day, counted from the latest
  std::vector<QueuedRun> kept;
  // Walked from the back because later runs stand at the end: the ten met first on a date are its
  // latest, and an eleventh is dropped. The reverse below restores the order.
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    const auto day = dailyDayNumber(it->date);
    if (!day || newest - *day >= kQueueDays) continue;
    if (++left[it->date] > kQueueRunsADay) continue;
    kept.push_back(std::move(*it));
  }
  std::reverse(kept.begin(), kept.end());
  runs = std::move(kept);
}

}  // namespace eg
