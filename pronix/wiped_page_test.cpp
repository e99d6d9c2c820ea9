#include "pronix/wiped_page.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>

#include "testing/process.hpp"

namespace pronix {
namespace {

// Whether the system that runs this test wipes a page in a forked child:
// its madvise refuses an advice it does not know and takes
// MADV_WIPEONFORK. Not so under qemu-user. Asked of the kernel directly,
// past any stand-in for madvise.
bool SystemWipesOnFork() {
  void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return false;
  const bool wipes = syscall(SYS_madvise, page, 4096, -1) != 0 &&
                     syscall(SYS_madvise, page, 4096, MADV_WIPEONFORK) == 0;
  munmap(page, 4096);
  return wipes;
}

TEST(WipedPage, IsGivenOnlyWhereTheSystemWipes) {
  void* page = internal::MapWipedOnFork(4096);
  EXPECT_EQ(page != nullptr, SystemWipesOnFork());
  if (page != nullptr) munmap(page, 4096);
}

// Every kind of child, those that run no pthread_atfork handler too,
// finds all of the pages wiped; the parent keeps what it wrote.
TEST(WipedPage, EveryKindOfChildFindsItWiped) {
  constexpr std::size_t kSize = 2 * 4096;
  static unsigned char* page;
  page = static_cast<unsigned char*>(internal::MapWipedOnFork(kSize));
  if (page == nullptr) return;  // IsGivenOnlyWhereTheSystemWipes says why
  page[0] = 1;
  page[kSize - 1] = 2;
  for (const harness::Fork how :
       {harness::Fork::kFork, harness::Fork::kUnderscoreFork,
        harness::Fork::kRawClone}) {
    harness::Process child(
        [] { return page[0] == 0 && page[kSize - 1] == 0 ? 0 : 1; },
        std::chrono::seconds(20), how);
    EXPECT_EQ(child.Wait().status, 0) << harness::Name(how);
  }
  EXPECT_EQ(page[0], 1);
  EXPECT_EQ(page[kSize - 1], 2);
  munmap(page, kSize);
}

}  // namespace
}  // namespace pronix
