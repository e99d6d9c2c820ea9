#include "base/replace_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/read_file.hpp"
#include "base/write.hpp"

namespace pronix::base {
namespace {

Error systemError(const std::string& what, int e) {
  return Error(what + ": " + Describe(e));
}

// Creates a file of a new name, stem and a dot and six random letters and
// digits, in folder, exclusively, and opens it for writing into *fd.
// Given mode 0666, it gets what the umask leaves of it, as any file the
// build writes, where mkstemp would make it private. Returns 0 or the
// errno value of the failure.
int createTemporary(int folder, const std::string& stem, std::string* name,
                    int* fd) {
  static constexpr char kChars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char bytes[6];
    if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes) return errno;
    *name = stem + ".";
    for (const unsigned char b : bytes) name->push_back(kChars[b % 62]);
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

}  // namespace

// The names are taken relative to the folder, so that any path the
// system takes works.
Error ReplaceFile(std::string_view path_view, std::string_view text) {
  const std::string path(path_view);
  std::string old;
  if (ReadRegularFile(path, &old).ok() && old == text) return {};

  const std::size_t slash = path.rfind('/');
  const std::string shown =
      slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = path.substr(shown.size());
  const std::string folder_path = shown.empty() ? "."
                                  : slash == 0  ? "/"
                                                : path.substr(0, slash);
  const int folder =
      ::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return systemError("create " + path + ".XXXXXX", errno);
  long name_max = fpathconf(folder, _PC_NAME_MAX);
  if (name_max < 0) name_max = NAME_MAX;
  const std::string stem =
      name.substr(0, static_cast<std::size_t>(name_max > 7 ? name_max - 7 : 0));

  std::string tmp = stem + ".XXXXXX";
  int fd;
  if (const int e = createTemporary(folder, stem, &tmp, &fd); e != 0) {
    ::close(folder);
    return systemError("create " + shown + tmp, e);
  }

  Error err;
  if (const int e = WriteAll(fd, text); e != 0) {
    err = systemError("write " + shown + tmp, e);
  }
  if (::close(fd) != 0 && err.ok()) {
    err = systemError("write " + shown + tmp, errno);
  }
  const std::string renaming = "rename " + shown + tmp + " to " + path;
  if (err.ok()) err = checkReplaceable(folder, name, renaming);
  if (err.ok() && ::renameat(folder, tmp.c_str(), folder, name.c_str()) != 0) {
    err = systemError(renaming, errno);
  }
  if (!err.ok()) ::unlinkat(folder, tmp.c_str(), 0);
  ::close(folder);
  return err;
}

}  // namespace pronix::base
