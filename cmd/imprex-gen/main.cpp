// imprex-gen: writes a program's build unit from the package's template,
// with the package name and revision it is given and the version that the
// changelog states. Run by the build; exits 1 with one line on standard
// error when it refuses.
//
//   imprex-gen --package NAME (--revision REV | --revision-file FILE)
//              --changelog FILE --output FILE
//   imprex-gen --help
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/quote.hpp"
#include "base/read_file.hpp"
#include "base/replace_file.hpp"
#include "base/write.hpp"
#include "imprex/build_unit.hpp"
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

// What the command line gives.
struct Arguments {
  std::string package;
  std::optional<std::string> revision, revision_file;  // one of the two
  std::string changelog;
  std::string output;
};

// Each option takes the next argument as its value and is given once; a
// --help where an option would stand asks for the usage.
Arguments parseArguments(int argc, char** argv) {
  std::optional<std::string> package, revision, revision_file, changelog,
      output;
  const std::pair<std::string_view, std::optional<std::string>*> options[] = {
      {"--package", &package},
      {"--revision", &revision},
      {"--revision-file", &revision_file},
      {"--changelog", &changelog},
      {"--output", &output}};
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--help") help();
    const auto option =
        std::find_if(std::begin(options), std::end(options),
                     [&](const auto& o) { return o.first == name; });
    if (option == std::end(options)) {
      usage("unknown argument " + pronix::base::Quote(name));
    }
    if (i + 1 >= argc) usage(name + " needs a value");
    if (option->second->has_value()) usage(name + " given twice");
    *option->second = argv[i + 1];
  }
  if (!package) usage("--package is missing");
  if (!changelog) usage("--changelog is missing");
  if (!output) usage("--output is missing");
  if (revision.has_value() == revision_file.has_value()) {
    usage("give one of --revision and --revision-file");
  }
  return {*package, revision, revision_file, *changelog, *output};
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

Error generate(const Arguments& args) {
  imprex::Imprex record;
  record.Package = args.package;
  if (args.revision) {
    record.Revision = *args.revision;
  } else if (Error err = readRevision(*args.revision_file, &record.Revision);
             !err.ok()) {
    return err;
  }
  std::string changelog;
  if (Error err = ReadRegularFile(args.changelog, &changelog); !err.ok()) {
    return err;
  }
  if (Error err =
          imprex::NewChangelog(changelog).Version(&record.ChangelogVersion);
      !err.ok()) {
    return err;
  }
  std::string unit;
  if (Error err = imprex::internal::BuildUnit(record, &unit); !err.ok()) {
    return err;
  }
  return pronix::base::ReplaceFile(args.output, unit);
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments args = parseArguments(argc, argv);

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
