/*
 * Hands back whatever pronix::New returns, unchanged, as hello's greeting.
 */
#include "greeting.hpp"

#include "pronix/pronix.hpp"

namespace hello {

std::string Greeting() { return pronix::New(); }

}  // namespace hello
