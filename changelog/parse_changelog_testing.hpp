// The fixture of the tests of ParseChangelog: a fresh folder, searchable
// by everyone, that holds the changelogs they write.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "pronix/changelog.hpp"
#include "testing/temp_dir.hpp"

namespace imprex {

inline const Error kNoVersion(
    "No version found, missing \"## [VERSION]\" line");

class ParseChangelogTest : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0); }
  std::string Write(const std::string& name, const std::string& content) {
    return dir_.Write(name, content);
  }

  std::string Fifo(const std::string& name) { return dir_.Fifo(name); }

  harness::TempDir dir_;
  int files = 0;
};

}  // namespace imprex
