#include <gtest/gtest.h>

#include <pronix/imprex.hpp>

#include "imprex/internal.hpp"
#include "imprex/template.hpp"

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
            "namespace main_package {}\n"
            "\n"
            "#include <pronix/imprex.hpp>\n"
            "\n"
            "[[gnu::constructor]] static void install() {\n"
            "    static imprex::Imprex s{\n"
            "\t    .Package = \"main\",\n"
            "\t    .Revision = \"1a2b3c4\",\n"
            "\t    .ChangelogVersion = \"0.1.0\",\n"
            "    };\n"
            "    imprex::Use(s);\n"
            "}\n"
            "\n");
}

}  // namespace
}  // namespace imprex
