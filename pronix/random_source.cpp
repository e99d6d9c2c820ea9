#include "pronix/random_source.hpp"

#include <mutex>
#include <random>

namespace pronix {
namespace {

// The engine and its lock. The engine is built on first use rather than as
// a global so that seeding from another unit's start-up code cannot run
// before it exists.
struct Source {
  std::mutex mu;
  std::mt19937_64 engine;
};

Source& source() {
  static Source s;
  return s;
}

constinit internal::DrawFunction draw_function = &Draw;

}  // namespace

void Seed(std::int64_t seed) {
  Source& s = source();
  std::lock_guard lock(s.mu);
  s.engine.seed(static_cast<std::uint64_t>(seed));
}

std::uint64_t Draw(std::uint64_t n) {
  Source& s = source();
  std::lock_guard lock(s.mu);
  // uniform_int_distribution rejects the biased tail of the engine's range,
  // so every value is equally likely.
  return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(s.engine);
}

namespace internal {

DrawFunction SetDrawForTesting(DrawFunction draw) {
  DrawFunction previous = draw_function;
  draw_function = draw;
  return previous;
}

DrawFunction CurrentDraw() { return draw_function; }

}  // namespace internal
}  // namespace pronix
