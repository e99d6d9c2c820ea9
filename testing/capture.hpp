// Collects what code in the test process writes to a descriptor.
#pragma once

#include <string>

namespace harness {

// An unnamed file that takes the text. Unlike a pipe it never fills up, so
// a write under test cannot block on it.
class Capture {
 public:
  // Only the file: hand fd() to the code under test.
  Capture();
  // Also points target (such as STDERR_FILENO) at the file until Restore or
  // the end of the object.
  explicit Capture(int target);
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  int fd() const { return fd_; }

  // What was written since the last call.
  std::string Take();

  // Points the target back where it pointed before.
  void Restore();

 private:
  int fd_ = -1;
  int target_ = -1;
  int saved_ = -1;
  long long taken_ = 0;
};

}  // namespace harness
