/*
 * Tests Template against a fixed record: valid texts expand each action to its field, values are
 * inserted verbatim, each kind of malformed action yields its exact message with the line where
 * the action opens, and a failed Parse keeps the previously parsed pieces.
 */
#include "imprex/template.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "testing/print_error.hpp"

namespace imprex {
namespace {

// The three values differ, so a field read through the wrong member pointer shows in the output.
const Imprex kRecord{"pkg", "abc1234", "1.0"};

// Covers an empty text, text with stray single braces and a lone "}}", blanks and a tab inside the
// braces, and one field used twice.
TEST(Template, FillsEachActionWithItsField) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"", ""},
      {"plain } text { only }}\n", "plain } text { only }}\n"},
      {"{{.Package}}", "pkg"},
      {"{{.Package}}/{{.Revision}}/{{.ChangelogVersion}}/{{.Package}}",
       "pkg/abc1234/1.0/pkg"},
      {"a{{ .Revision\t}}b", "aabc1234b"},
      {"x{{.ChangelogVersion}}{{.ChangelogVersion}}\n", "x1.01.0\n"},
  };
  for (const Case& c : cases) {
    Template t("t");
    ASSERT_EQ(t.Parse(c.text), Error()) << c.text;
    EXPECT_EQ(t.Execute(kRecord), c.want) << c.text;
  }
}

// Values are text, never template: braces in them stay as they are.
TEST(Template, InsertsValuesUnchanged) {
  Template t("t");
  ASSERT_EQ(t.Parse("[{{.Package}}]"), Error());
  // The package value holds an action, a quote, a backslash and a line break; Execute must neither
  // parse nor escape any of them.
  const Imprex odd{"{{.Revision}}\"\\\n", "r", "v"};
  EXPECT_EQ(t.Execute(odd), "[{{.Revision}}\"\\\n]");
}

TEST(Template, ReportsMalformedActions) {
  struct Case {
    std::string text, err;
  } cases[] = {
      {"a {{.Package", "template: t:1: unclosed action"},
      {"\n\n{{.Package}} {{", "template: t:3: unclosed action"},
      {"{{.Package}", "template: t:1: unclosed action"},
      {"{{}}", "template: t:1: empty action \"{{}}\""},
      {"{{  }}", "template: t:1: empty action \"{{  }}\""},
      {"x\n{{Package}}",
       "template: t:2: missing dot before the field name in action "
       "\"{{Package}}\""},
      {"{{.}}", "template: t:1: malformed action \"{{.}}\", want {{.Field}}"},
      {"{{. Package}}",
       "template: t:1: malformed action \"{{. Package}}\", want {{.Field}}"},
      // A field name is an identifier: a digit may follow its first
      // character, not be it.
      {"{{.1Package}}",
       "template: t:1: malformed action \"{{.1Package}}\", want {{.Field}}"},
      {"{{.Package2}}",
       "template: t:1: unknown field \"Package2\" in action \"{{.Package2}}\""},
      {"{{.Package.Name}}",
       "template: t:1: malformed action \"{{.Package.Name}}\", want "
       "{{.Field}}"},
      {"{{.Pack\nage}}",
       "template: t:1: malformed action \"{{.Pack\\nage}}\", want {{.Field}}"},
      {"{{{.Package}}",
       "template: t:1: missing dot before the field name in action "
       "\"{{{.Package}}\""},
      {"{{.Version}}",
       "template: t:1: unknown field \"Version\" in action \"{{.Version}}\""},
      {"{{.package}}",
       "template: t:1: unknown field \"package\" in action \"{{.package}}\""},
      {"{{.Package}}\n{{.Bogus}}",
       "template: t:2: unknown field \"Bogus\" in action \"{{.Bogus}}\""},
  };
  for (const Case& c : cases) {
    Template t("t");
    EXPECT_EQ(t.Parse(c.text).message(), c.err)
        << testing::PrintToString(c.text);
  }
}

TEST(Template, FailedParseKeepsTheOldText) {
  Template t("main");
  ASSERT_EQ(t.Parse("{{.Revision}}"), Error());
  // The second action fails after the first one has parsed; Execute below still gives the output
  // of the first text.
  EXPECT_EQ(t.Parse("{{.Revision}} {{.X}}").message(),
            "template: main:1: unknown field \"X\" in action \"{{.X}}\"");
  EXPECT_EQ(t.Execute(kRecord), "abc1234");
}

}  // namespace
}  // namespace imprex
