// Words without a list's strings, against the same words without a list;
// what the figures of a large shape and the list itself cost to make.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pronix/pronix.hpp"

namespace {

// n strings of four to six characters, up to three letters and then
// digits, as a word has them, so that most can be in some word: a list
// that leaves most words of Shape{}, and whose strings of digits alone
// (a quarter) keep thousands of states alive across long digit runs.
std::vector<std::string> Strings(int n) {
  std::mt19937_64 engine(42);
  constexpr std::string_view kConsonants = "bcdfghjklmnpqrstvxz";
  constexpr std::string_view kVowels = "aeioy";
  std::vector<std::string> strings;
  for (int i = 0; i < n; ++i) {
    std::string s;
    const int letters = static_cast<int>(engine() % 4);
    bool vowel = engine() % 2 == 1;
    for (int k = 0; k < letters; ++k, vowel = !vowel) {
      const std::string_view from = vowel ? kVowels : kConsonants;
      s += from[engine() % from.size()];
    }
    while (s.size() < 4 + engine() % 3) {
      s += static_cast<char>('0' + engine() % 10);
    }
    strings.push_back(s);
  }
  return strings;
}

pronix::Exclusions List(int n) {
  pronix::Exclusions list;
  const auto strings = Strings(n);
  if (!pronix::MakeExclusions(strings, &list).ok()) std::abort();
  return list;
}

void PerWord(benchmark::State& state) {
  state.counters["per_word"] = benchmark::Counter(
      static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Default words from std::mt19937_64 without a list (n = 0) and with a
// list of n strings.
void BM_WordExcluding(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const pronix::Exclusions list = n > 0 ? List(n) : pronix::Exclusions{};
  std::mt19937_64 engine(1);
  std::string word;
  for (auto _ : state) {
    if (n == 0) {
      word = pronix::Word(pronix::Shape{}, engine);
    } else if (!pronix::Word(pronix::Shape{}, list, engine, &word).ok()) {
      state.SkipWithError("refused");
    }
    benchmark::DoNotOptimize(word);
  }
  PerWord(state);
  state.counters["left"] =
      static_cast<double>(pronix::PoolSize(pronix::Shape{}, list)) /
      static_cast<double>(pronix::PoolSize(pronix::Shape{}));
}
BENCHMARK(BM_WordExcluding)->ArgName("strings")->Arg(0)->Arg(1000)->Arg(10000);

// Making a list of n strings.
void BM_MakeExclusions(benchmark::State& state) {
  const auto strings = Strings(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pronix::Exclusions list;
    if (!pronix::MakeExclusions(strings, &list).ok()) std::abort();
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_MakeExclusions)
    ->ArgName("strings")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// All four figures of a shape on a list of 10,000 strings made anew each
// time, so that nothing is kept from one round to the next.
void BM_FiguresExcluding(benchmark::State& state) {
  const pronix::Shape shape{static_cast<int>(state.range(0)),
                            static_cast<int>(state.range(1))};
  const auto strings = Strings(10000);
  for (auto _ : state) {
    state.PauseTiming();
    pronix::Exclusions list;
    if (!pronix::MakeExclusions(strings, &list).ok()) std::abort();
    state.ResumeTiming();
    double bits = 0;
    std::uint64_t count = 0;
    benchmark::DoNotOptimize(pronix::PoolSize(shape, list));
    benchmark::DoNotOptimize(pronix::EntropyBits(shape, list, &bits).ok());
    benchmark::DoNotOptimize(pronix::MinEntropyBits(shape, list, &bits).ok());
    benchmark::DoNotOptimize(pronix::PhraseWords(64, shape, list, &count).ok());
  }
}
BENCHMARK(BM_FiguresExcluding)
    ->ArgNames({"p", "d"})
    ->Args({3, 2})
    ->Args({6, 4})
    ->Args({6, 1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
