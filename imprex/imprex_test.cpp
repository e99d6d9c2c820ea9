/*
 * Checks that the build-unit template exists once the package's start-up has run, is named "main",
 * and expands a record into the text the harness expects for a build unit.
 */
#include "pronix/imprex.hpp"

#include <gtest/gtest.h>

#include "imprex/internal.hpp"
#include "imprex/template.hpp"
#include "testing/build_unit.hpp"

namespace imprex {
namespace {

TEST(UnitSource, IsPreparedAtStartUp) {
  const Template* unit = internal::UnitSource();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->Name(), "main");
}

TEST(UnitSource, FillsTheBuildUnit) {
  const Template* unit = internal::UnitSource();
  ASSERT_NE(unit, nullptr);
  const Imprex record{"main", "1a2b3c4", "0.1.0"};
  EXPECT_EQ(unit->Execute(record),
            harness::ExpectedBuildUnit("main", "1a2b3c4", "0.1.0"));
}

}  // namespace
}  // namespace imprex
