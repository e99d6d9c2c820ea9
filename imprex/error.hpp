// The error value of the package's operations that can fail.
#pragma once

#include <optional>
#include <string>

namespace imprex {

// The message of a failure, or no value on success.
using Error = std::optional<std::string>;

}  // namespace imprex
