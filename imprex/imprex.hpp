// The build record: which package, source revision and version a program
// was built from.
#pragma once

#include <string>

namespace imprex {

struct Imprex {
  std::string Package;           // the package the build unit belongs to
  std::string Revision;          // abbreviated source revision
  std::string ChangelogVersion;  // the version the changelog states
};

}  // namespace imprex
