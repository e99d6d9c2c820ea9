// Reading a whole file into memory, with errors worded as the system's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/internal_api.hpp"
#include "pronix/base.hpp"

namespace pronix::base {

// How a caller's messages show a file's name, such as Quote for a tool
// whose names may hold control characters; null shows it as it is.
using ShowName = std::string (*)(std::string_view name);

// Reads the whole file, however large, into *out; the file is opened
// close-on-exec, so a program started meanwhile does not inherit it.
// Fails with "open FILE: REASON" or "read FILE: REASON", REASON being the
// system's description in lower case ("no such file or directory"), and
// "read FILE: file too large" for a size that no string can hold; *out is
// then untouched. A file larger than memory throws std::bad_alloc. A FIFO
// is read until its writers close it, and waits for one to come.
PRONIX_INTERNAL Error ReadFile(std::string_view file, std::string* out);

// As ReadFile, for a caller that must not wait on what it is handed: a
// FIFO, device or socket is refused at once, without being opened, with
// "read FILE: not a regular file", a directory with "read FILE: is a
// directory"; a link is followed. FILE is the name as show gives it.
PRONIX_INTERNAL Error ReadRegularFile(std::string_view file, std::string* out,
                                      ShowName show = nullptr);

// For tests: has hook run in ReadRegularFile between its look at what the
// name leads to and its open, where another process may put something
// else there; null for none. Returns the previous one.
using BeforeOpen = void (*)(const std::string& path);
BeforeOpen SetBeforeOpenForTesting(BeforeOpen hook);

// Sets *buffer to what a regular file of size bytes is read into: one
// byte more, so that the read that sees its end needs no growth (a
// negative size counts as 0). Returns false, leaving *buffer untouched,
// where that is more than limit, the most a string holds: the size is
// compared before it is converted, so a file past what a 32-bit size_t
// counts is refused, not cut to a small or empty one.
// Inline, as only the readers and their tests call it.
inline bool BufferSizeFor(std::intmax_t size, std::uintmax_t limit,
                          std::uintmax_t* buffer) {
  const std::uintmax_t bytes = size > 0 ? static_cast<std::uintmax_t>(size) : 0;
  if (limit == 0 || bytes > limit - 1) return false;
  *buffer = bytes + 1;
  return true;
}

// The system's description of errno value e, untranslated, with its first
// letter in lower case, as it reads after "open FILE: ".
PRONIX_INTERNAL std::string Describe(int e);

}  // namespace pronix::base
