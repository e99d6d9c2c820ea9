#include <gtest/gtest.h>

#include <string>

#include "pronix/base.hpp"
#include "testing/print_error.hpp"

namespace pronix::base {
namespace {

// Two errors are equal when both succeed or both fail with one message: a
// test that compares an error with the one it wants sees a wrong message,
// and a failure whose message is empty is still a failure.
TEST(Error, ComparesByOutcomeAndMessage) {
  const Error values[] = {
      Error(),
      Error("read f: is a directory"),
      Error("read f: no such file or directory"),
      Error("read g: is a directory"),
      Error(""),
  };
  for (std::size_t i = 0; i < std::size(values); ++i) {
    for (std::size_t j = 0; j < std::size(values); ++j) {
      EXPECT_EQ(values[i] == values[j], i == j)
          << i << " \"" << values[i].message() << "\" and " << j << " \""
          << values[j].message() << "\"";
    }
  }
  EXPECT_TRUE(Error().ok());
  EXPECT_EQ(Error().message(), "");
  EXPECT_FALSE(Error("a").ok());
  EXPECT_EQ(Error("a").message(), "a");
  EXPECT_FALSE(Error("").ok());
}

}  // namespace
}  // namespace pronix::base
