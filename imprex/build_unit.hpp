// The build unit: the template that imprex-gen fills with a build record,
// the checks of the values it puts in, and the package's start-up that
// prepares the template.
#pragma once

#include <string>
#include <string_view>

#include "base/internal_api.hpp"
#include "pronix/imprex.hpp"

namespace imprex {

class Template;

namespace internal {

// The source of a build unit: 13 lines, the last one empty. Line 1 stands
// for the package declaration that C++ lacks. It is an empty namespace
// named after the package, not the package's own name: a namespace "main"
// would be a second entity named main beside the program's function main,
// which makes the program ill-formed, and an identifier with a suffix
// compiles for any package that is an identifier. A namespace, unlike a
// variable, may be declared in many units of one program without clashing.
inline constexpr std::string_view kUnitText =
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

// The text of the build unit that installs record, the template filled
// with its three fields. Refuses, leaving *unit untouched, a package that
// the unit's first line cannot make into a namespace name (one that is no
// identifier of ASCII letters, digits and single underscores starting with
// a letter and ending without an underscore), then a revision, then a
// version that cannot stand unescaped between the double quotes where the
// unit puts it, or that a compiler warns of there: a double quote, a
// backslash, a line break (U+2028 and U+2029 too), another control
// character (C0, DEL or C1), a trigraph sequence, a bidirectional control
// character or mark, or a byte that is not UTF-8. The message names the
// field and quotes its value.
PRONIX_INTERNAL Error BuildUnit(const Imprex& record, std::string* unit);

// The template of build units, named "main", as the package's start-up
// prepared it; null before that.
const Template* UnitSource();

// Prepares the template of build units. Returns the template engine's
// error if the fixed text does not parse.
Error PrepareUnitSource();

// The package's start-up, run before main: prepares the template, or ends
// the process with its error and status 1.
void StartUp();

}  // namespace internal
}  // namespace imprex
