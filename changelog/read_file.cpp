#include "changelog/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace imprex::internal {
namespace {

flag::Error fileError(std::string_view op, std::string_view file, int e) {
  return flag::Error(std::string(op) + " " + std::string(file) + ": " +
                     Describe(e));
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

flag::Error ReadFile(std::string_view file, std::string* out) {
  // open would stop at a NUL and open another file.
  if (file.find('\0') != std::string_view::npos) {
    return fileError("open", file, EINVAL);
  }
  const std::string path(file);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fileError("open", file, errno);

  flag::Error err;
  // One byte more than a regular file's size, so that the read that
  // sees its end needs no growth; files of unknown size grow by
  // doubling.
  struct stat st;
  std::size_t size = 64 * 1024;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    size = static_cast<std::size_t>(st.st_size) + 1;
  }
  std::string data(size, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(data.size() * 2);
    const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = fileError("read", file, errno);
      break;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (err.ok()) {
    data.resize(used);
    *out = std::move(data);
  }
  ::close(fd);
  return err;
}

}  // namespace imprex::internal
