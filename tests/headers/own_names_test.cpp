// A caller's translation unit: every installed header, then names that a
// caller may well give things of its own at global scope. A header that
// claimed one of them there, as a namespace, type, function, variable or
// macro, would stop this test from compiling.
#include <gtest/gtest.h>

#include "installed_headers.hpp"

static bool flag = false;
static int base = 0;
struct Error {};
namespace harness {}
namespace internal {}
namespace detail {}
namespace command {}
struct FlagSet {};
struct Imprex {};
struct Changelog {};
struct Template {};
struct Shape {};
struct SystemRandom {};
static int CommandLine = 0;
static int Word = 0;
static int New = 0;
static int Use = 0;
static int Show = 0;
static int Verbose = 0;
static int Print = 0;
static int Draw = 0;
static int Seed = 0;
static int PoolSize = 0;
static int UniqueWords = 0;
static int Quote = 0;
static int WriteAll = 0;
static int ReadFile = 0;
static int API = 0;
static int EXPORT = 0;

TEST(InstalledHeaders, LeaveGlobalNamesToTheCaller) {
  EXPECT_FALSE(flag);
  EXPECT_EQ(base + CommandLine + Word + New + Use + Show + Verbose + Print +
                Draw + Seed + PoolSize + UniqueWords + Quote + WriteAll +
                ReadFile + API + EXPORT,
            0);
  // The library's own names are still there, under pronix and imprex.
  EXPECT_EQ(sizeof(::Error), 1u);
  EXPECT_TRUE(pronix::base::Error().ok());
  EXPECT_EQ(pronix::flag::CommandLine().name(), "");
}
