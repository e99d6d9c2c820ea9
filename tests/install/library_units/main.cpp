// Writes the library's value and what -v and -vv print: the version and
// the version and revision of the current build record.
#include <cstdio>

#include "pronix/imprex.hpp"

#ifdef HAVE_CORE
int CoreValue();
#else
static int CoreValue() { return 42; }
#endif

int main() {
  std::printf("%d ", CoreValue());
  imprex::Print();
  std::printf(" ");
  imprex::PrintDetails();
  std::printf("\n");
  return 0;
}
