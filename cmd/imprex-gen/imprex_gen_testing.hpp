// The fixture of imprex-gen's tests: runs of the built imprex-gen, with
// a time limit, in a fresh folder where its unit goes.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "testing/build_unit.hpp"
#include "testing/process.hpp"
#include "testing/temp_dir.hpp"

namespace harness {

inline bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class Spawner : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& content) {
    return tmp_.Write(name, content);
  }

  // The command that runs args[0], with a time limit of 30 s.
  static harness::Command Command(std::vector<std::string> args) {
    harness::Command c;
    c.program = args.at(0);
    c.argv = std::move(args);
    c.limit = std::chrono::seconds(30);
    return c;
  }

  std::unique_ptr<harness::Process> Start(std::vector<std::string> args) {
    return std::make_unique<harness::Process>(Command(std::move(args)));
  }

  Result Run(std::vector<std::string> args) {
    return Start(std::move(args))->Wait();
  }

  // imprex-gen with a changelog of the given text.
  Result Generate(const std::string& changelog, const std::string& package,
                  const std::string& revision) {
    return Run({IMPREX_GEN_BINARY, "--package", package, "--revision", revision,
                "--changelog", Write("CHANGELOG.md", changelog), "--output",
                Output()});
  }

  std::string Output() const { return dir_ + "/build_imprex.cpp"; }

  // imprex-gen's arguments with file for option, --changelog or
  // --revision-file, and a good value for the other input.
  std::vector<std::string> Reading(const std::string& option,
                                   const std::string& file) {
    std::vector<std::string> args = {
        IMPREX_GEN_BINARY, "--package", "main", "--output",
        Output(),          option,      file};
    if (option == "--changelog") {
      args.insert(args.end(), {"--revision", "0abc123"});
    } else {
      args.insert(args.end(),
                  {"--changelog", Write("CHANGELOG.md", "## [1.0]\n")});
    }
    return args;
  }

  harness::TempDir tmp_;
  const std::string dir_ = tmp_.path();
};

using ImprexGen = Spawner;

// The generated unit for a revision and version, as WritesTheUnit shows it.
inline std::string Unit(const std::string& revision,
                        const std::string& version) {
  return harness::ExpectedBuildUnit("main", revision, version);
}

}  // namespace harness
