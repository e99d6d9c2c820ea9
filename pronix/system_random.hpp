// What tests may steer in SystemRandom, whose interface is in
// <pronix/pronix.hpp>.
#pragma once

namespace pronix::internal {

// Sets the device that SystemRandom reads where the kernel has no
// getrandom or refuses it, "/dev/urandom" unless replaced, and returns the
// previous one. The path must stay valid while it is in use.
const char* SetRandomDeviceForTesting(const char* path);

}  // namespace pronix::internal
