// The word generator: whole words, and the draws they are made of, so that
// the cost New adds on top of its own draws can be read off side by side;
// Word over each kind of engine, in words per second; batches of distinct
// words.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pronix/pronix.hpp"
#include "pronix/random_source.hpp"

namespace {

// Restores the built-in lengths, so one case cannot leak into the next.
class Lengths {
 public:
  Lengths(std::int64_t prefix, std::int64_t digits) {
    pronix::PrefixLength = prefix;
    pronix::DigitLength = digits;
  }
  ~Lengths() {
    pronix::PrefixLength = pronix::Shape{}.letters;
    pronix::DigitLength = pronix::Shape{}.digits;
  }
};

// Time per iteration is the time per word; the counter shows it again as
// "per word" next to the other figures of a run.
void PerWord(benchmark::State& state) {
  state.counters["per_word"] = benchmark::Counter(
      static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_New(benchmark::State& state) {
  const Lengths lengths(state.range(0), state.range(1));
  for (auto _ : state) {
    auto word = pronix::New();
    benchmark::DoNotOptimize(word);
  }
  PerWord(state);
  if (state.range(1) > 0) {
    state.SetItemsProcessed(state.iterations() * state.range(1));
  }
}
// Defaults, a long word, and a million digits (-d 1000000).
BENCHMARK(BM_New)
    ->ArgNames({"p", "d"})
    ->Args({3, 2})
    ->Args({6, 8})
    ->Args({3, 1'000'000})
    ->Unit(benchmark::kNanosecond);

// Default words where no wiped page tells a forked child (old kernels,
// qemu-user, madvise refused): each draw asks the process id and the PID
// namespace, against BM_New's defaults.
void BM_NewTellingChildrenByProcessId(benchmark::State& state) {
  const pronix::internal::ChildCheck was =
      pronix::internal::SetChildCheckForTesting(
          pronix::internal::ChildCheck::kProcessId);
  for (auto _ : state) {
    auto word = pronix::New();
    benchmark::DoNotOptimize(word);
  }
  pronix::internal::SetChildCheckForTesting(was);
  PerWord(state);
}
BENCHMARK(BM_NewTellingChildrenByProcessId);

// NewWord on the list New builds for a default consonant-first word.
void BM_NewWord(benchmark::State& state) {
  constexpr std::array<std::string_view, 5> alfabets = {
      "bcdfghjklmnpqrstvz", "aeioy", "bcdfghjklmnpqrstvxz", "0123456789",
      "0123456789"};
  for (auto _ : state) {
    auto word = pronix::NewWord(alfabets);
    benchmark::DoNotOptimize(word);
  }
  PerWord(state);
}
BENCHMARK(BM_NewWord);

// One draw through the locked source.
void BM_Draw(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(pronix::Draw(19));
  }
}
BENCHMARK(BM_Draw);

// The six draws of one default consonant-first word: the coin, three
// letters, two digits. New with the defaults is measured against this.
void BM_DrawsOfDefaultWord(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(pronix::Draw(2));
    benchmark::DoNotOptimize(pronix::Draw(18));
    benchmark::DoNotOptimize(pronix::Draw(5));
    benchmark::DoNotOptimize(pronix::Draw(19));
    benchmark::DoNotOptimize(pronix::Draw(10));
    benchmark::DoNotOptimize(pronix::Draw(10));
  }
  PerWord(state);
}
BENCHMARK(BM_DrawsOfDefaultWord);

// Default words by Word over a caller's own engine, with no lock: words
// per second as items per second. The kernel's source through
// SystemRandom's buffer, against std::random_device as the standard
// libraries take it by default (on a processor with RDRAND, libstdc++
// takes that instruction; libc++ reads /dev/urandom) and as one that
// reads /dev/urandom, a system call an output; and the seeded engines.
template <typename Engine>
void WordWith(benchmark::State& state, Engine& engine) {
  for (auto _ : state) {
    auto word = pronix::Word(pronix::Shape{}, engine);
    benchmark::DoNotOptimize(word);
  }
  PerWord(state);
  state.SetItemsProcessed(state.iterations());
}

void BM_Word(benchmark::State& state) {
  std::mt19937_64 engine(1);
  WordWith(state, engine);
}
BENCHMARK(BM_Word);

void BM_WordMt19937(benchmark::State& state) {
  std::mt19937 engine(1);
  WordWith(state, engine);
}
BENCHMARK(BM_WordMt19937);

void BM_WordSystemRandom(benchmark::State& state) {
  pronix::SystemRandom engine;
  WordWith(state, engine);
}
BENCHMARK(BM_WordSystemRandom);

void BM_WordRandomDevice(benchmark::State& state) {
  std::random_device engine;
  WordWith(state, engine);
}
BENCHMARK(BM_WordRandomDevice);

void BM_WordRandomDeviceUrandom(benchmark::State& state) {
  std::random_device engine("/dev/urandom");
  WordWith(state, engine);
}
BENCHMARK(BM_WordRandomDeviceUrandom);

// A batch of distinct words: all of the default pool and of the pool of
// six letters, and a thousand of a pool of 10^10 words.
void BM_UniqueWords(benchmark::State& state) {
  const pronix::Shape shape{static_cast<int>(state.range(0)),
                            static_cast<int>(state.range(1))};
  const auto n = static_cast<std::uint64_t>(state.range(2));
  std::mt19937_64 engine(1);
  for (auto _ : state) {
    std::vector<std::string> words;
    if (!pronix::UniqueWords(shape, n, engine, &words).ok()) {
      state.SkipWithError("refused");
    }
    benchmark::DoNotOptimize(words);
  }
  state.SetItemsProcessed(state.iterations() * state.range(2));
}
BENCHMARK(BM_UniqueWords)
    ->ArgNames({"p", "d", "n"})
    ->Args({3, 2, 218'500})
    ->Args({6, 0, 1'669'625})
    ->Args({6, 4, 1000})
    ->Unit(benchmark::kMillisecond);

// The six draws of a default consonant-first word from the same engine,
// by pronix's draw, as Word draws them. Word is measured against this.
void BM_EngineDrawsOfDefaultWord(benchmark::State& state) {
  std::mt19937_64 engine(1);
  auto draw = [&engine](std::uint64_t n) {
    return pronix::internal::Uniform(n, engine);
  };
  for (auto _ : state) {
    benchmark::DoNotOptimize(draw(2));
    benchmark::DoNotOptimize(draw(18));
    benchmark::DoNotOptimize(draw(5));
    benchmark::DoNotOptimize(draw(19));
    benchmark::DoNotOptimize(draw(10));
    benchmark::DoNotOptimize(draw(10));
  }
  PerWord(state);
}
BENCHMARK(BM_EngineDrawsOfDefaultWord);

}  // namespace
