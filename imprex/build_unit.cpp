#include "imprex/build_unit.hpp"

#include <unistd.h>

#include <string>
#include <string_view>

#include "base/quote.hpp"
#include "base/start_up.hpp"
#include "base/utf8.hpp"
#include "base/write.hpp"
#include "imprex/internal.hpp"
#include "imprex/template.hpp"

namespace imprex {
namespace {

constinit const Template* unitSource = nullptr;

// Line 1 appends "_package" to the name, so a double or trailing
// underscore would make it a name reserved to the implementation, and a
// leading one, before a capital, too.
Error checkPackage(std::string_view name) {
  const bool ok = IsIdentifier(name) && name[0] != '_' && name.back() != '_' &&
                  name.find("__") == std::string_view::npos;
  if (ok) return {};
  return Error("package " + pronix::base::Quote(name) +
               " is not a name of letters, digits and single underscores "
               "that starts with a letter and ends without an underscore");
}

// Why the text at the start of rest cannot stand in a string literal
// unescaped, or null; *length is set to the bytes that were looked at. A
// trigraph is replaced before the literal is read (or, with
// -Werror=trigraphs, fails the build); a bidirectional control or mark
// makes the source read otherwise than it compiles (-Wbidi-chars); clang
// warns of bytes that are not UTF-8 (-Winvalid-source-encoding); a C1
// control reaches the terminal of whoever shows the unit, and U+2028 and
// U+2029 end a line for many a reader.
const char* literalProblem(std::string_view rest, std::size_t* length) {
  *length = 1;
  const auto c = static_cast<unsigned char>(rest[0]);
  if (c == '"') return "a double quote";
  if (c == '\\') return "a backslash";
  if (c == '\n' || c == '\r') return "a line break";
  if (c < 0x20 || c == 0x7f) return "a control character";
  if (rest.starts_with("??") && rest.size() >= 3 &&
      std::string_view("=/'()!<>-").find(rest[2]) != std::string_view::npos) {
    return "a trigraph";
  }
  if (c < 0x80) return nullptr;
  char32_t cp = 0;
  *length = pronix::base::DecodeUtf8(rest, &cp);
  if (*length == 0) return "a byte that is not UTF-8";
  if (cp <= 0x9f) return "a control character";
  if (cp == 0x2028 || cp == 0x2029) return "a line break";
  if (cp == 0x061c || cp == 0x200e || cp == 0x200f ||
      (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069)) {
    return "a bidirectional control character";
  }
  return nullptr;
}

Error checkLiteral(std::string_view what, std::string_view value) {
  for (std::size_t i = 0, length = 0; i < value.size(); i += length) {
    if (const char* reason = literalProblem(value.substr(i), &length)) {
      return Error(std::string(what) + " " + pronix::base::Quote(value) +
                   " holds " + reason +
                   ", which cannot stand in a C++ string literal unescaped");
    }
  }
  return {};
}

}  // namespace

namespace internal {

Error BuildUnit(const Imprex& record, std::string* unit) {
  if (Error err = checkPackage(record.Package); !err.ok()) return err;
  if (Error err = checkLiteral("revision", record.Revision); !err.ok()) {
    return err;
  }
  if (Error err = checkLiteral("changelog version", record.ChangelogVersion);
      !err.ok()) {
    return err;
  }
  if (unitSource == nullptr) {
    return Error("the build unit template was not prepared");
  }
  *unit = unitSource->Execute(record);
  return {};
}

const Template* UnitSource() { return unitSource; }

Error PrepareUnitSource() {
  static Template prepared("main");
  if (Error err = prepared.Parse(kUnitText); !err.ok()) return err;
  unitSource = &prepared;
  return {};
}

// The package's start-up runs before that of every module that uses it:
// before the word generator's and before a build unit's, which has no
// priority.
[[gnu::constructor(pronix::base::kImprexStartUp)]] void StartUp() {
  if (const Error err = PrepareUnitSource(); !err.ok()) {
    static_cast<void>(
        pronix::base::WriteAll(STDERR_FILENO, err.message() + "\n"));
    CallExit(1);
  }
}

}  // namespace internal
}  // namespace imprex
