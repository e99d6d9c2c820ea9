// The order of the libraries' start-up steps, which run before main. Each
// is a gnu::constructor with one of these priorities: lower ones run
// first, and all of them before every initialiser without a priority,
// such as that of a program's build unit, which installs its record.
#pragma once

namespace pronix::base {

// The build-information package prepares its template
// (imprex/build_unit.cpp); 101 is the first priority a program may give.
inline constexpr int kImprexStartUp = 101;

// The word generator seeds its random source (pronix/pronix.cpp), after
// the build-information package's step.
inline constexpr int kWordGeneratorStartUp = kImprexStartUp + 1;

}  // namespace pronix::base
