#pragma once
// The services a backend gives the game. The game never talks to the system
// any other way. A service a backend lacks does nothing and reports nothing.
#include <filesystem>
#include <string>
#include <string_view>

#include "runtime/save_store.h"

namespace eg {

class Platform {
 public:
  virtual ~Platform() = default;

  virtual void playSound(std::string_view name) = 0;
  virtual void openUrl(std::string_view url) = 0;
  // "desktop", "android" or "ios".
  virtual std::string_view systemName() const = 0;
  // Writable storage for the save file.
  virtual std::filesystem::path saveDir() const = 0;

  // Advertising service. None of these reports anything back to the game.
  virtual void adInit(std::string_view unitId) = 0;
  virtual void adBannerAdd(std::string_view unitId, int sizeCode, double x, double y) = 0;
  virtual void adBannerRemove() = 0;
  virtual void adInterstitialLoad() = 0;
  virtual void adInterstitialShow() = 0;

  // Where the save and settings files are read and written: straight to the
  // disk unless the backend sets a store of its own (which must outlive its
  // use here).
  SaveStore& saveStore() const { return store_ ? *store_ : SaveStore::direct(); }
  void setSaveStore(SaveStore* store) { store_ = store; }

  // What became of the game's saves of progress, for the player to be told:
  // why the last one failed (empty once one has succeeded since), and
  // whether any failed in this run.
  void noteSaveOutcome(bool ok, const std::string& error) const {
    saveFailure_ = ok ? std::string() : (error.empty() ? "not written" : error);
    if (!ok) anySaveFailed_ = true;
  }
  const std::string& saveFailure() const { return saveFailure_; }
  bool anySaveFailed() const { return anySaveFailed_; }

 private:
  SaveStore* store_ = nullptr;
  mutable std::string saveFailure_;  // told from const paths, as a log is
  mutable bool anySaveFailed_ = false;
};

}  // namespace eg
