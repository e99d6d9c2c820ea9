// The built command as its black-box tests run it: its path, which the
// build gives each of them as PRONIX_BINARY, the command with arguments,
// and the folder for a run whose output goes to a file under a file-size
// limit.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/process.hpp"
#include "testing/temp_dir.hpp"

namespace harness {

// The command under test.
inline const std::string kPronix = PRONIX_BINARY;

// The command with args, and no core file: a death by SIGQUIT or SIGXFSZ
// would dump one into the test's folder.
inline Command Pronix(std::vector<std::string> args = {}) {
  Command c = Args(kPronix, std::move(args));
  c.limits.push_back({RLIMIT_CORE, {0, 0}});
  return c;
}

// Runs the command with args and waits for it.
inline Result RunPronix(std::vector<std::string> args = {}) {
  return Run(Pronix(std::move(args)));
}

// Limits the size of the files the command writes to bytes.
inline void LimitFileSize(Command& c, rlim_t bytes) {
  c.limits.push_back({RLIMIT_FSIZE, {bytes, RLIM_INFINITY}});
}

// The signal's short name, so that a failure reads TERM and not 15; 0 for
// none.
inline std::string SignalName(int sig) {
  const char* name = sig == 0 ? nullptr : sigabbrev_np(sig);
  return name != nullptr ? name : std::to_string(sig);
}

// Runs of the command whose standard error, or output, goes to a file in
// a fresh folder.
class FileSizeLimit : public ::testing::Test {
 protected:
  // The command with args, its standard error (or output) going to a file.
  Command ToFile(std::vector<std::string> args, bool to_out = false) {
    Command c = Pronix(std::move(args));
    (to_out ? c.out : c.err) = Sink::kFile;
    (to_out ? c.out_file : c.err_file) = dir_.Path("file");
    return c;
  }

  static off_t Size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
  }

  TempDir dir_;
};

}  // namespace harness
