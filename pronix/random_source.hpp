// The process-wide pseudo-random source: seeded once, uniform bounded draws.
#pragma once

#include <cstdint>

namespace pronix {

// Seeds the source; the same seed repeats the same sequence of draws.
// Safe to call from any thread: seeding and draws share one lock.
void Seed(std::int64_t seed);

// Returns an integer uniformly distributed over 0 to n - 1; n must be >= 1.
std::uint64_t Draw(std::uint64_t n);

namespace internal {

// Replaces the function that the word generator draws through and returns
// the previous one, so tests can count and steer draws.
using DrawFunction = std::uint64_t (*)(std::uint64_t n);
DrawFunction SetDrawForTesting(DrawFunction draw);

// The function the word generator draws through: Draw unless replaced.
DrawFunction CurrentDraw();

}  // namespace internal
}  // namespace pronix
