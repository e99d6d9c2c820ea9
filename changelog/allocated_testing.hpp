// For tests that weigh what a call asks of memory: every allocation of the
// test program is counted, by a replacement of operator new that the
// program links from allocated_testing.cpp.
#pragma once

#include <cstddef>

namespace imprex::internal {

// The bytes that operator new has been asked for since the program began,
// in a size_t, whose atomic every architecture has without libatomic
// (armel has no 64-bit one): the difference of two readings is right
// however often it wrapped between them.
std::size_t AllocatedBytes();

}  // namespace imprex::internal
