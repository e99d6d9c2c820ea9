// System calls made to fail on purpose, for the tests of what a program
// does when the system misbehaves.
#pragma once

namespace harness {

// From now on, in the calling process and its children, every call of the
// system call nr whose first argument is fd returns -1 with errno err
// (err 0: returns 0 and sets nothing, as a call that took nothing), by a
// seccomp filter. False, changing nothing, where the system refuses the
// filter (qemu-user does).
bool FailCallOnDescriptor(long nr, int fd, int err);

}  // namespace harness
