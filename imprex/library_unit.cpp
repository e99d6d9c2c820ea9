// The Use that a library's build unit calls: this unit is compiled as one
// is, with IMPREX_LIBRARY_UNIT defined, so it sees that declaration.
#define IMPREX_LIBRARY_UNIT
#include "imprex/internal.hpp"
#include "pronix/imprex.hpp"

namespace imprex {
inline namespace library_unit {

void Use(Imprex& s) { internal::UseLibraryRecord(s); }

}  // namespace library_unit
}  // namespace imprex
