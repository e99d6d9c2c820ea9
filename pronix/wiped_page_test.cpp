#include "pronix/wiped_page.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>

#include "pronix/wiped_page_testing.hpp"
#include "testing/process.hpp"

namespace pronix {
namespace {

TEST(WipedPage, IsGivenOnlyWhereTheSystemWipes) {
  void* page = internal::MapWipedOnFork(4096);
  EXPECT_EQ(page != nullptr, internal::SystemWipesOnFork());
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
