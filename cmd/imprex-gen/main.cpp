// imprex-gen: writes a program's build unit from the package's template,
// with the package name and revision it is given and the version that the
// changelog states. Run by the build; exits 1 with one line on standard
// error when it refuses.
//
//   imprex-gen --package NAME (--revision REV | --revision-file FILE)
//              --changelog FILE --output FILE
//   imprex-gen --help
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <pronix/flag.hpp>
#include <pronix/imprex.hpp>
#include <string>
#include <string_view>

#include "changelog/read_file.hpp"
#include "flag/quote.hpp"
#include "flag/write.hpp"
#include "imprex/internal.hpp"
#include "imprex/template.hpp"

namespace {

using flag::Error;

[[noreturn]] void fail(const std::string& message) {
  flag::WriteAll(STDERR_FILENO, "imprex-gen: " + message + "\n");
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
  flag::WriteAll(STDOUT_FILENO,
                 std::string(kUsage) +
                     "\n"
                     "Writes the build unit that stamps a program with its "
                     "package name, revision\n"
                     "and the version its changelog states; see imprex-gen(1)."
                     "\n");
  std::exit(0);
}

Error systemError(const std::string& what, int e) {
  return Error(what + ": " + imprex::internal::Describe(e));
}

// The build names its files; whatever it names that is no regular file,
// such as a FIFO or /dev/zero, is refused rather than waited on or read
// without end.
using imprex::internal::ReadRegularFile;

// The revision file holds one line; its line break is not part of it.
Error readRevision(const std::string& file, std::string* revision) {
  if (Error err = ReadRegularFile(file, revision); !err.ok()) {
    return err;
  }
  if (!revision->empty() && revision->back() == '\n') revision->pop_back();
  return {};
}

Error writeFully(int fd, std::string_view text, const std::string& path) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return systemError("write " + path, errno);
    // A file system that takes nothing and reports no error would have
    // the loop spin for ever.
    if (n == 0) return systemError("write " + path, EIO);
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Writes text to path unless it already holds exactly that, so that an
// unchanged build unit keeps its time stamp and nothing is rebuilt.
//
// The text goes to a new file of a name of its own beside path, created
// exclusively (so never through a symbolic link planted there), and is then
// renamed over path: a run beside another on the same output, or one that
// fails half way, never leaves a torn unit, and a failed one leaves no
// file behind.
Error writeIfChanged(const std::string& path, const std::string& text) {
  std::string old;
  if (ReadRegularFile(path, &old).ok() && old == text) return {};

  std::string tmp = path + ".XXXXXX";
  const int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return systemError("create " + tmp, errno);
  // mkostemp makes the file private; the unit is as readable as any file
  // the build writes.
  const mode_t mask = umask(0);
  umask(mask);
  Error err;
  if (fchmod(fd, 0666 & ~mask) != 0) err = systemError("chmod " + tmp, errno);
  if (err.ok()) err = writeFully(fd, text, tmp);
  if (::close(fd) != 0 && err.ok()) err = systemError("write " + tmp, errno);
  if (err.ok() && std::rename(tmp.c_str(), path.c_str()) != 0) {
    err = systemError("rename " + tmp + " to " + path, errno);
  }
  if (!err.ok()) ::unlink(tmp.c_str());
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
      usage("unknown argument " + flag::Quote(name));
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

  if (const Error err = generate(args); !err.ok()) fail(err.message());
  return 0;
}
