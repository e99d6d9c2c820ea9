// The build-information package's start-up steps and test seams.
#pragma once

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

// Runs the package's start-up: makes the empty record current, then
// prepares the template. Defined beside Use, in the unit that every program
// of the package links.
void StartUp();

}  // namespace internal
}  // namespace imprex
