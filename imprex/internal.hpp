// The build-information package's start-up steps and test seams.
#pragma once

#include <string_view>

#include <pronix/imprex.hpp>

namespace imprex {

class Template;

namespace internal {

// Replaces the exit hook (std::exit by default) and returns the old one.
using ExitFunction = void (*)(int status);
ExitFunction SetExitForTesting(ExitFunction exit);

// Replaces the file descriptor that Print and PrintDetails write to (1 by
// default) and returns the old one.
int SetOutputForTesting(int fd);

// The current record.
const Imprex& Current();

// The package's second start-up step: prepares the template of build units
// ("main"). Returns the template engine's error if the fixed text does not
// parse.
[[nodiscard]] Error PrepareUnitSource();

// The template that PrepareUnitSource prepared; null before that.
const Template* UnitSource();

// Refuses a package name that the unit's first line cannot make into a
// namespace name: one that is no identifier of ASCII letters, digits and
// single underscores starting with a letter and ending without an
// underscore. The message quotes the name.
[[nodiscard]] Error CheckUnitPackage(std::string_view name);

// Refuses a value that cannot stand unescaped between the double quotes
// where the unit puts it: a double quote, a backslash, a line break,
// another control character, a trigraph sequence or a bidirectional
// control character. The message starts with what, then the quoted value.
[[nodiscard]] Error CheckUnitLiteral(std::string_view what,
                                     std::string_view value);

// Runs the package's start-up: makes the empty record current, then
// prepares the template. Defined beside Use, in the unit that every program
// of the package links.
void StartUp();

}  // namespace internal
}  // namespace imprex
