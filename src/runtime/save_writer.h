#pragma once
// A save store whose writes happen on a thread of their own. The game's thread
// serialises a file and hands the bytes over; the writer puts them on disk
// with IniFile's safe steps (fresh temporary file, flushed, renamed over the
// old one, directory flushed). Writes of one file keep their order, and one
// handed over while an earlier one still waits replaces it (the newer bytes
// hold everything the game meant to keep). Until a write is on disk, loads
// of its file read the bytes handed over, so the game sees just what it would
// have seen had the write been done at once.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/save_store.h"

namespace eg {

class BackgroundSaveStore final : public SaveStore {
 public:
  BackgroundSaveStore();
  // Finishes every write handed over (and reports them) before it ends.
  ~BackgroundSaveStore() override;
  BackgroundSaveStore(const BackgroundSaveStore&) = delete;
  BackgroundSaveStore& operator=(const BackgroundSaveStore&) = delete;

  IniFile load(const std::filesystem::path& path) override;
  // Hands the bytes over and returns true; the outcome reaches `report` from
  // a later poll() or flush().
  bool save(const std::filesystem::path& path, const IniFile& ini, SaveReport report = {}) override;
  // Leaves the file alone while a write of it is waiting or under way.
  void removeStaleTemporaries(const std::filesystem::path& path) override;

  // Tells the reports of the writes finished since the last call. Called
  // from the game's thread, every frame.
  void poll();
  // Waits until every write handed over is on disk (or has failed), then
  // tells their reports.
  void flush();
  // Waits as flush() does but tells nothing: for any thread, such as the one
  // a phone's system uses to say that the program is about to be stopped.
  void waitUntilWritten();
  // True while some write has not finished.
  bool busy();
  // While held, the writer starts no write (they wait, and coalesce): for
  // tests and benchmarks that need writes still waiting. flush() and the
  // destructor let go first.
  void hold(bool held);

 private:
  struct Job {
    std::filesystem::path path;
    std::string bytes;
    bool setAside = false;  // the file there could not be read: keep it
    std::string unreadableBecause;
    SaveReport report;
  };
  const Job* pendingFor(const std::filesystem::path& path) const;  // with mutex_ held
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;  // a job, or the end
  std::condition_variable idle_;  // nothing waiting or being written
  std::deque<Job> queue_;         // oldest first; one job a file at most
  std::optional<Job> writing_;    // taken by the writer, not yet finished
  std::vector<std::pair<SaveReport, SaveOutcome>> finished_;
  bool stopping_ = false;
  bool held_ = false;
  std::thread thread_;  // last, so that it starts with everything above made
};

}  // namespace eg
