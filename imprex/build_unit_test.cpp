/*
 * Tests the build-unit template and its checks. The template is prepared by the package's start-up
 * before any test runs. Its text is pinned by a digest. Filling it is compared with the test
 * harness's expected unit. BuildUnit is shown to accept plain records and to refuse each kind of
 * bad value with an exact message, leaving the output string untouched.
 */
#include "imprex/build_unit.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "imprex/template.hpp"
#include "pronix/imprex.hpp"
#include "testing/build_unit.hpp"
#include "testing/print_error.hpp"

namespace imprex {
namespace {

// Holds only because StartUp, a constructor function, called PrepareUnitSource before main;
// otherwise UnitSource stays null.
TEST(UnitSource, IsPreparedAtStartUp) {
  const Template* unit = internal::UnitSource();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->Name(), "main");
}

// Every program's build unit is this text filled in, so a change to it
// changes what imprex-gen writes for every program: one made on purpose
// comes with its new digest (64-bit FNV-1a of the text's bytes) here.
TEST(UnitSource, KeepsItsText) {
  // The 64-bit FNV-1a offset basis. Each byte is XORed in, then multiplied by the FNV prime,
  // wrapping modulo 2^64. The cast to unsigned char keeps bytes from 0x80 up from being
  // sign-extended.
  std::uint64_t digest = 0xcbf29ce484222325;
  for (const char c : internal::kUnitText) {
    digest = (digest ^ std::uint64_t{static_cast<unsigned char>(c)}) *
             std::uint64_t{0x100000001b3};
  }
  EXPECT_EQ(digest, 0xf0ae9e835a57fec1u) << internal::kUnitText;
}

TEST(UnitSource, FillsTheBuildUnit) {
  const Template* unit = internal::UnitSource();
  ASSERT_NE(unit, nullptr);
  const Imprex record{"main", "1a2b3c4", "0.1.0"};
  EXPECT_EQ(unit->Execute(record),
            harness::ExpectedBuildUnit("main", "1a2b3c4", "0.1.0"));
}

TEST(BuildUnit, FillsTheTemplateWithTheRecord) {
  for (const Imprex& record :
       {Imprex{"main", "1a2b3c4", "0.1.0"}, Imprex{"my_pkg2", "0000000", ""},
        Imprex{"a", "r", "1.0?\?a\u00e9"}}) {
    std::string unit;
    EXPECT_EQ(internal::BuildUnit(record, &unit), Error()) << record.Package;
    EXPECT_EQ(unit, harness::ExpectedBuildUnit(record.Package, record.Revision,
                                               record.ChangelogVersion));
  }
}

// The package is looked at first, then the revision, then the version;
// a refused record leaves the unit as it was.
TEST(BuildUnit, RefusesWhatCannotStandInTheUnit) {
  const std::string tail =
      ", which cannot stand in a C++ string literal unescaped";
  const std::string no_name =
      " is not a name of letters, digits and single underscores that starts "
      "with a letter and ends without an underscore";
  // The first case's revision and version are bad as well, so only a package checked first yields
  // its message. The seventh case shows the revision is checked before the version.
  struct Case {
    Imprex record;
    std::string err;
  } cases[] = {
      {{"my-pkg", "a\"", "\\"}, "package \"my-pkg\"" + no_name},
      {{"", "", ""}, "package \"\"" + no_name},
      {{"main_", "", ""}, "package \"main_\"" + no_name},
      {{"a__b", "", ""}, "package \"a__b\"" + no_name},
      {{"_main", "", ""}, "package \"_main\"" + no_name},
      {{"1main", "", ""}, "package \"1main\"" + no_name},
      {{"main", "a\"", "\\"}, "revision \"a\\\"\" holds a double quote" + tail},
      {{"main", "0abc", "1.0\\"},
       "changelog version \"1.0\\\\\" holds a backslash" + tail},
      {{"main", "0abc", "a\r"},
       "changelog version \"a\\r\" holds a line break" + tail},
      {{"main", "0abc", "1\u2028"},
       "changelog version \"1\\u2028\" holds a line break" + tail},
      {{"main", "0abc\x01", ""},
       "revision \"0abc\\x01\" holds a control character" + tail},
      {{"main", "0abc", "1\u0085"},
       "changelog version \"1\\u0085\" holds a control character" + tail},
      {{"main", "?\?=", ""}, "revision \"?\?=\" holds a trigraph" + tail},
      {{"main", "0abc", "1\u202e"},
       "changelog version \"1\\u202e\" holds a bidirectional control "
       "character" +
           tail},
      {{"main", "0abc", "1\xff"},
       "changelog version \"1\\xff\" holds a byte that is not UTF-8" + tail},
  };
  for (const Case& c : cases) {
    // Any write by a refused call would replace "old", so the second expectation catches it.
    std::string unit = "old";
    EXPECT_EQ(internal::BuildUnit(c.record, &unit).message(), c.err);
    EXPECT_EQ(unit, "old") << c.err;
  }
}

}  // namespace
}  // namespace imprex
