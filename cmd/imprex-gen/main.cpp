// imprex-gen: writes a program's build unit from the package's template,
// with the package name and revision it is given and the version that the
// changelog states. Run by the build; exits 1 with one line on standard
// error when it refuses.
//
//   imprex-gen --package NAME (--revision REV | --revision-file FILE)
//              --changelog FILE --output FILE
//   imprex-gen --help
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/quote.hpp"
#include "base/read_file.hpp"
#include "base/replace_file.hpp"
#include "base/same_file.hpp"
#include "base/write.hpp"
#include "imprex/build_unit.hpp"
#include "pronix/base.hpp"
#include "pronix/changelog.hpp"
#include "pronix/imprex.hpp"

namespace {

using pronix::base::Error;

[[noreturn]] void fail(const std::string& message) {
  static_cast<void>(
      pronix::base::WriteAll(STDERR_FILENO, "imprex-gen: " + message + "\n"));
  std::exit(1);
}

constexpr char kUsage[] =
    "usage: imprex-gen --package NAME (--revision REV | --revision-file FILE) "
    "--changelog FILE --output FILE";

[[noreturn]] void usage(const std::string& problem) {
  fail(problem + "; " + kUsage);
}

// Asked for, the usage is the output itself: standard output, status 0,
// or 1 when it cannot be written.
[[noreturn]] void help() {
  const Error err = pronix::base::WriteAll(
      STDOUT_FILENO,
      std::string(kUsage) +
          "\n"
          "Writes the build unit that stamps a program with its "
          "package name, revision\n"
          "and the version its changelog states; see imprex-gen(1)."
          "\n");
  if (!err.ok()) fail("write standard output: " + err.message());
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

using pronix::base::Quote;

// Refuses an output that is one of the inputs (the same device and inode,
// links followed), which the unit would take the place of.
Error checkOutputIsNoInput(const Arguments& args) {
  struct stat output;
  if (stat(args.output.c_str(), &output) != 0) return {};
  std::vector<std::pair<std::string_view, const std::string*>> inputs;
  if (args.revision_file) {
    inputs.emplace_back("--revision-file", &*args.revision_file);
  }
  inputs.emplace_back("--changelog", &args.changelog);
  for (const auto& [option, file] : inputs) {
    struct stat input;
    if (stat(file->c_str(), &input) == 0 &&
        pronix::base::SameFile(input, output)) {
      return Error("--output " + Quote(args.output) + " is the same file as " +
                   std::string(option) + " " + Quote(*file));
    }
  }
  return {};
}

// The build names its files; whatever it names that is no regular file,
// such as a FIFO or /dev/zero, is refused rather than waited on or read
// without end. Names are quoted in messages, as values are.
Error readInput(const std::string& file, std::string* content) {
  return pronix::base::ReadRegularFile(file, content, &Quote);
}

// The revision file holds one line; one line break may end it, and is
// not part of the revision.
Error readRevision(const Arguments& args, std::string* revision) {
  if (args.revision) {
    *revision = *args.revision;
  } else {
    if (Error err = readInput(*args.revision_file, revision); !err.ok()) {
      return err;
    }
    if (!revision->empty() && revision->back() == '\n') revision->pop_back();
  }
  // What a command such as $(git rev-parse HEAD | cut -c1-7) gives outside
  // a checkout.
  if (revision->empty()) {
    return Error(
        "the revision is empty; give 0000000 for a tree without git, as "
        "imprex_add_build_unit does");
  }
  return {};
}

Error generate(const Arguments& args) {
  if (Error err = checkOutputIsNoInput(args); !err.ok()) return err;
  imprex::Imprex record;
  record.Package = args.package;
  if (Error err = readRevision(args, &record.Revision); !err.ok()) {
    return err;
  }
  std::string changelog;
  if (Error err = readInput(args.changelog, &changelog); !err.ok()) {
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
  return pronix::base::ReplaceFile(args.output, unit, &Quote);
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
