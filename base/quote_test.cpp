#include "base/quote.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pronix::base {
namespace {

using namespace std::string_view_literals;

struct QuoteCase {
  std::string_view input;
  std::string_view quoted;
};

void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.quoted; }

class QuoteTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTest, Renders) {
  EXPECT_EQ(Quote(GetParam().input), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Ascii, QuoteTest,
    ::testing::Values(QuoteCase{"", R"("")"},
                      QuoteCase{"abc 123", R"("abc 123")"},
                      QuoteCase{"-r", R"("-r")"},
                      QuoteCase{"!#$%&'()*+,./:;<=>?@[]^_`{|}~",
                                R"("!#$%&'()*+,./:;<=>?@[]^_`{|}~")"},
                      QuoteCase{R"(say "hi")", R"("say \"hi\"")"},
                      QuoteCase{R"(a\b)", R"("a\\b")"},
                      QuoteCase{"a\tb", R"("a\tb")"},
                      QuoteCase{"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
                      QuoteCase{"\0"sv, R"("\x00")"},
                      QuoteCase{"\x01\x1b\x1f", R"("\x01\x1b\x1f")"},
                      // DEL is not below the space, so it takes the \u form.
                      QuoteCase{"\x7f", R"("\u007f")"}));

INSTANTIATE_TEST_SUITE_P(
    PrintableNonAscii, QuoteTest,
    ::testing::Values(
        QuoteCase{"\u00e9t\u00e9", "\"\u00e9t\u00e9\""},  // letters
        QuoteCase{"e\u0301", "\"e\u0301\""},              // combining mark
        QuoteCase{"a\u0903", "\"a\u0903\""},              // spacing mark
        QuoteCase{"1\u20dd", "\"1\u20dd\""},              // enclosing mark
        QuoteCase{"\u20ac5", "\"\u20ac5\""},              // currency symbol
        QuoteCase{"\u00bd\u0663", "\"\u00bd\u0663\""},    // numbers
        QuoteCase{"\u00ab\u2014\u00bb", "\"\u00ab\u2014\u00bb\""},  // punct.
        QuoteCase{"\U0001F600", "\"\U0001F600\""},  // four-byte symbol
        // A replacement character that was really in the text is printable.
        QuoteCase{"\xef\xbf\xbd", "\"\xef\xbf\xbd\""}));

INSTANTIATE_TEST_SUITE_P(
    NonPrintableNonAscii, QuoteTest,
    ::testing::Values(QuoteCase{"\u0085", R"("\u0085")"},  // control
                      QuoteCase{"\u00a0", R"("\u00a0")"},  // no-break space
                      QuoteCase{"\u3000", R"("\u3000")"},  // ideographic space
                      QuoteCase{"\u00ad", R"("\u00ad")"},  // soft hyphen
                      QuoteCase{"\u200b", R"("\u200b")"},  // format
                      QuoteCase{"\ufeff", R"("\ufeff")"},
                      QuoteCase{"\u2028\u2029", R"("\u2028\u2029")"},
                      QuoteCase{"\ue000", R"("\ue000")"},    // private use
                      QuoteCase{"\xcd\xb8", R"("\u0378")"},  // unassigned
                      QuoteCase{"\U000E0001", R"("\U000e0001")"},
                      QuoteCase{"\U000F0000", R"("\U000f0000")"},
                      QuoteCase{"\U0010FFFF", R"("\U0010ffff")"},
                      QuoteCase{"a\u00a0b", R"("a\u00a0b")"}));

INSTANTIATE_TEST_SUITE_P(
    InvalidUtf8, QuoteTest,
    ::testing::Values(
        QuoteCase{"\x80", R"("\x80")"}, QuoteCase{"\xff", R"("\xff")"},
        QuoteCase{"\xfe\xff", R"("\xfe\xff")"},
        // Overlong forms of "/" and of larger characters.
        QuoteCase{"\xc0\xaf", R"("\xc0\xaf")"},
        QuoteCase{"\xc1\xbf", R"("\xc1\xbf")"},
        QuoteCase{"\xe0\x80\xaf", R"("\xe0\x80\xaf")"},
        QuoteCase{"\xe0\x9f\xbf", R"("\xe0\x9f\xbf")"},
        QuoteCase{"\xf0\x80\x80\xaf", R"("\xf0\x80\x80\xaf")"},
        QuoteCase{"\xf0\x8f\xbf\xbf", R"("\xf0\x8f\xbf\xbf")"},
        // Surrogates, encoded as if they were characters.
        QuoteCase{"\xed\xa0\x80", R"("\xed\xa0\x80")"},
        QuoteCase{"\xed\xbf\xbf", R"("\xed\xbf\xbf")"},
        // Past U+10FFFF, and the old five-byte form.
        QuoteCase{"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
        QuoteCase{"\xf8\x88\x80\x80\x80", R"("\xf8\x88\x80\x80\x80")"},
        // Truncated sequences: decoding resumes at the byte after the bad
        // one, so a following character survives intact.
        QuoteCase{"\xe2\x82", R"("\xe2\x82")"},
        QuoteCase{"\xe2\x82"
                  "a",
                  R"("\xe2\x82a")"},
        QuoteCase{"\xe2\xe2\x82\xac", "\"\\xe2\u20ac\""},
        QuoteCase{"\xf0\x9f\x98", R"("\xf0\x9f\x98")"},
        QuoteCase{"\xc3", R"("\xc3")"}, QuoteCase{"a\xc3 b", R"("a\xc3 b")"},
        QuoteCase{"\xe9t\xe9", R"("\xe9t\xe9")"}));

// The two sides of each border between the classes of the rule: below the
// space or not, ASCII or not, printable or not, the length of the encoding,
// \u or \U, valid or not.
INSTANTIATE_TEST_SUITE_P(
    Borders, QuoteTest,
    ::testing::Values(
        QuoteCase{"\x1f\x20", R"("\x1f ")"},
        QuoteCase{"\x7e\x7f", R"("~\u007f")"},
        QuoteCase{"\xc2\x80", R"("\u0080")"},  // U+0080, two bytes
        QuoteCase{"\xc2\x9f\xc2\xa0\xc2\xa1", "\"\\u009f\\u00a0\u00a1\""},
        QuoteCase{"\xdf\xbf\xe0\xa0\x80", "\"\u07ff\u0800\""},  // two and three
        QuoteCase{"\xed\x9f\xbf", R"("\ud7ff")"},  // before the surrogates
        QuoteCase{"\xee\x80\x80", R"("\ue000")"},  // after them
        QuoteCase{"\xef\xbf\xbf", R"("\uffff")"},  // last of four digits
        QuoteCase{"\xf0\x90\x80\x80",
                  "\"\U00010000\""},  // four bytes, printable
        QuoteCase{"\xf0\x90\x80\x8c", R"("\U0001000c")"}));  // first of 8

}  // namespace
}  // namespace pronix::base
