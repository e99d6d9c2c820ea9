// The generated build unit, typed out once for the tests of the template
// that holds it and of imprex-gen, which writes it.
#pragma once

#include <string>
#include <string_view>

namespace harness {

// The unit for a record of these three fields, byte for byte.
inline std::string ExpectedBuildUnit(std::string_view package,
                                     std::string_view revision,
                                     std::string_view version) {
  const std::string p(package), r(revision), v(version);
  return "namespace " + p + "_package {}\n" +
         "\n"
         "#include <pronix/imprex.hpp>\n"
         "\n"
         "[[gnu::constructor]] static void install() {\n"
         "    static imprex::Imprex s{\n"
         "\t    .Package = \"" +
         p + "\",\n" + "\t    .Revision = \"" + r + "\",\n" +
         "\t    .ChangelogVersion = \"" + v + "\",\n" +
         "    };\n"
         "    imprex::Use(s);\n"
         "}\n"
         "\n";
}

}  // namespace harness
