// hello's own shared library, which makes its words with pronix.
#pragma once

#include <string>

namespace hello {

// One word of pronix's default shape, such as "kaz42".
std::string Greeting();

}  // namespace hello
