#include <gtest/gtest.h>

#include "cmd/pronix/options_testing.hpp"
#include "pronix/flag.hpp"

namespace {

using pronix::flag::ErrorHandling;
using pronix::flag::FlagSet;

// The command's five options, as the command and imprex register them,
// give the usage text that the command shows on -h and after an error.
TEST(CommandOptions, GiveTheCommandsUsageText) {
  harness::CommandValues values;
  FlagSet set("./pronix", ErrorHandling::kContinue);
  harness::AddCommandOptions(set, values);
  EXPECT_EQ(set.Usage(), harness::CommandUsage("./pronix"));
}

TEST(CommandOptions, GiveTheSameUsageInAnyOrderOfRegistration) {
  harness::CommandValues values;
  FlagSet set("./pronix", ErrorHandling::kContinue);
  harness::AddWordOptions(set, values);
  harness::AddVersionOptions(set, values);
  EXPECT_EQ(set.Usage(), harness::CommandUsage("./pronix"));
}

}  // namespace
