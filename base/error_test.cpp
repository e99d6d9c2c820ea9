#include <gtest/gtest.h>

#include <string>

#include "pronix/base.hpp"
#include "testing/print_error.hpp"

namespace pronix::base {
namespace {

using Code = Error::Code;

// Two errors are equal when their code and their message are: a test that
// compares an error with the one it wants sees a wrong message.
TEST(Error, ComparesByCodeAndMessage) {
  const Error values[] = {
      Error(),
      Error("read f: is a directory"),
      Error("read f: no such file or directory"),
      Error("read g: is a directory"),
      Error(Code::kFailed, ""),
  };
  for (std::size_t i = 0; i < std::size(values); ++i) {
    for (std::size_t j = 0; j < std::size(values); ++j) {
      EXPECT_EQ(values[i] == values[j], i == j)
          << i << " \"" << values[i].message() << "\" and " << j << " \""
          << values[j].message() << "\"";
    }
  }
  EXPECT_EQ(Error("a"), Error(Code::kFailed, "a"));
  EXPECT_EQ(Error(Code::kOk, ""), Error());
  EXPECT_TRUE(Error().ok());
  EXPECT_FALSE(Error("a").ok());
}

}  // namespace
}  // namespace pronix::base
