#include "base/replace_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "base/random_bytes.hpp"
#include "base/read_file.hpp"
#include "base/write.hpp"

namespace pronix::base {
namespace {

Error systemError(const std::string& what, int e) {
  return Error(what + ": " + Describe(e));
}

// Sets *suffix to six random letters and digits. Returns 0, or the errno
// value of the failure to get random bytes.
int randomSuffix(std::string* suffix) {
  static constexpr char kChars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  try {
    RandomBytes(bytes, sizeof bytes);
  } catch (const std::system_error& e) {
    return e.code().value();
  }
  suffix->clear();
  for (const unsigned char b : bytes) suffix->push_back(kChars[b % 62]);
  return 0;
}

constinit TemporarySuffix suffixSource = nullptr;

// Creates a file of a new name, stem and a dot and six letters and digits,
// in folder, exclusively, and opens it for writing into *fd. Given mode
// 0666, it gets what the umask leaves of it, as any file a program writes,
// where mkstemp would make it private. Returns 0 or the errno value of the
// failure: a name that is taken is tried again with another, any other
// failure is the one reported.
int createTemporary(int folder, const std::string& stem, std::string* name,
                    int* fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    if (suffixSource != nullptr) {
      suffix = suffixSource();
    } else if (const int e = randomSuffix(&suffix); e != 0) {
      return e;
    }
    *name = stem + "." + suffix;
    *fd = ::openat(folder, name->c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (*fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Refuses to put the file in place of name in folder when name leads to
// anything but a regular file: rename(2) would replace a device node, a
// FIFO, a socket, or a link to a folder, and /dev/null with them.
Error checkReplaceable(int folder, const std::string& name,
                       const std::string& what) {
  struct stat st;
  if (fstatat(folder, name.c_str(), &st, 0) != 0 || S_ISREG(st.st_mode)) {
    return {};
  }
  if (S_ISDIR(st.st_mode)) return systemError(what, EISDIR);
  return Error(what + ": not a regular file");
}

// Whether path leads to a regular file that holds text: one of another
// size is not read.
bool holds(const std::string& path, std::string_view text) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uintmax_t>(st.st_size) != text.size()) {
    return false;
  }
  std::string old;
  return ReadRegularFile(path, &old).ok() && old == text;
}

// The signals whose default action ends the process: all but those that
// are ignored, stop or continue it by default. SIGKILL and SIGSTOP cannot
// be held; glibc keeps the two it uses itself out of a filled set.
sigset_t endingSignals() {
  sigset_t set;
  sigfillset(&set);
  for (const int sig : {SIGKILL, SIGSTOP, SIGCHLD, SIGCONT, SIGURG, SIGWINCH,
                        SIGTSTP, SIGTTIN, SIGTTOU}) {
    sigdelset(&set, sig);
  }
  return set;
}

// Holds back, for the life of the object, every signal whose default
// action would end the process.
class HeldSignals {
 public:
  HeldSignals() {
    const sigset_t held = endingSignals();
    pthread_sigmask(SIG_BLOCK, &held, &old_);
  }
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t old_;
};

// Whether a held signal waits that, once let through, ends the process
// by its default action: then the file must not be put in place, since
// the run that asked for it was asked to stop. One that is ignored (as
// nohup leaves SIGHUP) or handled is the caller's to decide on.
bool endingSignalWaits() {
  sigset_t waiting;
  if (sigpending(&waiting) != 0) return false;
  const sigset_t ending = endingSignals();
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction action = {};
    if (sigismember(&ending, sig) == 1 && sigismember(&waiting, sig) == 1 &&
        sigaction(sig, nullptr, &action) == 0 &&
        (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL) {
      return true;
    }
  }
  return false;
}

}  // namespace

TemporarySuffix SetTemporarySuffixForTesting(TemporarySuffix suffix) {
  const TemporarySuffix previous = suffixSource;
  suffixSource = suffix;
  return previous;
}

// The names are taken relative to the folder, so that any path the
// system takes works.
Error ReplaceFile(std::string_view path_view, std::string_view text,
                  ShowName show_name) {
  const std::string path(path_view);
  const auto show = [show_name](const std::string& name) {
    return show_name != nullptr ? show_name(name) : name;
  };
  // The folder part of path, up to and with its last slash: what the
  // temporary name is shown after.
  const std::size_t slash = path.rfind('/');
  const std::string folder_prefix =
      slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = path.substr(folder_prefix.size());
  if (name.empty() || name == "." || name == "..") {
    return Error("replace " + show(path) + ": not a file name");
  }
  if (holds(path, text)) return {};

  const std::string folder_path = folder_prefix.empty() ? "."
                                  : slash == 0          ? "/"
                                                        : path.substr(0, slash);
  const int folder =
      ::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    return systemError("create " + show(path + ".XXXXXX"), errno);
  }
  long name_max = fpathconf(folder, _PC_NAME_MAX);
  if (name_max < 0) name_max = NAME_MAX;
  const std::string stem =
      name.substr(0, static_cast<std::size_t>(name_max > 7 ? name_max - 7 : 0));

  const HeldSignals held;
  std::string tmp = stem + ".XXXXXX";
  int fd = -1;
  if (const int e = createTemporary(folder, stem, &tmp, &fd); e != 0) {
    ::close(folder);
    return systemError("create " + show(folder_prefix + tmp), e);
  }

  Error err;
  if (const Error written = WriteAll(fd, text); !written.ok()) {
    err =
        Error("write " + show(folder_prefix + tmp) + ": " + written.message());
  }
  if (::close(fd) != 0 && err.ok()) {
    err = systemError("write " + show(folder_prefix + tmp), errno);
  }
  const std::string renaming =
      "rename " + show(folder_prefix + tmp) + " to " + show(path);
  if (err.ok() && endingSignalWaits()) {
    err = systemError("write " + show(folder_prefix + tmp), EINTR);
  }
  if (err.ok()) err = checkReplaceable(folder, name, renaming);
  if (err.ok() && ::renameat(folder, tmp.c_str(), folder, name.c_str()) != 0) {
    err = systemError(renaming, errno);
  }
  if (!err.ok()) ::unlinkat(folder, tmp.c_str(), 0);
  ::close(folder);
  return err;
}

}  // namespace pronix::base
