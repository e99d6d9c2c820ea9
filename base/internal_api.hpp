// Internal functions that another of pronix's libraries or programs calls.
#pragma once

#include "pronix/export.hpp"

// Marks an internal function that pronix's own libraries, the command or
// imprex-gen call from outside the library that defines it: a shared build
// exports it as it does the interface, or their links would fail. It is
// not part of the interface, and no header that is installed declares it.
#define PRONIX_INTERNAL PRONIX_API
