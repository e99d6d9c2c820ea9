// The word generator's table, for tests.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pronix::internal {

// The letter alphabets of a word of `size` letters: a read-only run of the
// alphabet table, vowel first or consonant first by one coin toss from the
// process-wide source.
std::span<const std::string_view> prefixAlfabets(std::int64_t size);

// The whole alphabet table, for tests to check that it never changes.
std::span<const std::string_view> Order();

}  // namespace pronix::internal
