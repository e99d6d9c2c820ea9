#include "pronix/system_random.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <system_error>

#include "pronix/pronix.hpp"
#include "pronix/wiped_page.hpp"

namespace pronix {
namespace {

// A thread's buffer, in a page of its own that a forked child gets wiped
// to zeros, its count of values left included: the child starts with an
// empty buffer and refills it from the kernel.
struct Page {
  std::uint64_t left;  // values[0] to values[left - 1] are still unused
  std::uint64_t values[511];
};
static_assert(sizeof(Page) == 4096);

// The device read where getrandom is missing or refused.
constinit std::atomic<const char*> device{"/dev/urandom"};

// Fills size bytes at `at` from the device, for kernels without getrandom.
// Fails as fill does.
void fillFromDevice(unsigned char* at, std::size_t size) {
  const char* const path = device.load();
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), path);
  while (size > 0) {
    const ssize_t got = read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // A device that gives nothing would be read for ever.
      const int error = got < 0 ? errno : EIO;
      close(fd);
      throw std::system_error(error, std::generic_category(), path);
    }
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  close(fd);
}

// Fills buf with bytes from the kernel. Requests past 256 bytes may come
// back short when a signal arrives; the rest is asked for again. Where
// the kernel has no getrandom (ENOSYS, before Linux 3.17) or a seccomp
// filter refuses it (EPERM, as container profiles do), the bytes come
// from /dev/urandom, as Python's os.urandom takes them. Throws
// std::system_error with the errno of the call that failed, EIO for a
// call that gave no bytes, which asked again would never end.
void fill(void* buf, std::size_t size) {
  auto* at = static_cast<unsigned char*>(buf);
  while (size > 0) {
    const ssize_t got = getrandom(at, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSYS || errno == EPERM) {
        fillFromDevice(at, size);
        return;
      }
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    if (got == 0) {
      throw std::system_error(EIO, std::generic_category(), "getrandom");
    }
    at += got;
    size -= static_cast<std::size_t>(got);
  }
}

// The calling thread's page, mapped on its first draw. Without one
// (unbuffered), every value is read from the kernel on its own: when the
// page could not be mapped or wiped on fork, and after the thread's
// buffer is gone at its exit, where other thread_local destructors may
// still draw.
constinit thread_local Page* page = nullptr;
constinit thread_local bool unbuffered = false;

// Unmaps the thread's page when the thread ends.
struct Unmapper {
  Unmapper() = default;
  Unmapper(const Unmapper&) = delete;
  Unmapper& operator=(const Unmapper&) = delete;
  ~Unmapper() {
    if (page != nullptr) munmap(page, sizeof(Page));
    page = nullptr;
    unbuffered = true;
  }
};
thread_local Unmapper unmapper;

Page* threadPage() {
  if (page != nullptr || unbuffered) return page;
  void* mapped = internal::MapWipedOnFork(sizeof(Page));
  if (mapped == nullptr) {
    unbuffered = true;
    return nullptr;
  }
  // The first use of the thread's unmapper registers its destructor.
  static_cast<void>(&unmapper);
  page = static_cast<Page*>(mapped);
  return page;
}

}  // namespace

SystemRandom::result_type SystemRandom::operator()() {
  Page* const p = threadPage();
  if (p == nullptr) {
    std::uint64_t value;
    fill(&value, sizeof value);
    return value;
  }
  if (p->left == 0) {
    fill(p->values, sizeof p->values);
    p->left = std::size(p->values);
  }
  --p->left;
  const std::uint64_t value = p->values[p->left];
  p->values[p->left] = 0;  // handed out once, then gone from memory
  return value;
}

namespace internal {

const char* SetRandomDeviceForTesting(const char* path) {
  return device.exchange(path);
}

}  // namespace internal
}  // namespace pronix
