#include <pronix/imprex.hpp>
#include <string_view>

#include "imprex/internal.hpp"
#include "imprex/template.hpp"

namespace imprex {
namespace {

// The source of a build unit: 13 lines, the last one empty. Line 1 stands
// for the package declaration that C++ lacks. It is an empty namespace
// named after the package, not the package's own name: a namespace "main"
// would be a second entity named main beside the program's function main,
// which makes the program ill-formed, and an identifier with a suffix
// compiles for any package that is an identifier. A namespace, unlike a
// variable, may be declared in many units of one program without clashing.
constexpr std::string_view kUnitText =
    "namespace {{.Package}}_package {}\n"
    "\n"
    "#include <pronix/imprex.hpp>\n"
    "\n"
    "[[gnu::constructor]] static void install() {\n"
    "    static imprex::Imprex s{\n"
    "\t    .Package = \"{{.Package}}\",\n"
    "\t    .Revision = \"{{.Revision}}\",\n"
    "\t    .ChangelogVersion = \"{{.ChangelogVersion}}\",\n"
    "    };\n"
    "    imprex::Use(s);\n"
    "}\n"
    "\n";

constinit const Template* unitSource = nullptr;

// The template is prepared by the package's start-up, which lives in
// flags.cpp. Naming it here makes every program that links this unit, and
// so may ask for UnitSource, link the start-up too.
using Step = void (*)();
[[gnu::used]] constinit const Step startUp = &internal::StartUp;

}  // namespace

namespace internal {

Error PrepareUnitSource() {
  static Template prepared("main");
  if (Error err = prepared.Parse(kUnitText); !err.ok()) return err;
  unitSource = &prepared;
  return {};
}

const Template* UnitSource() { return unitSource; }

}  // namespace internal
}  // namespace imprex
