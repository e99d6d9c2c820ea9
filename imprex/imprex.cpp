#include "imprex/imprex.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "imprex/changelog.hpp"
#include "imprex/template.hpp"

namespace imprex {
namespace {

// The source of a build unit: 13 lines, the last one empty. Line 1 stands
// for the package declaration that C++ lacks. It is an empty namespace
// named after the package, not the package's own name: a namespace "main"
// would be a second entity named main beside the program's function main,
// which makes the program ill-formed, and an identifier with a suffix
// compiles for any package that is an identifier. A namespace, unlike a
// variable, may be declared in many units of one program without clashing.
constexpr std::string_view kUnitText =
    "namespace {{.Package}}_package {}\n"
    "\n"
    "#include \"imprex/flags.hpp\"\n"
    "\n"
    "[[gnu::constructor]] static void install() {\n"
    "    static imprex::Imprex s{\n"
    "\t    .Package = \"{{.Package}}\",\n"
    "\t    .Revision = \"{{.Revision}}\",\n"
    "\t    .ChangelogVersion = \"{{.ChangelogVersion}}\",\n"
    "    };\n"
    "    imprex::Use(s);\n"
    "}\n"
    "\n";

constinit const Template* unitSource = nullptr;

// The template is prepared by the package's start-up, which lives in
// flags.cpp. Naming it here makes every program that links this unit, and
// so may ask for UnitSource, link the start-up too.
using Step = void (*)();
[[gnu::used]] constinit const Step startUp = &internal::StartUp;

// The system's description of errno value e, with its first letter in
// lower case, as it reads at the end of "open FILE: ...". strerrordesc_np
// gives it untranslated, whatever the locale, and capitalised.
std::string describe(int e) {
  const char* d = strerrordesc_np(e);
  std::string s = d != nullptr ? d : "unknown error " + std::to_string(e);
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = s[0] - 'A' + 'a';
  return s;
}

Error fileError(std::string_view op, std::string_view file, int e) {
  return std::string(op) + " " + std::string(file) + ": " + describe(e);
}

// Reads the whole file, however large, into *out.
Error readFile(std::string_view file, std::string* out) {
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

  Error err;
  try {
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
    if (!err) {
      data.resize(used);
      *out = std::move(data);
    }
  } catch (const std::bad_alloc&) {
    err = fileError("read", file, ENOMEM);
  }
  ::close(fd);
  return err;
}

}  // namespace

Error Imprex::ParseChangelog(std::string_view file) {
  std::string content;
  if (Error err = readFile(file, &content)) return err;
  VersionResult result = NewChangelog(content).Version();
  ChangelogVersion = std::move(result.version);
  return result.err;
}

namespace internal {

Error PrepareUnitSource() {
  static Template prepared("main");
  if (Error err = prepared.Parse(kUnitText)) return err;
  unitSource = &prepared;
  return std::nullopt;
}

const Template* UnitSource() { return unitSource; }

}  // namespace internal
}  // namespace imprex
