#include "runtime/save_writer.h"

#include <exception>

namespace eg {

BackgroundSaveStore::BackgroundSaveStore() : thread_([this] { run(); }) {}

BackgroundSaveStore::~BackgroundSaveStore() {
  flush();
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    held_ = false;
  }
  wake_.notify_one();
  thread_.join();
}

const BackgroundSaveStore::Job* BackgroundSaveStore::pendingFor(
    const std::filesystem::path& path) const {
  // The newest first: a waiting job was handed over after the one being written.
  for (const Job& j : queue_)
    if (j.path == path) return &j;
  if (writing_ && writing_->path == path) return &*writing_;
  return nullptr;
}

IniFile BackgroundSaveStore::load(const std::filesystem::path& path) {
  {
    const std::lock_guard lock(mutex_);
    if (const Job* j = pendingFor(path)) return IniFile::fromFileContent(j->bytes);
  }
  // Nothing of this file is waiting, and only this thread hands writes over:
  // the disk holds the latest.
  return IniFile::load(path);
}

bool BackgroundSaveStore::save(const std::filesystem::path& path, const IniFile& ini,
                               SaveReport report) {
  Job job{path, ini.serialise(), ini.wasUnreadable(), ini.problem(), std::move(report)};
  {
    const std::lock_guard lock(mutex_);
    for (Job& waiting : queue_) {
      if (waiting.path != path) continue;
      // The waiting bytes are never written. A file it was to set aside is
      // still there to keep (this write's load read the waiting bytes, not it).
      if (waiting.setAside && !job.setAside) {
        job.setAside = true;
        job.unreadableBecause = std::move(waiting.unreadableBecause);
      }
      waiting = std::move(job);
      return true;
    }
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void BackgroundSaveStore::removeStaleTemporaries(const std::filesystem::path& path) {
  {
    const std::lock_guard lock(mutex_);
    if (pendingFor(path)) return;  // its temporary file is not stale
  }
  IniFile::removeStaleTemporaries(path);
}

void BackgroundSaveStore::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || (!queue_.empty() && !held_); });
    if (queue_.empty()) return;  // stopping, and nothing left
    writing_ = std::move(queue_.front());
    queue_.pop_front();
    const Job& job = *writing_;
    lock.unlock();
    SaveOutcome out;
    out.path = job.path;
    try {
      out.ok = IniFile::writeFile(job.path, job.bytes, job.setAside, &out.error, &out.setAside);
    } catch (const std::exception& e) {
      out.ok = false;
      out.error = e.what();
    }
    if (!out.setAside.empty()) out.unreadableBecause = job.unreadableBecause;
    lock.lock();
    // A file that was to be set aside and still is not: the next write of it
    // keeps it too.
    if (job.setAside && out.setAside.empty())
      for (Job& next : queue_)
        if (next.path == job.path && !next.setAside) {
          next.setAside = true;
          next.unreadableBecause = job.unreadableBecause;
        }
    finished_.emplace_back(std::move(writing_->report), std::move(out));
    writing_.reset();
    if (queue_.empty()) idle_.notify_all();
  }
}

void BackgroundSaveStore::poll() {
  std::vector<std::pair<SaveReport, SaveOutcome>> done;
  {
    const std::lock_guard lock(mutex_);
    done.swap(finished_);
  }
  for (auto& [report, outcome] : done)
    if (report) report(outcome);
}

void BackgroundSaveStore::hold(bool held) {
  {
    const std::lock_guard lock(mutex_);
    held_ = held;
  }
  wake_.notify_one();
}

void BackgroundSaveStore::waitUntilWritten() {
  hold(false);
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return queue_.empty() && !writing_; });
}

void BackgroundSaveStore::flush() {
  waitUntilWritten();
  poll();
}

bool BackgroundSaveStore::busy() {
  const std::lock_guard lock(mutex_);
  return !queue_.empty() || writing_;
}

}  // namespace eg
