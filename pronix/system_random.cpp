#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "base/random_bytes.hpp"
#include "pronix/pronix.hpp"
#include "pronix/wiped_page.hpp"

namespace pronix {
namespace {

// A thread's buffer, in a page of its own that a forked child gets wiped
// to zeros, its count of values left included: the child starts with an
// empty buffer and refills it from the kernel.
struct Page {
  std::uint64_t left;  // values[0] to values[left - 1] are still unused
  std::uint64_t values[511];
};
static_assert(sizeof(Page) == 4096);

// The calling thread's page, mapped on its first draw. Without one
// (unbuffered), every value is read from the kernel on its own: when the
// page could not be mapped or wiped on fork, and after the thread's
// buffer is gone at its exit, where other thread_local destructors may
// still draw.
constinit thread_local Page* page = nullptr;
constinit thread_local bool unbuffered = false;

// Unmaps the thread's page when the thread ends.
struct Unmapper {
  Unmapper() = default;
  Unmapper(const Unmapper&) = delete;
  Unmapper& operator=(const Unmapper&) = delete;
  ~Unmapper() {
    if (page != nullptr) munmap(page, sizeof(Page));
    page = nullptr;
    unbuffered = true;
  }
};
thread_local Unmapper unmapper;

Page* threadPage() {
  if (page != nullptr || unbuffered) return page;
  void* mapped = internal::MapWipedOnFork(sizeof(Page));
  if (mapped == nullptr) {
    unbuffered = true;
    return nullptr;
  }
  // The first use of the thread's unmapper registers its destructor.
  static_cast<void>(&unmapper);
  page = static_cast<Page*>(mapped);
  return page;
}

}  // namespace

SystemRandom::result_type SystemRandom::operator()() {
  Page* const p = threadPage();
  if (p == nullptr) {
    std::uint64_t value;
    base::RandomBytes(&value, sizeof value);
    return value;
  }
  if (p->left == 0) {
    base::RandomBytes(p->values, sizeof p->values);
    p->left = std::size(p->values);
  }
  --p->left;
  const std::uint64_t value = p->values[p->left];
  p->values[p->left] = 0;  // handed out once, then gone from memory
  return value;
}

}  // namespace pronix
