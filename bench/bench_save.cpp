// Reading a large save file: every level start and purchase opens it.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/ini.h"

namespace {

void BM_ParseLargeSave(benchmark::State& state) {
  std::string text = "[save1]\n";
  for (int i = 0; text.size() < static_cast<std::size_t>(state.range(0)); ++i)
    text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  for (auto _ : state) {
    const eg::IniFile ini = eg::IniFile::parse(text);
    benchmark::DoNotOptimize(ini.number("save1", "gold"));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLargeSave)->Arg(1 << 14)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
