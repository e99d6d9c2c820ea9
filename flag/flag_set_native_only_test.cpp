// The death test of FlagSet's registration: its message comes with
// qemu-user's own report of the abort, so the cross test leaves it out.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

#include "pronix/flag.hpp"
#include "testing/expect.hpp"

namespace pronix::flag {
namespace {

using harness::Exactly;

// A second registration of a name, of either kind, or a name no command
// line could give, is a mistake in the program: every build stops on it,
// naming the option, instead of keeping one of the two bindings.
TEST(RegistrationDeathTest, AbortsOnADuplicateOrImpossibleName) {
  struct Case {
    std::string_view first, second, message;
  };
  for (const Case& c : {Case{"r", "r", "flag redefined: r\n"},
                        Case{"p", "p", "flag redefined: p\n"},
                        Case{"r", "", "bad flag name: \n"},
                        Case{"r", "-x", "bad flag name: -x\n"},
                        Case{"r", "a=b", "bad flag name: a=b\n"}}) {
    EXPECT_EXIT(
        {
          bool b = false;
          std::int64_t n = 0;
          FlagSet set("prog", ErrorHandling::kContinue);
          set.Bool(&b, std::string(c.first), "first");
          set.Int64(&n, std::string(c.second), "second");
        },
        ::testing::KilledBySignal(SIGABRT), Exactly(std::string(c.message)))
        << c.second;
  }
}

}  // namespace
}  // namespace pronix::flag
