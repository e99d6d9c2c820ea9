/*
 * Maps private zeroed pages that forked children see wiped, returning nullptr on any failure.
 */
#include "pronix/wiped_page.hpp"

#include <sys/mman.h>

namespace pronix::internal {

void* MapWipedOnFork(std::size_t size) {
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  // Advice -1 must fail: a madvise that accepts it checks nothing, so its acceptance of
  // MADV_WIPEONFORK proves nothing either.
  if (madvise(mapped, size, -1) == 0 ||
      madvise(mapped, size, MADV_WIPEONFORK) != 0) {
    munmap(mapped, size);
    return nullptr;
  }
  return mapped;
}

}  // namespace pronix::internal
