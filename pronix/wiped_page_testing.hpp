// For tests only: whether the system wipes a page in a forked child, asked
// of the kernel, to check MapWipedOnFork and the buffer built on it
// against.
#pragma once

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pronix::internal {

// Whether the system that runs the test wipes a page in a forked child:
// its madvise refuses an advice it does not know and takes
// MADV_WIPEONFORK. Not so under qemu-user. Asked of the kernel directly,
// past any stand-in for madvise.
inline bool SystemWipesOnFork() {
  void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return false;
  const bool wipes = syscall(SYS_madvise, page, 4096, -1) != 0 &&
                     syscall(SYS_madvise, page, 4096, MADV_WIPEONFORK) == 0;
  munmap(page, 4096);
  return wipes;
}

}  // namespace pronix::internal
