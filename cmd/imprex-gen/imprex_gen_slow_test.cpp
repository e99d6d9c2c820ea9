// The units that imprex-gen writes, compiled by g++ and clang++: a second
// or so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cmd/imprex-gen/imprex_gen_testing.hpp"
#include "testing/expect.hpp"
#include "testing/process.hpp"

namespace {

using harness::Exists;
using harness::ImprexGen;
using harness::ReadFile;
using harness::Result;
using harness::Unit;

// The neighbours of the values refused above stand unchanged, and the
// units that hold them compile without a warning under both compilers.
// One source includes them all, each in a namespace of its own, for the
// compilers' start-up is the cost.
TEST_F(ImprexGen, KeepsTheNeighboursOfThoseValuesAndTheirUnitsCompile) {
  const std::string units = dir_ + "/units";
  ASSERT_EQ(mkdir(units.c_str(), 0700), 0);
  std::string all = "#include <pronix/imprex.hpp>\n";
  int count = 0;
  for (const std::string value :
       {"1.0?\?",      "?\?a",   "?=?/",    "?\?",        "\u202f",
        "\u2065x",     "\u206a", "1\u00e9", "~",          "\u00a0",
        "\u00ff",      "\u2027", "\u2030",  "\u200d",     "\u2010",
        "\u061b",      "\u061d", "\u0610",  "\U0001f600", "\U0010fffd",
        "\xef\xbf\xbd"}) {
    const Result r = Generate("## [" + value + "]\n", "main", "0abc123");
    EXPECT_EQ(r.status, 0) << value << r.err;
    EXPECT_EQ(ReadFile(Output()), Unit("0abc123", value)) << value;
    const std::string n = std::to_string(count++);
    ASSERT_EQ(std::rename(Output().c_str(), (units + "/" + n).c_str()), 0);
    all += "namespace unit" + n + " {\n#include \"" + n + "\"\n}\n";
  }
  const std::string source = tmp_.Write("units/all.cpp", all);
  // The installed headers, and the one that the build writes beside them.
  const std::string include =
      std::string("-I") + PRONIX_SOURCE_DIR + "/include";
  const std::string generated =
      std::string("-I") + PRONIX_BINARY_DIR + "/include";
  // The two compilers run side by side.
  const std::string compilers[] = {"g++", "clang++"};
  std::vector<std::unique_ptr<harness::Process>> runs;
  for (const std::string& compiler : compilers) {
    harness::Command c = harness::Args(
        compiler,
        {"-std=c++20", "-fsyntax-only", "-Werror", include, generated, source});
    if (compiler == "g++")
      c.argv.insert(c.argv.end(), {"-Wall", "-Wbidi-chars=any"});
    c.limit = std::chrono::seconds(60);
    runs.push_back(std::make_unique<harness::Process>(c));
  }
  for (std::size_t i = 0; i < std::size(compilers); ++i) {
    const Result r = runs[i]->Wait();
    EXPECT_EQ(r.status, 0) << compilers[i];
    EXPECT_EQ(r.err, "") << compilers[i];
  }
}

}  // namespace
