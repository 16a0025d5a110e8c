// The command line: any arguments give help, a one-line error with exit 2,
// or options to run with; never a crash or an escaped exception.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int eg_main(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One argument a line.
  std::vector<std::string> args{"eightgrounds"};
  std::string cur;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      args.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(data[i]);
    }
  }
  if (!cur.empty()) args.push_back(cur);
  if (args.size() > 64) return 0;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::FILE* keep = std::freopen("/dev/null", "w", stdout);
  (void)keep;
  const int status = eg_main(static_cast<int>(args.size()), argv.data());
  if (status != 0 && status != 2) {
    std::fprintf(stderr, "cli fuzz: exit status %d\n", status);
    std::abort();
  }
  return 0;
}
