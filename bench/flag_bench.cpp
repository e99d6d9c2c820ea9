// The option parser on the command line a user typically gives, and the
// quoting that error messages use.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/quote.hpp"
#include "cmd/pronix/options_testing.hpp"
#include "pronix/flag.hpp"

namespace {

// What the command does before its first word: a fresh set, the five
// options registered in the command's order, one parse.
void BM_ParseCommandLine(benchmark::State& state) {
  constexpr std::array<std::string_view, 4> args = {"-p", "4", "-d", "3"};
  for (auto _ : state) {
    harness::CommandValues values;
    pronix::flag::FlagSet set("pronix", pronix::flag::ErrorHandling::kContinue);
    harness::AddCommandOptions(set, values);
    auto outcome = set.Parse(args);
    benchmark::DoNotOptimize(outcome);
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(BM_ParseCommandLine);

// A bad value as a user might type it, and one with escapes and
// non-ASCII characters that send every character through the tables.
void BM_Quote(benchmark::State& state) {
  static const std::array<std::string, 2> values = {
      "1_000", "caf\xc3\xa9\t\xe2\x80\x8b\x01\xff \xf0\x9f\x98\x80"};
  const std::string& value = values[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) {
    auto quoted = pronix::base::Quote(value);
    benchmark::DoNotOptimize(quoted);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(value.size()));
}
BENCHMARK(BM_Quote)->ArgName("value")->Arg(0)->Arg(1);

}  // namespace
