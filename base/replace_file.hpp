// Putting new text in place of a file, as a build writes what it
// generates.
#pragma once

#include <string>
#include <string_view>

#include "base/internal_api.hpp"
#include "base/read_file.hpp"
#include "pronix/base.hpp"

namespace pronix::base {

// Makes the file path hold exactly text. Does nothing when path leads to
// a regular file that holds it already, so that an unchanged file keeps
// its time stamp; an old file is read only when its size is that of text.
// Otherwise writes text to a new file beside path, named after it with a
// dot and six random letters and digits, created exclusively (never
// through a link planted there) with mode 0666 less the umask, and renames
// that over path: a reader never sees a torn file, and a run that fails
// leaves no file behind. A link at path is replaced, never written
// through; anything else that is no regular file at path (a folder, FIFO,
// device or socket, or a link to one) is refused and left as it is. The
// temporary name cuts path's own name short where the suffix would make
// it longer than the system allows.
//
// While the temporary file exists, every signal whose default action
// ends the process (all but SIGCHLD, SIGCONT, SIGURG, SIGWINCH, the stop
// signals and SIGKILL, which nothing holds) is held back in the calling
// thread, so that such a signal never leaves the file behind. A fault of
// the process's own (SIGSEGV from a bad access) still ends it at once. One of
// them that came meanwhile and would end the process (its action is the
// default) stops the replacement: the temporary file is removed, path is left
// as it was, and the signal then ends the process. One that is ignored or
// handled is let through once the file is renamed.
//
// Fails, before anything is made, with "replace PATH: not a file name"
// for a path that ends in no name of a file ("", "out/", "out/.."); then
// with "create TEMP: REASON", "write TEMP: REASON" or "rename TEMP to
// PATH: REASON", REASON being the system's description ("not a regular
// file" for what rename must not replace). PATH and TEMP are the names as
// show gives them.
PRONIX_INTERNAL Error ReplaceFile(std::string_view path, std::string_view text,
                                  ShowName show = nullptr);

// For tests: has the six characters after the dot of a temporary name
// come from suffix in place of the random source, which null restores.
// Returns the previous one.
using TemporarySuffix = std::string (*)();
TemporarySuffix SetTemporarySuffixForTesting(TemporarySuffix suffix);

}  // namespace pronix::base
