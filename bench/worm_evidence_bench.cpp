// Times the rules against shortcut worms on a root the way the VBS worms leave it: every file
// and folder hidden, a shortcut beside each naming the script and the owner's entry, and the
// script itself. The survey is in memory, so this is the rules' own cost per root entry.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "scan/rules/worm_evidence.h"

namespace {

using namespace dw::scan;

RootSurvey InfectedRoot(int owners) {
  RootSurvey survey;
  survey.entries.push_back({"helper.vbe", false, 0x26, std::nullopt});
  for (int i = 0; i < owners; ++i) {
    const std::string name = "Holiday " + std::to_string(i) + (i % 10 == 0 ? "" : ".jpg");
    survey.entries.push_back({name, i % 10 == 0, i % 10 == 0 ? 0x16u : 0x26u, std::nullopt});
    Shortcut shortcut;
    shortcut.readable = true;
    shortcut.linkInfoPath = R"(C:\Windows\System32\cmd.exe)";
    shortcut.arguments = "/c start helper.vbe&start Holiday\" \"" + name.substr(8) + "&exit";
    survey.entries.push_back({name + ".lnk", false, 0x20, shortcut});
  }
  survey.resolve = [](const std::vector<std::string>&) {
    return std::optional<std::vector<std::string>>();
  };
  survey.storedName = [](const std::string&) { return std::optional<std::string>(); };
  survey.readHead = [](const std::vector<std::string>&, std::size_t) {
    return std::string("' script\r\nSet s = CreateObject(\"WScript.Shell\")");
  };
  survey.folderFiles = [](const std::string&, std::size_t) {
    return std::optional<std::vector<InsideFile>>();
  };
  return survey;
}

void BM_WormEvidence(benchmark::State& state) {
  const RootSurvey survey = InfectedRoot(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FindWormEvidence(survey));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(survey.entries.size()));
}
BENCHMARK(BM_WormEvidence)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A chain of shortcuts, listed last first: the first starts the hidden script and a visible
// one, each next starts the script of the one before and one of its own, so the worm's mark
// passes along the whole chain, one shortcut at a time; against as many that each start the
// hidden script themselves. Linear when the chain costs what the flat root costs.
RootSurvey ShortcutRoot(int count, bool chained) {
  RootSurvey survey;
  survey.entries.push_back({"helper.vbe", false, 0x26, std::nullopt});
  for (int i = count - 1; i >= 0; --i) {
    Shortcut shortcut;
    shortcut.readable = true;
    shortcut.linkInfoPath = R"(C:\Windows\System32\cmd.exe)";
    const std::string before =
        chained && i > 0 ? "x" + std::to_string(i - 1) + ".vbs" : std::string("helper.vbe");
    shortcut.arguments = "/c start " + before + "&start x" + std::to_string(i) + ".vbs&exit";
    survey.entries.push_back({"x" + std::to_string(i) + ".vbs", false, 0x20, std::nullopt});
    survey.entries.push_back({"s" + std::to_string(i) + ".lnk", false, 0x20, shortcut});
  }
  survey.readHead = [](const std::vector<std::string>&, std::size_t) {
    return std::string("' script\r\nSet s = CreateObject(\"WScript.Shell\")");
  };
  return survey;
}

void BM_ShortcutChain(benchmark::State& state) {
  const RootSurvey survey = ShortcutRoot(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(FindWormEvidence(survey));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShortcutChain)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({8000, 0})
    ->Args({8000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
