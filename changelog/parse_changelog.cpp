#include <pronix/imprex.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "changelog/read_file.hpp"

namespace imprex {

Error Imprex::ParseChangelog(std::string_view file) {
  std::string content;
  if (Error err = internal::ReadFile(file, &content); !err.ok()) return err;
  std::string version;
  Error err = NewChangelog(content).Version(&version);
  ChangelogVersion = std::move(version);
  return err;
}

}  // namespace imprex
