// Compiled as a library's build unit is, with IMPREX_LIBRARY_UNIT defined:
// UseAsALibrary makes the call of Use that such a unit makes, for the
// tests in flags_test.cpp.
#define IMPREX_LIBRARY_UNIT
#include "pronix/imprex.hpp"

namespace imprex {

void UseAsALibrary(Imprex& s);
void UseAsALibrary(Imprex& s) { imprex::Use(s); }

}  // namespace imprex
