// The generated build unit, as the tests of the template that holds it and
// of imprex-gen, which writes it, expect it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "imprex/build_unit.hpp"

namespace harness {

// The unit for a record of these three fields, byte for byte: the unit's
// text with each field's action replaced by the field, as plain text, not
// by the template engine under test.
inline std::string ExpectedBuildUnit(std::string_view package,
                                     std::string_view revision,
                                     std::string_view version) {
  std::string unit(imprex::internal::kUnitText);
  for (const auto& [action, value] :
       {std::pair{std::string_view("{{.Package}}"), package},
        std::pair{std::string_view("{{.Revision}}"), revision},
        std::pair{std::string_view("{{.ChangelogVersion}}"), version}}) {
    for (std::size_t at = unit.find(action); at != std::string::npos;
         at = unit.find(action, at + value.size())) {
      unit.replace(at, action.size(), value);
    }
  }
  return unit;
}

}  // namespace harness
