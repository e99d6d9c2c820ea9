// Memory that a forked child finds wiped, for the units that tell a child
// from the process it was forked from: the process-wide source and
// SystemRandom.
#pragma once

#include <cstddef>

namespace pronix::internal {

// Maps size bytes (a whole number of pages) of private memory, all zeros,
// that the kernel wipes to zeros in every child however it was forked
// (MADV_WIPEONFORK, Linux 4.14 on), also by _Fork or a raw clone. Returns
// nullptr where that cannot be trusted: a kernel that refuses the advice,
// an emulator that takes every advice and acts on none (qemu-user; only a
// kernel that refuses an advice it does not know is trusted), or no
// memory. The caller unmaps it with munmap.
void* MapWipedOnFork(std::size_t size);

}  // namespace pronix::internal
