// The fixture of the tests of ReplaceFile: a fresh folder, and the name
// of a file in it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testing/temp_dir.hpp"

namespace pronix::base {

class ReplaceFileTest : public ::testing::Test {
 protected:
  harness::TempDir tmp_;
  const std::string dir_ = tmp_.path();
  const std::string file_ = dir_ + "/unit";
};

}  // namespace pronix::base
