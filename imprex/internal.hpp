// The build-information package's start-up steps and test seams.
#pragma once

#include <string_view>

#include "base/internal_api.hpp"
#include "pronix/flag.hpp"
#include "pronix/imprex.hpp"

namespace imprex {

class Template;

namespace internal {

// Replaces the exit hook (std::exit by default) and returns the old one.
using ExitFunction = void (*)(int status);
ExitFunction SetExitForTesting(ExitFunction exit);

// Replaces the file descriptor that Print and PrintDetails write to (1 by
// default) and returns the old one.
int SetOutputForTesting(int fd);

// Registers -v and -vv on set, bound to show and verbose: what InitFlags
// does on the process-wide set with Show and Verbose.
void AddVersionFlags(pronix::flag::FlagSet& set, bool* show, bool* verbose);

// The current record.
const Imprex& Current();

// The package's second start-up step: prepares the template of build units
// ("main"). Returns the template engine's error if the fixed text does not
// parse.
[[nodiscard]] Error PrepareUnitSource();

// The template that PrepareUnitSource prepared; null before that.
PRONIX_INTERNAL const Template* UnitSource();

// Refuses a package name that the unit's first line cannot make into a
// namespace name: one that is no identifier of ASCII letters, digits and
// single underscores starting with a letter and ending without an
// underscore. The message quotes the name.
[[nodiscard]] PRONIX_INTERNAL Error CheckUnitPackage(std::string_view name);

// Refuses a value that cannot stand unescaped between the double quotes
// where the unit puts it, or that a compiler warns of there: a double
// quote, a backslash, a line break (U+2028 and U+2029 too), another
// control character (C0, DEL or C1), a trigraph sequence, a bidirectional
// control character or mark, or a byte that is not UTF-8. The message
// starts with what, then the quoted value.
[[nodiscard]] PRONIX_INTERNAL Error CheckUnitLiteral(std::string_view what,
                                                     std::string_view value);

// The package's start-up, run before main: prepares the template, or ends
// the process with its error and status 1. The empty record needs no step
// of its own: it is current from the first instruction of the process
// until a build unit calls Use. Defined beside Use, in the unit that every
// program of the package links.
void StartUp();

}  // namespace internal
}  // namespace imprex
