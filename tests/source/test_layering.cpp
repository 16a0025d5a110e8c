// The folders of src/ and the directions of their includes: every folder
// includes only what docs/architecture.md says it does, the runtime and its
// backends nothing of the game or the app, and no cycle between folders but
// those the page names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace eg {
namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

// A path under src/ to its folder: the first directory, or two for the
// runtime's backends (runtime/sdl, runtime/web, ...).
std::string folderOf(const std::string& rel) {
  const auto a = rel.find('/');
  if (a == std::string::npos) return "";
  const std::string top = rel.substr(0, a);
  const auto b = rel.find('/', a + 1);
  return top == "runtime" && b != std::string::npos ? rel.substr(0, b) : top;
}

// Folder -> the other folders its files include.
Graph includesOf(const fs::path& src) {
  static const std::regex include(R"re(^\s*#\s*include\s+"([^"]+/[^"]+)")re");
  Graph g;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const std::string from = folderOf(e.path().lexically_relative(src).generic_string());
    std::ifstream in(e.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, include) && folderOf(m[1]) != from)
        g[from].insert(folderOf(m[1]));
  }
  return g;
}

// The sets of folders that include each other in a loop (Tarjan's
// strongly connected components of more than one folder).
std::set<std::set<std::string>> cyclesOf(const Graph& g) {
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::set<std::set<std::string>> cycles;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    if (const auto it = g.find(v); it != g.end())
      for (const std::string& w : it->second) {
        if (!index.count(w)) {
          visit(w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack.count(w)) {
          low[v] = std::min(low[v], index[w]);
        }
      }
    if (low[v] != index[v]) return;
    std::set<std::string> part;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      part.insert(w);
    } while (w != v);
    if (part.size() > 1) cycles.insert(part);
  };
  for (const auto& [v, _] : g)
    if (!index.count(v)) visit(v);
  return cycles;
}

std::set<std::string> words(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

struct Documented {
  Graph includes;
  std::set<std::set<std::string>> cycles;
};

Documented documented(const fs::path& page) {
  std::ifstream in(page);
  std::string line;
  Documented d;
  int part = 0;  // 1 in the includes, 2 in the cycles
  while (std::getline(in, line)) {
    if (line == "<!-- includes -->")
      part = 1;
    else if (line == "<!-- cycles -->")
      part = 2;
    else if (line == "<!-- end of includes -->")
      part = 0;
    else if (part == 1 && line.find(':') != std::string::npos)
      d.includes[line.substr(0, line.find(':'))] = words(line.substr(line.find(':') + 1));
    else if (part == 2 && !line.empty())
      d.cycles.insert(words(line));
  }
  return d;
}

std::string describe(const Graph& g) {
  std::string s;
  for (const auto& [from, to] : g) {
    s += from + ":";
    for (const auto& t : to) s += " " + t;
    s += "\n";
  }
  return s;
}

const fs::path kSource = fs::path(EG_SOURCE_DIR);

TEST(Layering, FoldersIncludeWhatTheArchitecturePageSays) {
  const Graph actual = includesOf(kSource / "src");
  const Documented doc = documented(kSource / "docs/architecture.md");
  ASSERT_FALSE(doc.includes.empty()) << "no include list in docs/architecture.md";
  EXPECT_EQ(actual, doc.includes) << "the folders include, in the page's form:\n"
                                  << describe(actual);
  EXPECT_EQ(cyclesOf(actual), doc.cycles);
}

TEST(Layering, TheRuntimeAndItsBackendsIncludeNothingOfTheGame) {
  for (const auto& [from, to] : includesOf(kSource / "src")) {
    const bool runtime = from.rfind("runtime", 0) == 0;
    for (const auto& t : to) {
      if (runtime) {
        EXPECT_EQ(t.rfind("runtime", 0), 0u) << from << " includes " << t;
      }
      // Only the app puts a backend under the game.
      if (t == "runtime/sdl" || t == "runtime/web") {
        EXPECT_EQ(from, "app") << from << " includes the backend " << t;
      }
    }
  }
}

TEST(Layering, TheCycleFinderSeesLoopsAndOnlyLoops) {
  const Graph loop = {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a", "d"}}, {"d", {}}, {"e", {"d"}}};
  EXPECT_EQ(cyclesOf(loop), (std::set<std::set<std::string>>{{"a", "b", "c"}}));
  const Graph tree = {{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}};
  EXPECT_TRUE(cyclesOf(tree).empty());
}

}  // namespace
}  // namespace eg
