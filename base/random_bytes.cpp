#include "base/random_bytes.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

namespace pronix::base {
namespace {

// The device RandomBytes reads where getrandom is missing or refused;
// null for /dev/urandom.
constinit std::atomic<const char*> testDevice{nullptr};

[[noreturn]] void fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// Whether st is the kernel's random device: /dev/urandom (1:9) or
// /dev/random (1:8).
bool randomDevice(const struct stat& st) {
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 &&
         (minor(st.st_rdev) == 9 || minor(st.st_rdev) == 8);
}

// Reads size bytes at `at` from fd. Returns 0 or the errno value of the
// failure, EIO for an end before size bytes.
int readFully(int fd, unsigned char* at, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  return 0;
}

}  // namespace

// Opened without blocking, so that a FIFO at the path cannot hold the
// caller in open; once the device is known, its reads may block again, as
// /dev/random's do until the pool is ready.
void ReadRandomDevice(const char* path, void* buf, std::size_t size) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    fail(error, path);
  }
  struct stat st;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!randomDevice(st)) {
    ::close(fd);
    fail(ENODEV, std::string(path) + " is not the kernel's random device");
  } else if (::fcntl(fd, F_SETFL, 0) != 0) {
    error = errno;
  } else {
    error = readFully(fd, static_cast<unsigned char*>(buf), size);
  }
  ::close(fd);
  if (error != 0) fail(error, path);
}

void RandomBytes(void* buf, std::size_t size) {
  auto* at = static_cast<unsigned char*>(buf);
  while (size > 0) {
    const ssize_t got = ::getrandom(at, size, 0);
    if (got < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      if (error == ENOSYS || error == EPERM) {
        const char* device = testDevice.load();
        ReadRandomDevice(device != nullptr ? device : "/dev/urandom", at, size);
        return;
      }
      fail(error, "getrandom");
    }
    if (got == 0) fail(EIO, "getrandom");
    at += got;
    size -= static_cast<std::size_t>(got);
  }
}

const char* SetRandomDeviceForTesting(const char* path) {
  return testDevice.exchange(path);
}

}  // namespace pronix::base
