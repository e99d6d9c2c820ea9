#include "base/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace pronix::base {
namespace {

// name: the file's name as messages show it.
Error fileError(std::string_view op, std::string_view name, int e) {
  return Error(std::string(op) + " " + std::string(name) + ": " + Describe(e));
}

}  // namespace

// strerrordesc_np gives the description untranslated, whatever the
// locale, and capitalised.
std::string Describe(int e) {
  const char* d = strerrordesc_np(e);
  std::string s = d != nullptr ? d : "unknown error " + std::to_string(e);
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = s[0] - 'A' + 'a';
  return s;
}

namespace {

// Reads an open descriptor to its end. size: what to start with, one
// byte more than a regular file's size, so that the read that sees its end
// needs no growth; the buffer grows by doubling. What no string can hold
// fails with EFBIG; what memory cannot hold throws std::bad_alloc.
Error readAll(int fd, std::string_view name, std::size_t size,
              std::string* out) {
  std::string data;
  if (size > data.max_size()) return fileError("read", name, EFBIG);
  data.resize(size);
  std::size_t used = 0;
  for (;;) {
    if (used == data.size()) {
      if (data.size() == data.max_size()) return fileError("read", name, EFBIG);
      data.resize(data.size() <= data.max_size() / 2 ? data.size() * 2
                                                     : data.max_size());
    }
    const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fileError("read", name, errno);
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  data.resize(used);
  *out = std::move(data);
  return {};
}

// The name as the system takes it: open and stat would stop at a NUL and
// find another file. name: the file's name as messages show it.
Error systemPath(std::string_view file, std::string_view name,
                 std::string* path) {
  if (file.find('\0') != std::string_view::npos) {
    return fileError("open", name, EINVAL);
  }
  *path = file;
  return {};
}

Error openFile(const std::string& path, std::string_view name, int flags,
               int* fd) {
  do {
    *fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  } while (*fd < 0 && errno == EINTR);
  if (*fd < 0) return fileError("open", name, errno);
  return {};
}

// The buffer size for a regular file of st's size, in *size; EFBIG where
// no string holds it.
Error regularSize(std::string_view name, const struct stat& st,
                  std::size_t* size) {
  std::uintmax_t wanted = 0;
  if (!BufferSizeFor(st.st_size, std::string().max_size(), &wanted)) {
    return fileError("read", name, EFBIG);
  }
  *size = static_cast<std::size_t>(wanted);
  return {};
}

}  // namespace

Error ReadFile(std::string_view file, std::string* out) {
  std::string path;
  if (Error err = systemPath(file, file, &path); !err.ok()) return err;
  int fd = -1;
  if (Error err = openFile(path, file, 0, &fd); !err.ok()) return err;
  struct stat st;
  std::size_t size = 64 * 1024;
  Error err;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    err = regularSize(file, st, &size);
  }
  if (err.ok()) err = readAll(fd, file, size, out);
  ::close(fd);
  return err;
}

namespace {

// Why what st describes cannot be read whole as a regular file, or ok.
Error notRegular(std::string_view name, const struct stat& st) {
  // A directory opens but cannot be read, which read(2) would say too.
  if (S_ISDIR(st.st_mode)) return fileError("read", name, EISDIR);
  if (!S_ISREG(st.st_mode)) {
    return Error("read " + std::string(name) + ": not a regular file");
  }
  return {};
}

}  // namespace

namespace {
constinit BeforeOpen beforeOpen = nullptr;
}  // namespace

BeforeOpen SetBeforeOpenForTesting(BeforeOpen hook) {
  const BeforeOpen previous = beforeOpen;
  beforeOpen = hook;
  return previous;
}

Error ReadRegularFile(std::string_view file, std::string* out, ShowName show) {
  const std::string name = show != nullptr ? show(file) : std::string(file);
  // Opening a device can act on it (a tape rewinds, a watchdog starts), so
  // what the name leads to is looked at first; a failure to find it is
  // the one that open would report.
  std::string path;
  if (Error err = systemPath(file, name, &path); !err.ok()) return err;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    return fileError("open", name, errno);
  }
  if (Error err = notRegular(name, st); !err.ok()) return err;
  // The name may lead elsewhere by the time it is opened: O_NONBLOCK keeps
  // a FIFO put there from waiting for a writer, O_NOCTTY a terminal from
  // becoming ours, and what was opened is looked at again.
  if (beforeOpen != nullptr) beforeOpen(path);
  int fd = -1;
  if (Error err = openFile(path, name, O_NONBLOCK | O_NOCTTY, &fd); !err.ok()) {
    return err;
  }
  Error err = fstat(fd, &st) != 0 ? fileError("read", name, errno)
                                  : notRegular(name, st);
  if (err.ok()) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      err = fileError("read", name, errno);
    } else {
      std::size_t size = 0;
      err = regularSize(name, st, &size);
      if (err.ok()) err = readAll(fd, name, size, out);
    }
  }
  ::close(fd);
  return err;
}

}  // namespace pronix::base
