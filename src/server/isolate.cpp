// Verification in a child process: a CPU-time limit the kernel enforces, and
// a crash in the simulation costs the child alone.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "server/rules.h"

namespace eg::server {
namespace {

// The child shares no memory with the parent after the fork, so the result crosses the pipe as
// JSON. A failed verification leaves the "run" key out, and decode() takes its absence to mean no
// run. The keys written here must match the ones read there.
std::string encode(const Verification& v) {
  nlohmann::json j{{"reason", v.reason}};
  if (v.run)
    j["run"] = {{"date", v.run->date},        {"ground", v.run->ground}, {"score", v.run->score},
                {"levels", v.run->levelsWon}, {"kills", v.run->kills},   {"frames", v.run->frames},
                {"hash", v.run->hash}};
  return j.dump();
}

// Parsing is told not to throw, so text that was cut short comes back as discarded and turns into
// an ordinary failure. A "run" object with a key missing does throw, from at(), and
// verifyIsolated() catches that.
Verification decode(const std::string& text) {
  Verification v;
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return {std::nullopt, "the replay could not be played"};
  v.reason = j.value("reason", "");
  if (j.contains("run")) {
    const auto& r = j["run"];
    v.run = VerifiedRun{r.at("date").get<std::string>(),   r.at("ground").get<int>(),
                        r.at("score").get<std::int64_t>(), r.at("levels").get<int>(),
                        r.at("kills").get<int>(),          r.at("frames").get<std::int64_t>(),
                        r.at("hash").get<std::string>()};
  }
  return v;
}

// write() may take only part of the buffer, so the loop goes on from where it stopped. An error
// other than an interruption ends it silently, and the reader then sees short or empty text.
void writeAll(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

Verification verifyIsolated(const GameRules& rules, std::string_view replayText,
                            std::int64_t frameCap, double cpuSeconds) {
  int fds[2];
  // Used when no pipe or child can be had. The last field sets retry, so submit() answers 503 and
  // does not record the run as rejected.
  const Verification busy{std::nullopt, "the server could not verify the run now", true};
  if (::pipe2(fds, O_CLOEXEC) != 0) return busy;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return busy;
  }
  if (pid == 0) {
    ::close(fds[0]);
    // RLIMIT_CPU counts whole seconds, so a fraction is rounded up: 2.5 gives a soft limit of 3,
    // where SIGXCPU arrives, and a hard limit of 4, where the kernel sends SIGKILL.
    const auto limit = static_cast<rlim_t>(std::ceil(cpuSeconds));
    const rlimit cpu{limit, limit + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    std::string out;
    try {
      out = encode(rules.verify(replayText, frameCap));
    } catch (const std::exception& e) {
      out = encode({std::nullopt, std::string("the replay could not be played: ") + e.what()});
    }
    // _exit() skips the exit handlers and static destructors copied from the parent, which are not
    // the child's to run.
    writeAll(fds[1], out);
    ::_exit(0);
  }
  ::close(fds[1]);
  // The wall clock backs the CPU limit up (a child that is stuck, or starved
  // on a machine with too much to do).
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(cpuSeconds * 10000) + 5000);
  std::string text;
  bool timedOut = false;
  char buf[4096];
  // The pipe is drained before waitpid(): a child whose result overfills the pipe would block in
  // write() and never exit. End of file comes only when the last write end closes, which is why
  // the parent closed its own copy above.
  for (;;) {
    // Worked out afresh on each pass, so interruptions and partial reads do not extend the
    // deadline. For a limit of 2 CPU seconds the whole wait is 25000 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  // Reaps the child whichever way the loop ended, so no zombie process is left behind.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut ||
      (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)))
    return {std::nullopt, "took too long to verify"};
  // Crashes by other signals land here. Empty text is tested as well because the child exits with
  // 0 even when writeAll() gave up.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
    return {std::nullopt, "the replay could not be played"};
  try {
    return decode(text);
  } catch (const std::exception&) {
    return {std::nullopt, "the replay could not be played"};
  }
}

}  // namespace eg::server
