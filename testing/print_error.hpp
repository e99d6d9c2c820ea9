// How a check that compares error values shows one: whether it failed, and
// its message, where GoogleTest would otherwise print the object's bytes.
// Found by argument-dependent lookup, so a test that includes this header
// needs nothing more.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "pronix/base.hpp"

namespace pronix::base {

inline void PrintTo(const Error& error, std::ostream* os) {
  *os << (error.ok() ? "Error(ok)" : "Error(failed)");
  if (!error.message().empty()) {
    *os << " " << ::testing::PrintToString(error.message());
  }
}

}  // namespace pronix::base
