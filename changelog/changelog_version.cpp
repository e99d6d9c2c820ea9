// changelog-version FILE: prints the version that the changelog FILE
// states, with no line break, as a build unit would be stamped with it; on
// failure prints the reader's message and exits 1. Built when pronix is
// configured, so that the project's own version, and every script that
// needs a changelog's version, ask the reader itself.
#include <unistd.h>

#include <string>

#include "base/write.hpp"
#include "pronix/changelog.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    pronix::base::WriteAll(STDERR_FILENO, "usage: changelog-version FILE\n");
    return 2;
  }
  imprex::Imprex record;
  if (const imprex::Error err = imprex::ParseChangelog(record, argv[1]);
      !err.ok()) {
    pronix::base::WriteAll(STDERR_FILENO,
                           std::string(argv[1]) + ": " + err.message() + "\n");
    return 1;
  }
  pronix::base::WriteAll(STDOUT_FILENO, record.ChangelogVersion);
  return 0;
}
