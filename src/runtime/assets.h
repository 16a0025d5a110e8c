#pragma once
// Asset metadata known to the runtime without loading any file: sprites (size,
// origin, hit box, sub-images), fonts, sounds and paths, each by name.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/geometry.h"

namespace eg {

// Lets a map keyed by std::string be searched with a string_view, without
// building a string (and allocating) for each look-up.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class V>
using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

struct SpriteInfo {
  std::string name;
  int width = 1, height = 1;  // picture size in layout units
  double originX = 0, originY = 0;
  Box hitBox;  // in picture coordinates
  int frames = 1;
};

struct FontInfo {
  std::string name;
  int size = 24;  // pixel height in layout units
  bool bold = false;
  bool serif = false;  // face family hint for the backend
};

struct PathInfo {
  std::string name;
  std::vector<std::pair<double, double>> points;  // relative; the first point is the start
};

// Name -> index tables. Indices stay stable for the life of the table.
template <class T>
class NamedTable {
 public:
  int add(T item) {
    if (auto it = index_.find(item.name); it != index_.end()) {
      items_[it->second] = std::move(item);
      return it->second;
    }
    const int id = static_cast<int>(items_.size());
    index_.emplace(item.name, id);
    items_.push_back(std::move(item));
    return id;
  }
  int find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? -1 : it->second;
  }
  const T& operator[](int id) const { return items_[static_cast<std::size_t>(id)]; }
  T& operator[](int id) { return items_[static_cast<std::size_t>(id)]; }
  int size() const { return static_cast<int>(items_.size()); }
  const std::vector<T>& all() const { return items_; }

 private:
  std::vector<T> items_;
  NameMap<int> index_;
};

// A synthesised sound: layers of simple voices mixed together. The desktop
// backend renders each recipe into a buffer once, at start-up.
struct SoundVoice {
  enum class Wave : std::uint8_t { Sine, Square, Saw, Triangle, Noise } wave = Wave::Sine;
  double delay = 0;                   // seconds before the voice starts
  double attack = 0.005;              // seconds to full level
  double decay = 0.2;                 // seconds from full level to silence (exponential-ish)
  double startHz = 440, endHz = 440;  // pitch sweep over the voice's length
  double level = 1;                   // relative loudness
  double lowpass = 0;                 // 0 = off, else cutoff in Hz (one-pole), handy for noise
};

struct SoundInfo {
  std::string name;
  std::vector<SoundVoice> voices;
};

}  // namespace eg
