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

// As FailCallOnDescriptor, for every call of nr whatever its arguments:
// FailCall(SYS_getrandom, EPERM) refuses getrandom as a container's
// profile may.
bool FailCall(long nr, int err);

// As FailCall, for the calls of nr whose argument number arg (from 0)
// lacks one of the bits of flags, which fit in 32:
// FailCallLacking(SYS_openat, 2, O_CLOEXEC, EACCES) fails every open that
// is not close-on-exec.
bool FailCallLacking(long nr, int arg, unsigned flags, int err);

}  // namespace harness
