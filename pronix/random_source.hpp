// The process-wide pseudo-random source: seeded from the clock at start-up
// and again in a child however it was forked, uniform bounded draws under
// one lock.
#pragma once

#include <cstdint>

namespace pronix {

// Seeds the source; the same seed repeats the same sequence of draws.
// Safe to call from any thread: seeding and draws share one lock.
void Seed(std::int64_t seed);

// Seeds the source with the real-time clock's count of nanoseconds since
// the Unix epoch.
void SeedFromClock();

// Has every child that fork makes from now on seed the source from the
// clock before anything else runs in it, so that it does not repeat its
// parent's draws. fork waits for a draw under way in another thread, so a
// child never inherits the lock taken. Call once: each call adds handlers.
void ReseedFromClockInForkedChildren();

// Returns an integer uniformly distributed over 0 to n - 1; n must be >= 1.
// The draw is pronix's own (internal::Uniform) from a std::mt19937_64.
// In a child that no fork handler reached (made by _Fork or a raw clone),
// and before any seeding, it first seeds the source from the clock.
std::uint64_t Draw(std::uint64_t n);

namespace internal {

// Replaces the function that the word generator draws through and returns
// the previous one, so tests can count and steer draws.
using DrawFunction = std::uint64_t (*)(std::uint64_t n);
DrawFunction SetDrawForTesting(DrawFunction draw);

// The function the word generator draws through: Draw unless replaced.
DrawFunction CurrentDraw();

// How the source tells a child, made by any kind of fork, from the process
// that seeded it, to seed again before the child's first draw: by a page
// that the kernel wipes in a child, or by the process id and the PID
// namespace where the kernel cannot wipe, an emulator only says it does
// (qemu-user), or the page cannot be mapped; without /proc the namespace
// cannot be read, and the process id alone tells a child.
enum class ChildCheck { kWipedPage, kProcessId };
ChildCheck CurrentChildCheck();

// Turns to the given check (to kWipedPage only where the page exists) and
// returns the previous one, so tests can try both.
ChildCheck SetChildCheckForTesting(ChildCheck check);

}  // namespace internal
}  // namespace pronix
