// The replaced operator new and delete of a test program that counts its
// allocations. A unit of their own: were they in the unit of the tests,
// GCC would inline the delete's free into the tests' destructors while it
// still takes the new that they call for the library's, and warn, at -O2,
// of a free of memory from a mismatched allocation function
// (-Wmismatched-new-delete), where malloc and free do match.
#include "changelog/allocated_testing.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> allocated{0};
}  // namespace

void* operator new(std::size_t size) {
  allocated += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace imprex::internal {

std::size_t AllocatedBytes() { return allocated; }

}  // namespace imprex::internal
