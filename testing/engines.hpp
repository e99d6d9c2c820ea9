// Engines for tests of what draws from an engine of the caller's: one that
// must not be drawn from, and one that fails at a given draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace harness {

// An engine that must not be drawn from: a draw is a test failure. It
// gives its largest value, which no draw over 0 to n - 1 refuses, so that
// code that draws in error goes on and ends.
struct Untouchable {
  using result_type = std::uint64_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() {
    return std::numeric_limits<result_type>::max();
  }
  result_type operator()() {
    ADD_FAILURE() << "drawn from";
    return max();
  }
};

// What FailsAtDraw throws.
struct EngineFailure : std::runtime_error {
  EngineFailure() : std::runtime_error("the engine failed") {}
};

// An engine whose output number `failing` (from 1) throws EngineFailure;
// the outputs before it are Untouchable's, one for each draw of a word.
struct FailsAtDraw {
  using result_type = std::uint64_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() {
    return std::numeric_limits<result_type>::max();
  }
  result_type operator()() {
    if (++draws == failing) throw EngineFailure();
    return max();
  }
  std::uint64_t failing;
  std::uint64_t draws = 0;
};

}  // namespace harness
