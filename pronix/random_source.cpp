#include "pronix/random_source.hpp"

#include <pthread.h>

#include <chrono>
#include <mutex>
#include <random>

#include "pronix/pronix.hpp"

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

void SeedFromClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  Seed(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

void ReseedFromClockInForkedChildren() {
  // The lock is held across fork, so the child's copy of it is free of any
  // other thread's draw; only the forking thread lives on in the child,
  // which releases the copy and seeds.
  pthread_atfork([] { source().mu.lock(); }, [] { source().mu.unlock(); },
                 [] {
                   source().mu.unlock();
                   SeedFromClock();
                 });
}

std::uint64_t Draw(std::uint64_t n) {
  Source& s = source();
  std::lock_guard lock(s.mu);
  return internal::Uniform(n, s.engine);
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
