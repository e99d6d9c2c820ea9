// A program that refers to nothing of the package but Use, as one whose
// only tie to it is a build unit, still runs the package's start-up. The
// template's functions are named weakly here, which brings no unit of the
// library into the link: they are there only if the program took them in
// with the start-up.
#include <gtest/gtest.h>

#include "pronix/imprex.hpp"

namespace imprex {

class Template;

namespace internal {
[[gnu::weak]] const Template* UnitSource();
}  // namespace internal

namespace {

TEST(StartUp, RunsInEveryProgramOfThePackage) {
  static Imprex record{"main", "abcdef0", "1.0"};
  Use(record);
  const auto unit_source = &internal::UnitSource;
  ASSERT_NE(unit_source, nullptr) << "the package's start-up was not linked";
  EXPECT_NE(unit_source(), nullptr) << "the template was not prepared";
}

}  // namespace
}  // namespace imprex
