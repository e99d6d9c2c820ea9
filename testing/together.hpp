// Work on several threads at once, for tests of what threads share.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace harness {

// Runs body(i) for i from 0 to count - 1, each on a thread of its own;
// the threads wait for each other to start, so that their work
// interleaves. Returns what each returned, in the order of i.
template <typename F>
auto Together(std::size_t count, F body) {
  std::vector<decltype(body(std::size_t{0}))> results(count);
  std::atomic<std::size_t> ready{0};
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < count; ++i) {
    threads.emplace_back([&, i] {
      ++ready;
      while (ready < count) std::this_thread::yield();
      results[i] = body(i);
    });
  }
  for (std::thread& t : threads) t.join();
  return results;
}

}  // namespace harness
