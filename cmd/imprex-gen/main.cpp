// imprex-gen: writes a program's build unit from the package's template,
// with the package name and revision it is given and the version that the
// changelog states. Run by the build; exits 1 with one line on standard
// error when it refuses.
//
//   imprex-gen --package NAME (--revision REV | --revision-file FILE)
//              --changelog FILE --output FILE
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include <pronix/imprex.hpp>

#include "flag/quote.hpp"
#include "imprex/internal.hpp"
#include "imprex/template.hpp"

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "imprex-gen: " << message << '\n';
  std::exit(1);
}

[[noreturn]] void usage(const std::string& problem) {
  fail(problem +
       "; usage: imprex-gen --package NAME (--revision REV | --revision-file "
       "FILE) --changelog FILE --output FILE");
}

// The template writes the package name into an identifier on its first
// line. Double and trailing underscores are refused because the suffix
// that follows would make the name one reserved to the implementation.
void checkPackage(std::string_view name) {
  bool ok = !name.empty() && name.back() != '_' &&
            name.find("__") == std::string_view::npos &&
            ((name[0] >= 'a' && name[0] <= 'z') ||
             (name[0] >= 'A' && name[0] <= 'Z'));
  for (char c : name) {
    ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                (c >= '0' && c <= '9') || c == '_');
  }
  if (!ok) {
    fail("package " + flag::Quote(name) +
         " is not a name of letters, digits and single underscores that "
         "starts with a letter and ends without an underscore");
  }
}

// The template puts values between double quotes unchanged, so a value
// must not end the literal, start an escape or hold what a literal cannot.
void checkLiteral(std::string_view what, std::string_view value) {
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    const char* reason = nullptr;
    if (c == '"') {
      reason = "a double quote";
    } else if (c == '\\') {
      reason = "a backslash";
    } else if (c == '\n' || c == '\r') {
      reason = "a line break";
    } else if (c < 0x20 || c == 0x7f) {
      reason = "a control character";
    }
    if (reason != nullptr) {
      fail(std::string(what) + " " + flag::Quote(value) + " holds " + reason +
           ", which cannot stand in a C++ string literal unescaped");
    }
  }
}

bool readAll(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return false;
  *out = std::move(s).str();
  return true;
}

std::string lastError() { return std::strerror(errno); }

// Writes text to path unless it already holds exactly that, so that an
// unchanged build unit keeps its time stamp and nothing is rebuilt.
// Written beside it and renamed, so a failed write never leaves half a
// unit.
void writeIfChanged(const std::string& path, const std::string& text) {
  std::string old;
  if (readAll(path, &old) && old == text) return;
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) fail("write " + tmp + ": " + lastError());
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    fail("rename " + tmp + " to " + path + ": " + lastError());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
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

  imprex::Imprex record;
  record.Package = args["--package"];
  if (args.count("--revision") != 0) {
    record.Revision = args["--revision"];
  } else {
    const std::string& file = args["--revision-file"];
    if (!readAll(file, &record.Revision))
      fail("read " + file + ": " + lastError());
    if (!record.Revision.empty() && record.Revision.back() == '\n') {
      record.Revision.pop_back();
    }
  }
  checkPackage(record.Package);
  checkLiteral("revision", record.Revision);
  if (const imprex::Error err = record.ParseChangelog(args["--changelog"]);
      !err.ok()) {
    fail(err.message());
  }
  checkLiteral("changelog version", record.ChangelogVersion);

  const imprex::Template* unit = imprex::internal::UnitSource();
  if (unit == nullptr) fail("the build unit template was not prepared");
  writeIfChanged(args["--output"], unit->Execute(record));
  return 0;
}
