// The pictures, fonts and sounds the game refers to by name: every sprite has
// an SVG file shaped like its metadata and written in the subset of SVG the
// desktop rasteriser reads, every hit box lies inside its picture, and the
// fonts and sounds are all there.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/game.h"

namespace eg {
namespace {

namespace fs = std::filesystem;

// Checks that the registry's sprites, kinds, rooms, sounds and fonts are backed by usable assets.
// Picture text passes through scanTags, which flattens it into Tag records in document order, and
// then through checkPicture, which reads the first record as the root and returns its complaints
// as strings, with an empty list meaning a pass. The first test proves that checker on
// hand-written pictures, so a clean result in the later tests means something. Those tests walk
// the registry and look the files up under the sprite directory.
struct Tag {
  std::string name;  // without a leading '/' for closing tags
  bool closing = false, selfClosing = false;
  std::map<std::string, std::string> attrs;
};

// A small XML tag scanner: enough to read the attributes of every element
// and check that elements nest properly. Comments and declarations are skipped.
bool scanTags(const std::string& text, std::vector<Tag>& tags, std::string& error) {
  // The offset jumps from one '<' to the next, so character data between tags is passed over
  // without being checked.
  std::size_t i = 0;
  while ((i = text.find('<', i)) != std::string::npos) {
    if (text.compare(i, 4, "<!--") == 0) {
      const std::size_t end = text.find("-->", i);
      // The comma operator stores the message and then yields false, so each failure stays one
      // statement. The caller should read the error only after a false result.
      if (end == std::string::npos) return error = "unclosed comment", false;
      i = end + 3;
      continue;
    }
    // The offset is left on the closing '>' rather than past it, which does no harm because the
    // next search looks for '<'.
    if (text.compare(i, 2, "<?") == 0 || text.compare(i, 2, "<!") == 0) {
      i = text.find('>', i);
      if (i == std::string::npos) return error = "unclosed declaration", false;
      continue;
    }
    Tag t;
    std::size_t p = i + 1;
    // Stepping over the slash gives a closing tag the same name as its opener, which the nesting
    // check further down compares directly.
    if (p < text.size() && text[p] == '/') t.closing = true, ++p;
    // The cast matters because isalnum is undefined for negative values, which bytes outside ASCII
    // give where char is signed.
    while (p < text.size() && (std::isalnum(static_cast<unsigned char>(text[p])) ||
                               text[p] == ':' || text[p] == '-' || text[p] == '_'))
      t.name += text[p++];
    if (t.name.empty()) return error = "bad tag at offset " + std::to_string(i), false;
    // Both normal exits leave p on the final '>'; the self-closing branch steps over its slash for
    // that reason. The scan can then resume at p + 1 in either case.
    for (;;) {
      while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
      if (p >= text.size()) return error = "unterminated <" + t.name + ">", false;
      if (text[p] == '>') break;
      if (text.compare(p, 2, "/>") == 0) {
        t.selfClosing = true;
        ++p;
        break;
      }
      std::string key;
      while (p < text.size() && text[p] != '=' &&
             !std::isspace(static_cast<unsigned char>(text[p])) && text[p] != '>')
        key += text[p++];
      // Stricter than XML: a blank on either side of '=' is refused as well as a bare value,
      // because the key ends at a blank and the quote must follow '=' directly.
      if (p >= text.size() || text[p] != '=' || p + 1 >= text.size() ||
          (text[p + 1] != '"' && text[p + 1] != '\''))
        return error = "attribute '" + key + "' of <" + t.name + "> has no quoted value", false;
      const char quote = text[p + 1];
      // Searching for the same quote that opened the value lets it contain the other quote, or a
      // '>', without ending early.
      const std::size_t end = text.find(quote, p + 2);
      if (end == std::string::npos) return error = "unterminated value of " + key, false;
      // With p on the '=' of width="20", the value starts at p + 2 and its length is end - p - 2,
      // here 2. A repeated attribute overwrites the earlier one.
      t.attrs[key] = text.substr(p + 2, end - p - 2);
      p = end + 1;
    }
    tags.push_back(std::move(t));
    i = p + 1;
  }
  // Elements must nest.
  std::vector<std::string> open;
  // The stack holds the names still open. For an svg holding an unclosed g, the closing svg tag
  // meets g on top and the scan fails there.
  for (const Tag& t : tags) {
    if (t.closing) {
      if (open.empty() || open.back() != t.name)
        return error = "</" + t.name + "> does not close " +
                       (open.empty() ? "anything" : "<" + open.back() + ">"),
               false;
      open.pop_back();
    } else if (!t.selfClosing) {
      open.push_back(t.name);
    }
  }
  if (!open.empty()) return error = "<" + open.back() + "> is never closed", false;
  // A true result therefore guarantees at least one tag with svg at the front, which checkPicture
  // relies on when it takes the first tag.
  if (tags.empty() || tags.front().name != "svg")
    return error = "the root element is not <svg>", false;
  return true;
}

// Reads numbers separated by blanks or commas, so "0 0 20 10" gives four. Bad text and empty text
// both give an empty list, so callers must check the size before indexing. "20px" fails as a
// whole: 20 is read, then strtod makes no progress at the 'p'.
std::vector<double> numbers(const std::string& s) {
  std::vector<double> out;
  const char* p = s.c_str();
  char* end = nullptr;
  for (;;) {
    while (*p == ' ' || *p == ',') ++p;
    if (!*p) break;
    const double v = std::strtod(p, &end);
    if (end == p) return {};  // not a number list
    out.push_back(v);
    p = end;
  }
  return out;
}

// What a picture file must satisfy; returns the problems found, empty if none.
std::vector<std::string> checkPicture(const std::string& text, int stripWidth, int height) {
  std::vector<std::string> problems;
  std::vector<Tag> tags;
  std::string error;
  // A scan error is returned alone, since the checks below need a well-formed list with a root.
  if (!scanTags(text, tags, error)) return {error};

  const Tag& root = tags.front();
  // A missing attribute reads as an empty string, which becomes an empty number list and is then
  // reported by the size tests below.
  const auto attr = [&](const char* k) {
    auto it = root.attrs.find(k);
    return it == root.attrs.end() ? std::string() : it->second;
  };
  const std::vector<double> w = numbers(attr("width")), h = numbers(attr("height")),
                            vb = numbers(attr("viewBox"));
  std::ostringstream want;
  want << stripWidth << "x" << height;
  if (w.size() != 1 || h.size() != 1 || w[0] != stripWidth || h[0] != height)
    problems.push_back("size is '" + attr("width") + "' x '" + attr("height") + "', want " +
                       want.str());
  if (vb.size() != 4 || vb[0] != 0 || vb[1] != 0 || vb[2] != stripWidth || vb[3] != height)
    problems.push_back("viewBox is '" + attr("viewBox") + "', want 0 0 " +
                       std::to_string(stripWidth) + " " + std::to_string(height));

  // The rasteriser ignores these, so a picture relying on them renders wrong.
  static const std::set<std::string> unsupported = {
      "text", "tspan", "filter", "mask", "clipPath", "pattern", "style", "use", "image", "symbol"};
  // Ids and references are gathered over the whole picture and compared after the loop, so a fill
  // may name a gradient defined later.
  std::set<std::string> ids, refs;
  for (const Tag& t : tags) {
    if (t.closing) continue;
    if (unsupported.count(t.name)) problems.push_back("uses <" + t.name + ">");
    if (t.attrs.count("style")) problems.push_back("<" + t.name + "> has a style attribute");
    if (auto it = t.attrs.find("id"); it != t.attrs.end()) ids.insert(it->second);
    for (const auto& [k, v] : t.attrs) {
      // The 5 is the length of the "url(#" prefix: for "url(#a)" found at 0, the bracket is at 6
      // and 6 - 0 - 5 = 1 character, "a", is kept. The search goes on because one value can hold
      // several references.
      for (std::size_t at = v.find("url(#"); at != std::string::npos;
           at = v.find("url(#", at + 1)) {
        const std::size_t end = v.find(')', at);
        if (end != std::string::npos) refs.insert(v.substr(at + 5, end - at - 5));
      }
    }
    // In the default bounding-box units a bare fraction is read as user
    // units by the rasteriser, collapsing the gradient into a single colour.
    if ((t.name == "linearGradient" || t.name == "radialGradient") &&
        (!t.attrs.count("gradientUnits") || t.attrs.at("gradientUnits") == "objectBoundingBox")) {
      // Absent attributes pass, and so does a bare zero, which means the same point in either
      // unit. "1" is reported and "100%" is accepted.
      for (const char* k : {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"}) {
        auto it = t.attrs.find(k);
        if (it != t.attrs.end() &&
            (it->second.empty() ||
             (it->second.back() != '%' && std::strtod(it->second.c_str(), nullptr) != 0)))
          problems.push_back(std::string("gradient ") + k + "=\"" + it->second +
                             "\" is not a percentage");
      }
    }
  }
  for (const std::string& r : refs)
    if (!ids.count(r)) problems.push_back("refers to undefined #" + r);
  return problems;
}

// A file that cannot be opened yields an empty string, which checkPicture then reports as lacking
// an svg root.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const fs::path kSprites = fs::path(EG_ASSET_DIR) / "sprites";

TEST(PictureCheck, FlagsTheFaultsARasteriserWouldHide) {
  const std::string good =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
      "<defs><linearGradient id=\"a\" x1=\"0%\" y2=\"100%\"><stop offset=\"0\" "
      "stop-color=\"#fff\"/>"
      "</linearGradient></defs><rect width=\"5\" height=\"5\" fill=\"url(#a)\"/></svg>";
  EXPECT_TRUE(checkPicture(good, 20, 10).empty());

  const struct {
    const char* what;
    std::string svg;
    int w, h;
  } bad[] = {
      {"strip narrower than its frames", good, 40, 10},
      {"wrong height", good, 20, 12},
      {"viewBox off", "<svg width=\"20\" height=\"10\" viewBox=\"0 0 10 10\"></svg>", 20, 10},
      {"text element", "<svg width=\"2\" height=\"2\" viewBox=\"0 0 2 2\"><text>A</text></svg>", 2,
       2},
      {"clip path", "<svg width=\"2\" height=\"2\" viewBox=\"0 0 2 2\"><clipPath id=\"c\"/></svg>",
       2, 2},
      {"css style",
       "<svg width=\"2\" height=\"2\" viewBox=\"0 0 2 2\"><rect style=\"fill:red\"/></svg>", 2, 2},
      {"dangling gradient",
       "<svg width=\"2\" height=\"2\" viewBox=\"0 0 2 2\"><rect fill=\"url(#x)\"/></svg>", 2, 2},
      {"bare gradient fraction",
       "<svg width=\"2\" height=\"2\" viewBox=\"0 0 2 2\"><linearGradient id=\"a\" "
       "y2=\"1\"/></svg>",
       2, 2},
      {"unclosed element", "<svg width=\"2\" height=\"2\" viewBox=\"0 0 2 2\"><g></svg>", 2, 2},
      {"unquoted attribute", "<svg width=2 height=\"2\" viewBox=\"0 0 2 2\"></svg>", 2, 2},
  };
  // This asserts that some problem is reported, not which one. The first two cases reuse the good
  // picture with a wrong expected size, so the size comparison is what must catch them.
  for (const auto& c : bad) EXPECT_FALSE(checkPicture(c.svg, c.w, c.h).empty()) << c.what;
}

TEST(Assets, EverySpriteHasAWellFormedStrip) {
  const Registry& reg = gameRegistry();
  // Without this stop an empty registry would pass, as the loop below would have nothing to check.
  ASSERT_GT(reg.sprites().size(), 0);
  for (const SpriteInfo& s : reg.sprites().all()) {
    const fs::path file = kSprites / (s.name + ".svg");
    if (!fs::exists(file)) {
      ADD_FAILURE() << s.name << ": no picture " << file;
      continue;
    }
    // Frames lie side by side in one picture, so four frames 64 wide need a strip 256 wide at the
    // height of a single frame.
    for (const std::string& p : checkPicture(readFile(file), s.width * s.frames, s.height))
      ADD_FAILURE() << s.name << ": " << p;
  }
}

TEST(Assets, HitBoxesLieInsideTheirPicturesAroundTheOrigin) {
  for (const SpriteInfo& s : gameRegistry().sprites().all()) {
    const Box& b = s.hitBox;
    // The right and bottom edges may equal the picture's size, but a box with no width or height
    // fails.
    EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= s.width && b.bottom <= s.height &&
                b.left < b.right && b.top < b.bottom)
        << s.name << " hit box (" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom
        << ") in a " << s.width << "x" << s.height << " picture";
    EXPECT_GE(s.frames, 1) << s.name;
    // A shot placed at an instance's own position has to hit it.
    EXPECT_TRUE(b.contains(s.originX, s.originY))
        << s.name << " origin (" << s.originX << "," << s.originY << ") is outside its hit box";
  }
}

TEST(Assets, KindsAndRoomsStartWithPicturesThatExist) {
  const Registry& reg = gameRegistry();
  std::set<std::string> used;
  // A kind without a sprite name, like a room without a background below, is allowed and skipped.
  // The set keeps a name shared by several users from being checked twice.
  for (KindId id = 0; id < reg.kindCount(); ++id)
    if (!reg.kindInfo(id).spriteName.empty()) used.insert(reg.kindInfo(id).spriteName);
  for (const RoomDef& r : reg.rooms())
    if (!r.background.empty()) used.insert(r.background);
  for (const std::string& name : used) {
    EXPECT_GE(reg.sprites().find(name), 0) << name;
    EXPECT_TRUE(fs::exists(kSprites / (name + ".svg"))) << name;
  }
}

TEST(Assets, EverySoundHasAnAudibleRecipe) {
  const Registry& reg = gameRegistry();
  for (const char* name :
       {"sound_chuong", "sound_click", "sound_die", "sound_gold", "sound_growl", "sound_gun",
        "sound_miss", "sound_outammo", "sound_reload", "sound_vaocup"})
    EXPECT_GE(reg.sounds().find(name), 0) << name;
  for (const SoundInfo& s : reg.sounds().all()) {
    bool audible = false;
    // One voice with a positive level and some duration is enough. A sound with no voices fails,
    // because the flag starts false.
    for (const SoundVoice& v : s.voices) audible |= v.level > 0 && v.decay + v.attack > 0;
    EXPECT_TRUE(audible) << s.name << " has no voice that makes a sound";
  }
}

TEST(Assets, BothFontsAreRegisteredAndFitTheHud) {
  const Registry& reg = gameRegistry();
  const int font0 = reg.fonts().find("font0"), gold = reg.fonts().find("font_gold");
  // Both lookups must succeed before going on, since the results are used as indexes below. For
  // the height limit, size 25 gives 29.25 and fits, while 26 gives 30.42 and does not.
  ASSERT_GE(font0, 0);
  ASSERT_GE(gold, 0);
  // The HUD stacks font_gold lines 30 units apart; a face's line is about
  // 1.17 times its size.
  EXPECT_LE(reg.fonts()[gold].size * 1.17, 30.0);
  EXPECT_GT(reg.fonts()[gold].size, 0);
  EXPECT_GT(reg.fonts()[font0].size, 0);
  // Two different looks.
  EXPECT_TRUE(reg.fonts()[font0].serif != reg.fonts()[gold].serif ||
              reg.fonts()[font0].size != reg.fonts()[gold].size);
}

}  // namespace
}  // namespace eg
