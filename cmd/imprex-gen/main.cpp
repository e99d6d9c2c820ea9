// imprex-gen: writes a program's build unit from the package's template,
// with the package name and revision it is given and the version that the
// changelog states. Run by the build; exits 1 with one line on standard
// error when it refuses.
//
//   imprex-gen --package NAME (--revision REV | --revision-file FILE)
//              --changelog FILE --output FILE
//   imprex-gen --help
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <string_view>

#include "base/quote.hpp"
#include "base/read_file.hpp"
#include "base/write.hpp"
#include "imprex/internal.hpp"
#include "imprex/template.hpp"
#include "pronix/base.hpp"
#include "pronix/changelog.hpp"
#include "pronix/imprex.hpp"

namespace {

using pronix::base::Error;

[[noreturn]] void fail(const std::string& message) {
  pronix::base::WriteAll(STDERR_FILENO, "imprex-gen: " + message + "\n");
  std::exit(1);
}

constexpr char kUsage[] =
    "usage: imprex-gen --package NAME (--revision REV | --revision-file FILE) "
    "--changelog FILE --output FILE";

[[noreturn]] void usage(const std::string& problem) {
  fail(problem + "; " + kUsage);
}

// Asked for, the usage is the output itself: standard output, status 0.
[[noreturn]] void help() {
  pronix::base::WriteAll(
      STDOUT_FILENO,
      std::string(kUsage) +
          "\n"
          "Writes the build unit that stamps a program with its "
          "package name, revision\n"
          "and the version its changelog states; see imprex-gen(1)."
          "\n");
  std::exit(0);
}

Error systemError(const std::string& what, int e) {
  return Error(what + ": " + pronix::base::Describe(e));
}

// The build names its files; whatever it names that is no regular file,
// such as a FIFO or /dev/zero, is refused rather than waited on or read
// without end.
using pronix::base::ReadRegularFile;

// The revision file holds one line; its line break is not part of it.
Error readRevision(const std::string& file, std::string* revision) {
  if (Error err = ReadRegularFile(file, revision); !err.ok()) {
    return err;
  }
  if (!revision->empty() && revision->back() == '\n') revision->pop_back();
  return {};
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

// Refuses to put the unit in place of name in folder when name leads to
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

// Writes text to path unless it already holds exactly that, so that an
// unchanged build unit keeps its time stamp and nothing is rebuilt.
//
// The text goes to a new file of a name of its own beside path, created
// exclusively (so never through a symbolic link planted there), and is then
// renamed over path: a run beside another on the same output, or one that
// fails half way, never leaves a torn unit, and a failed one leaves no
// file behind. The names are taken relative to the folder, and the
// temporary one cuts path's own name short where the suffix would make it
// too long, so that any path the system takes works.
Error writeIfChanged(const std::string& path, const std::string& text) {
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
  if (const int e = pronix::base::WriteAll(fd, text); e != 0) {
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

Error generate(std::map<std::string, std::string>& args) {
  imprex::Imprex record;
  record.Package = args["--package"];
  if (args.count("--revision") != 0) {
    record.Revision = args["--revision"];
  } else if (Error err =
                 readRevision(args["--revision-file"], &record.Revision);
             !err.ok()) {
    return err;
  }
  if (Error err = imprex::internal::CheckUnitPackage(record.Package);
      !err.ok()) {
    return err;
  }
  if (Error err =
          imprex::internal::CheckUnitLiteral("revision", record.Revision);
      !err.ok()) {
    return err;
  }
  std::string changelog;
  if (Error err = ReadRegularFile(args["--changelog"], &changelog); !err.ok()) {
    return err;
  }
  if (Error err =
          imprex::NewChangelog(changelog).Version(&record.ChangelogVersion);
      !err.ok()) {
    return err;
  }
  if (Error err = imprex::internal::CheckUnitLiteral("changelog version",
                                                     record.ChangelogVersion);
      !err.ok()) {
    return err;
  }

  const imprex::Template* unit = imprex::internal::UnitSource();
  if (unit == nullptr) return Error("the build unit template was not prepared");
  return writeIfChanged(args["--output"], unit->Execute(record));
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--help") help();
    if (name != "--package" && name != "--revision" &&
        name != "--revision-file" && name != "--changelog" &&
        name != "--output") {
      usage("unknown argument " + pronix::base::Quote(name));
    }
    if (i + 1 >= argc) usage(name + " needs a value");
    if (!args.emplace(name, argv[i + 1]).second) usage(name + " given twice");
  }
  for (const char* needed : {"--package", "--changelog", "--output"}) {
    if (args.count(needed) == 0) usage(std::string(needed) + " is missing");
  }
  if (args.count("--revision") + args.count("--revision-file") != 1) {
    usage("give one of --revision and --revision-file");
  }

  // Past a file-size limit a write fails with EFBIG, which is reported
  // and cleaned up after, instead of ending the run half way.
  signal(SIGXFSZ, SIG_IGN);
  // Allocation fails only for an input larger than memory.
  Error err;
  try {
    err = generate(args);
  } catch (const std::bad_alloc&) {
    err = Error(pronix::base::Describe(ENOMEM));
  }
  if (!err.ok()) fail(err.message());
  return 0;
}
