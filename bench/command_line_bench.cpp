// Reading long command lines of the shapes a worm can pad its shortcut with, at two sizes: the
// time per input byte stays flat as the line grows when the reading is linear in it. A
// shortcut's arguments hold at most 65,535 characters.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "scan/readers/command_line_launches.h"

namespace {

struct Shape {
  const char* name;
  const char* program;
  std::function<std::string(std::size_t)> arguments;  // about `size` bytes
};

std::string Repeated(std::string_view piece, std::size_t size) {
  std::string out;
  while (out.size() + piece.size() <= size) out += piece;
  return out;
}

// Quotes nested as a worm nests cmd in cmd, each level stripping one pair; `inner` innermost.
std::string QuotedNesting(std::size_t size, std::string_view inner) {
  const std::size_t levels = size / 9;
  std::string out;
  for (std::size_t i = 0; i < levels; ++i) out += "cmd /c \"";
  out += inner;
  out.append(levels, '"');
  return "/c " + out;
}

const Shape kShapes[] = {
    {"parentheses", "cmd",
     [](std::size_t n) { return "/c " + std::string(n, '(') + "start x.vbs"; }},
    {"chain", "cmd", [](std::size_t n) { return "/c " + Repeated("echo a&", n) + "start x.vbs"; }},
    {"nested_cmd", "cmd",
     [](std::size_t n) { return "/c " + Repeated("cmd /c ", n) + "start x.vbs"; }},
    {"nested_quoted_cmd", "cmd", [](std::size_t n) { return QuotedNesting(n, "start x.vbs"); }},
    // An "&" innermost makes each level's statements depend on the quotes it strips.
    {"nested_quoted_cmd_chain", "cmd",
     [](std::size_t n) { return QuotedNesting(n, "start x.vbs&exit"); }},
    {"carets", "cmd", [](std::size_t n) { return "/c start " + Repeated("^a", n) + ".vbs"; }},
    {"variables", "cmd",
     [](std::size_t n) { return "/c " + Repeated("set a=%a%b&", n) + "cmd /c start %a%"; }},
    {"delayed", "cmd",
     [](std::size_t n) { return "/v:on /c " + Repeated("set a=!a!!a!&", n) + "start !a!"; }},
    {"nested_for", "cmd",
     [](std::size_t n) {
       std::string out = "/c ";
       for (char v = 'a'; out.size() + 20 < n; v = v == 'z' ? 'a' : static_cast<char>(v + 1)) {
         out += std::string("for %") + v + " in (x y) do ";
       }
       return out + "start %a.vbs";
     }},
    {"if_chain", "cmd",
     [](std::size_t n) { return "/c " + Repeated("if exist a ", n) + "start x.vbs"; }},
    {"long_argument", "cmd",
     [](std::size_t n) { return "/c start x.vbs \"" + std::string(n, 'a') + "\""; }},
    {"pipes", "cmd", [](std::size_t n) { return "/c " + Repeated("type a|", n) + "cmd"; }},
    {"nested_conhost", "conhost", [](std::size_t n) { return Repeated("conhost ", n) + "x.exe"; }},
    {"powershell_statements", "powershell",
     [](std::size_t n) { return "-c \"" + Repeated("& a.ps1; ", n) + "\""; }},
    {"nested_powershell", "powershell",
     [](std::size_t n) { return Repeated("powershell -c ", n) + "x.ps1"; }},
    {"mshta_body", "mshta",
     [](std::size_t n) {
       return "vbscript:Execute(\"" + Repeated("x.Run \"\"a.vbs\"\":", n) + "\")";
     }},
};

void ReadLine(benchmark::State& state, const Shape& shape) {
  const std::string arguments = shape.arguments(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(dw::scan::LaunchesOf(shape.program, arguments));
  }
  state.counters["per_byte"] = benchmark::Counter(
      static_cast<double>(arguments.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const bool kRegistered = [] {
  for (const Shape& shape : kShapes) {
    benchmark::RegisterBenchmark(shape.name, ReadLine, shape)->Arg(8 * 1024)->Arg(64 * 1024);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
