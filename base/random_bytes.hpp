// The kernel's random bytes, for the word library's system source and the
// temporary names of replaced files.
#pragma once

#include <cstddef>

#include "base/internal_api.hpp"

namespace pronix::base {

// Fills size bytes at buf with the kernel's random bytes, from getrandom:
// a call that a signal interrupts is made again, one that comes back short
// (a request past 256 bytes may) goes on for the rest. Where the kernel
// has no getrandom (ENOSYS, before Linux 3.17) or a seccomp filter refuses
// it (EPERM, as container profiles do), the bytes come from /dev/urandom,
// read as ReadRandomDevice reads it. A call blocks only while the kernel's
// pool is not yet ready at boot, as getrandom does; /dev/urandom does not
// wait for it.
//
// Throws std::system_error, in std::generic_category, with the errno value
// of what failed and its name ("getrandom", or the device's path) in the
// message: getrandom failing other than by EINTR, ENOSYS or EPERM, or the
// device failing as ReadRandomDevice says; EIO for a getrandom that gives
// 0 bytes, which asked again would never end. What buf holds then is
// unspecified.
PRONIX_INTERNAL void RandomBytes(void* buf, std::size_t size);

// Fills size bytes at buf from the kernel's random device at path, opened
// for this call only (close-on-exec, never as a controlling terminal, and
// without waiting on a FIFO at that path) and closed before it returns.
// Only the kernel's random device is read: a character device 1:9
// (/dev/urandom) or 1:8 (/dev/random), so that a regular file, FIFO or
// other device left at the path (a captured image, a broken container
// /dev) never passes for random bytes. A read that a signal interrupts or
// cuts short goes on. Throws std::system_error, in std::generic_category,
// with the path in the message: the errno value of the open or read that
// failed; ENODEV for anything but the random device; EIO for a device that
// ends before size bytes.
void ReadRandomDevice(const char* path, void* buf, std::size_t size);

// For tests: has RandomBytes read the device at path, which must stay
// valid while it is in use, in place of /dev/urandom, which null
// restores. Returns the previous one. Neither this nor ReadRandomDevice is
// exported from a shared base: only base itself and the tests, which link
// the libraries statically, call them.
const char* SetRandomDeviceForTesting(const char* path);

}  // namespace pronix::base
