// Putting new text in place of a file, as a build writes what it
// generates.
#pragma once

#include <string_view>

#include "base/internal_api.hpp"
#include "pronix/base.hpp"

namespace pronix::base {

// Makes the file path hold exactly text. Does nothing when path is a
// regular file that holds it already, so that an unchanged file keeps its
// time stamp. Otherwise writes text to a new file beside path, named after
// it with a dot and six random letters and digits, created exclusively
// (never through a link planted there) with mode 0666 less the umask, and
// renames that over path: a reader never sees a torn file, and a run that
// fails leaves no file behind. A link at path is replaced, never written
// through; anything else that is no regular file at path (a folder, FIFO,
// device or socket, or a link to one) is refused and left as it is. The
// temporary name cuts path's own name short where the suffix would make
// it longer than the system allows.
//
// Fails with "create TEMP: REASON", "write TEMP: REASON" or "rename TEMP
// to PATH: REASON", REASON being the system's description ("not a regular
// file" for what rename must not replace).
PRONIX_INTERNAL Error ReplaceFile(std::string_view path, std::string_view text);

}  // namespace pronix::base
