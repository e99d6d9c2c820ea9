/*
 * Parses a template into pieces, each holding literal text and a pointer to the Imprex field that
 * follows it, and executes it by joining texts and field values in order. Parse scans for each
 * "{{", counts the line breaks before it for error messages, and checks the action inside against
 * the known field names. It builds into a local vector, so a failed parse leaves the earlier
 * pieces in place. The last piece carries the trailing text and no field.
 */
#include "imprex/template.hpp"

#include <algorithm>
#include <utility>

#include "base/quote.hpp"

namespace imprex {
namespace {

constexpr std::string_view kOpen = "{{";
constexpr std::string_view kClose = "}}";

struct Field {
  std::string_view name;
  std::string Imprex::*member;
};

// The only names an action may use; the match is exact and case-sensitive, so "package" is
// unknown.
constexpr Field kFields[] = {
    {"Package", &Imprex::Package},
    {"Revision", &Imprex::Revision},
    {"ChangelogVersion", &Imprex::ChangelogVersion},
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

bool IsIdentifier(std::string_view s) {
  return !s.empty() && isLetter(s[0]) &&
         std::all_of(s.begin(), s.end(),
                     [](char c) { return isLetter(c) || isDigit(c); });
}

Template::Template(std::string name) : name_(std::move(name)) {}

Error Template::Parse(std::string_view text) {
  std::vector<Piece> parsed;
  // size_t, so counts past 2^31 lines stay exact; line is the 1-based line on which the current
  // action opens.
  std::size_t line = 1;
  const auto fail = [&](const std::string& message) -> Error {
    return Error("template: " + name_ + ":" + std::to_string(line) + ": " +
                 message);
  };
  for (;;) {
    const std::size_t open = text.find(kOpen);
    if (open == std::string_view::npos) {
      parsed.push_back({std::string(text), nullptr});
      break;
    }
    // Breaks inside an action are never added, since remove_prefix skips past it; a valid action
    // holds none, because one with a break fails as malformed.
    line += static_cast<std::size_t>(
        std::count(text.begin(), text.begin() + open, '\n'));
    // The search starts after the open, so the braces of "{{}" don't overlap and the action is
    // unclosed.
    const std::size_t close = text.find(kClose, open + kOpen.size());
    if (close == std::string_view::npos) return fail("unclosed action");

    const std::string_view action =
        text.substr(open, close + kClose.size() - open);
    const std::string_view inner = trimBlanks(action.substr(
        kOpen.size(), action.size() - kOpen.size() - kClose.size()));
    // Quoted only for a message: the package prepares its template at
    // every start of every program.
    const auto quoted = [action] { return pronix::base::Quote(action); };
    if (inner.empty()) return fail("empty action " + quoted());
    if (inner[0] != '.') {
      return fail("missing dot before the field name in action " + quoted());
    }
    const std::string_view field = inner.substr(1);
    if (!IsIdentifier(field)) {
      return fail("malformed action " + quoted() + ", want {{.Field}}");
    }
    const auto known =
        std::find_if(std::begin(kFields), std::end(kFields),
                     [&](const Field& f) { return f.name == field; });
    if (known == std::end(kFields)) {
      return fail("unknown field " + pronix::base::Quote(field) +
                  " in action " + quoted());
    }
    // The piece pairs the text before this action with its field; the text after it is left in
    // text for the next round.
    parsed.push_back({std::string(text.substr(0, open)), known->member});
    text.remove_prefix(close + kClose.size());
  }
  pieces_ = std::move(parsed);
  return {};
}

std::string Template::Execute(const Imprex& record) const {
  std::string out;
  for (const Piece& p : pieces_) {
    out += p.text;
    // The field's value is appended as it is, so braces in a value are never expanded.
    if (p.field != nullptr) out += record.*p.field;
  }
  return out;
}

}  // namespace imprex
