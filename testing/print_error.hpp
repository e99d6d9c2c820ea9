// How a check that compares error values shows one: its code and message,
// where GoogleTest would otherwise print the object's bytes. Found by
// argument-dependent lookup, so a test that includes this header needs
// nothing more.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "pronix/base.hpp"

namespace pronix::base {

inline void PrintTo(const Error& error, std::ostream* os) {
  switch (error.code()) {
    case Error::Code::kOk:
      *os << "Error(ok)";
      break;
    case Error::Code::kFailed:
      *os << "Error(failed)";
      break;
  }
  if (!error.message().empty()) {
    *os << " " << ::testing::PrintToString(error.message());
  }
}

}  // namespace pronix::base
