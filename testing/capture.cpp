/*
 * Backs each Capture with an anonymous in-memory file; the targeting constructor saves the old
 * descriptor with dup and points the target at the file with dup2, and Restore undoes that once.
 * Take reads with pread from taken_ up to the file's current size, so it never moves the offset
 * that writers append at.
 */
#include "testing/capture.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace harness {

Capture::Capture() {
  fd_ = memfd_create("capture", MFD_CLOEXEC);
  if (fd_ < 0) {
    ADD_FAILURE() << "cannot make a capture file: " << std::strerror(errno);
  }
}

Capture::Capture(int target) : Capture() {
  if (fd_ < 0) return;
  saved_ = dup(target);
  if (saved_ < 0 || dup2(fd_, target) < 0) {
    ADD_FAILURE() << "cannot redirect descriptor " << target << ": "
                  << std::strerror(errno);
    return;
  }
  target_ = target;
}

Capture::~Capture() {
  Restore();
  if (fd_ >= 0) close(fd_);
}

void Capture::Restore() {
  if (target_ >= 0) dup2(saved_, target_);
  if (saved_ >= 0) close(saved_);
  target_ = saved_ = -1;
}

std::string Capture::Take() {
  std::string text;
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return text;
  // No new bytes since the last Take leave text empty.
  if (st.st_size > taken_) {
    text.resize(static_cast<std::size_t>(st.st_size - taken_));
    const ssize_t n = pread(fd_, text.data(), text.size(), taken_);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    taken_ += static_cast<long long>(text.size());
  }
  return text;
}

}  // namespace harness
