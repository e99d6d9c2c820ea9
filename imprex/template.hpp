// A text template whose actions {{.Package}}, {{.Revision}} and
// {{.ChangelogVersion}} stand for the fields of a build record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pronix/imprex.hpp"

namespace imprex {

// Whether s is an identifier of ASCII letters, digits and underscores that
// does not start with a digit, as a field name in an action must be.
bool IsIdentifier(std::string_view s);

class Template {
 public:
  // An empty template; name appears in its parse errors.
  explicit Template(std::string name);

  // Parses text, with "{{" and "}}" around each action; an action is a dot
  // and a field name, with optional blanks inside the braces. Returns an
  // error naming the template, the line and the action for an unclosed,
  // empty or malformed action or an unknown field; the template is then
  // left as it was.
  Error Parse(std::string_view text);

  // Returns the parsed text with each action replaced by the field's text,
  // unchanged.
  std::string Execute(const Imprex& record) const;

  const std::string& Name() const { return name_; }

 private:
  struct Piece {
    std::string text;                      // the text before the action
    std::string Imprex::*field = nullptr;  // none after the last text
  };

  std::string name_;
  std::vector<Piece> pieces_;
};

}  // namespace imprex
