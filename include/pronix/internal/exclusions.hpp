// What the templates of <pronix/pronix.hpp> that take a list of excluded
// strings need in the caller's code: the makers in the library behind
// them. Included by <pronix/pronix.hpp>; nothing here is part of pronix's
// interface, and any of it may change in any release.
#pragma once

// First, so that below C++20 this header gives one line that says so and
// nothing else, as the public headers do.
#include "pronix/export.hpp"
#if __cplusplus >= 202002L

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pronix/base.hpp"
#include "pronix/internal/words.hpp"

namespace pronix {

struct Shape;
class Exclusions;

namespace internal {

// The list itself, which the library alone reads.
class ExclusionList;

// Fails as Word with a list does when n words of the shape cannot be
// drawn again until one contains none of the strings; success for n = 0.
[[nodiscard]] PRONIX_API base::Error CheckDrawable(Shape shape,
                                                   const Exclusions& exclusions,
                                                   std::uint64_t n);

// Word's words until one contains none of the strings, once CheckDrawable
// has passed.
PRONIX_API std::string MakeWordWithout(Shape shape,
                                       const Exclusions& exclusions,
                                       Drawer draw);

// The batch maker behind UniqueWords with a list.
[[nodiscard]] PRONIX_API base::Error MakeUniqueWordsWithout(
    Shape shape, const Exclusions& exclusions, std::uint64_t n, Drawer draw,
    std::vector<std::string>* words);

// MakeExclusions, with each string's place in its messages given as a line
// of a file: "line 7" for lines[i] = 7, for readers of a file of strings.
// Only the Python module calls it, which links the library statically, so
// a shared library does not export it.
[[nodiscard]] base::Error MakeExclusionsOfLines(
    std::span<const std::string_view> strings,
    std::span<const std::uint64_t> lines, Exclusions* exclusions);

}  // namespace internal
}  // namespace pronix

#endif  // __cplusplus >= 202002L
