/*
 * Tests FlagSet through its public calls on argument vectors. Parameterized cases each build a
 * fresh Options, parse one vector, and compare the stored values, the leftover Args() and the
 * error message with the row. Further tests cover how values are stored when a parse fails,
 * registered help names, case sensitivity, the layout and order of Usage(), and the exit behaviour
 * of kExit sets. Death tests run their registrations inside the child, so the process-wide
 * CommandLine() set stays unregistered for the other tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "pronix/flag.hpp"
#include "testing/capture.hpp"
#include "testing/expect.hpp"

namespace pronix::flag {
namespace {

using Args = std::vector<std::string_view>;
using harness::Exactly;

// The tests' own options, of the kinds a program registers: two integers
// with defaults, a boolean of one letter, and two booleans whose names
// share a prefix (v and vv).
struct Values {
  bool show = false;        // -v
  bool verbose = false;     // -vv
  // The defaults 3 and 2 come back unchanged in every OkCase row that does not name -p or -d, and
  // kUsage shows them as "(default 3)" and "(default 2)".
  std::int64_t prefix = 3;  // -p
  std::int64_t digits = 2;  // -d
  bool repeat = false;      // -r
};

// Kept apart from the count options so that UsageTest can register the two groups in reverse order
// and still expect kUsage.
void AddShowOptions(FlagSet& set, Values& v) {
  set.Bool(&v.show, "v", "show what it is");
  set.Bool(&v.verbose, "vv", "show it with details");
}

// Together with AddShowOptions this registers all five options; no -h or -help is registered, so
// those names reach the built-in help handling.
void AddCountOptions(FlagSet& set, Values& v) {
  set.Int64(&v.prefix, "p", "letters in front");
  set.Int64(&v.digits, "d", "digits behind");
  set.Bool(&v.repeat, "r", "do it again");
}

// Their usage text: one entry each, in byte order of the names.
const std::string kUsage =
    "Usage of ./prog:\n"
    "  -d int\n"
    "    \tdigits behind (default 2)\n"
    "  -p int\n"
    "    \tletters in front (default 3)\n"
    "  -r\tdo it again\n"
    "  -v\tshow what it is\n"
    "  -vv\n"
    "    \tshow it with details\n";

// The five options on a set of their own, registered v, vv, p, d, r.
struct Options : Values {
  // kContinue makes Parse return its Error instead of exiting, and ContinueWritesNothing expects
  // it to leave stderr empty; "./prog" becomes the header line of kUsage.
  FlagSet set{"./prog", ErrorHandling::kContinue};
  // Registration order here is v, vv, p, d, r, which is not the byte order kUsage lists them in.
  Options() {
    AddShowOptions(set, *this);
    AddCountOptions(set, *this);
  }
};

// Names a case readably, with control bytes escaped.
std::string Join(const Args& args) {
  // The empty vector of the first Values row would otherwise print as nothing at all.
  if (args.empty()) return "(no arguments)";
  std::string out;
  for (std::string_view a : args) {
    if (!out.empty()) out += ' ';
    // PrintToString quotes each argument and escapes control bytes, so a row such as "--vv=\x01"
    // is still readable in the test name.
    out += ::testing::PrintToString(std::string(a));
  }
  return out;
}

// ---- Successful parses ----------------------------------------------------

struct OkCase {
  // The arguments handed to Parse; the fields below are the expected results.
  Args args;
  std::int64_t prefix;
  std::int64_t digits;
  bool repeat;
  bool show;
  // What Args() must return afterwards. No field covers -vv because no row sets it, and the test
  // checks that it stays false.
  Args rest;
};

// Found through argument-dependent lookup, so gtest labels each parameter by its joined arguments
// instead of dumping raw bytes.
void PrintTo(const OkCase& c, std::ostream* os) { *os << Join(c.args); }

class ParseOkTest : public ::testing::TestWithParam<OkCase> {};

TEST_P(ParseOkTest, StoresValuesAndKeepsRest) {
  const OkCase& c = GetParam();
  Options o;
  const Error err = o.set.Parse(c.args);
  EXPECT_TRUE(err.ok());
  // A successful parse carries an empty message, not merely ok().
  EXPECT_EQ(err.message(), "");
  EXPECT_EQ(o.prefix, c.prefix);
  EXPECT_EQ(o.digits, c.digits);
  EXPECT_EQ(o.repeat, c.repeat);
  EXPECT_EQ(o.show, c.show);
  EXPECT_FALSE(o.verbose);
  // Args() holds the arguments left once option parsing stops, compared element by element.
  EXPECT_EQ(o.set.Args(), c.rest);
}

// The lowest int64 is written out in two rows to show it parses both as a separate argument and
// after '='.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The accepted value spellings: one or two dashes, value separate or after '=', and a radix chosen
// by prefix, so "010" reads as 8 (octal) and "0x3" reads as 3.
INSTANTIATE_TEST_SUITE_P(
    Values, ParseOkTest,
    ::testing::Values(
        OkCase{{}, 3, 2, false, false, {}},
        OkCase{{"-p", "4"}, 4, 2, false, false, {}},
        OkCase{{"-p=4"}, 4, 2, false, false, {}},
        OkCase{{"--p", "4"}, 4, 2, false, false, {}},
        OkCase{{"--p=4"}, 4, 2, false, false, {}},
        OkCase{{"-p", "010"}, 8, 2, false, false, {}},
        OkCase{{"-p", "0x3"}, 3, 2, false, false, {}},
        OkCase{{"-p", "0X3"}, 3, 2, false, false, {}},
        OkCase{{"-p", "+2"}, 2, 2, false, false, {}},
        OkCase{{"-p", "-0"}, 0, 2, false, false, {}},
        // The next argument is the value even when it looks like an option.
        OkCase{{"-p", "-3"}, -3, 2, false, false, {}},
        OkCase{{"-p", "0", "-d", "0"}, 0, 0, false, false, {}},
        OkCase{{"-d", "-9223372036854775808"}, 3, kMin, false, false, {}},
        OkCase{{"-d=-9223372036854775808"}, 3, kMin, false, false, {}},
        OkCase{{"-v", "-p", "7", "-r"}, 7, 2, true, true, {}}));

// A later occurrence overwrites an earlier one. For example, "-p 5 -p 2" leaves 2, and "-r=0 -r"
// ends true because the bare -r sets rather than toggles.
INSTANTIATE_TEST_SUITE_P(
    Repeats, ParseOkTest,
    ::testing::Values(OkCase{{"-p", "5", "-p", "2"}, 2, 2, false, false, {}},
                      OkCase{{"-r", "-r=false"}, 3, 2, false, false, {}},
                      OkCase{{"-r=0", "-r"}, 3, 2, true, false, {}},
                      OkCase{{"-r", "--r=f", "-r=T"}, 3, 2, true, false, {}},
                      // A bool without a value is set, never toggled.
                      OkCase{{"-r", "-r"}, 3, 2, true, false, {}},
                      OkCase{{"-r=true", "-r"}, 3, 2, true, false, {}},
                      OkCase{{"-v", "-v"}, 3, 2, false, true, {}}));

// The six true and six false spellings. Each false row sets -r first, so a word that failed to
// clear it would leave true and show up.
INSTANTIATE_TEST_SUITE_P(
    BoolWords, ParseOkTest,
    ::testing::Values(OkCase{{"-r=1"}, 3, 2, true, false, {}},
                      OkCase{{"-r=t"}, 3, 2, true, false, {}},
                      OkCase{{"-r=T"}, 3, 2, true, false, {}},
                      OkCase{{"-r=TRUE"}, 3, 2, true, false, {}},
                      OkCase{{"-r=true"}, 3, 2, true, false, {}},
                      OkCase{{"-r=True"}, 3, 2, true, false, {}},
                      OkCase{{"-r", "-r=0"}, 3, 2, false, false, {}},
                      OkCase{{"-r", "-r=f"}, 3, 2, false, false, {}},
                      OkCase{{"-r", "-r=F"}, 3, 2, false, false, {}},
                      OkCase{{"-r", "-r=FALSE"}, 3, 2, false, false, {}},
                      OkCase{{"-r", "-r=false"}, 3, 2, false, false, {}},
                      OkCase{{"-r", "-r=False"}, 3, 2, false, false, {}}));

// Parsing stops at the first argument that is not an option: a plain word, "-", an empty string,
// or "--", which alone is consumed. For example, "-p 4 x -p 5" stores 4 and leaves x, -p, 5
// unread.
INSTANTIATE_TEST_SUITE_P(
    StopsParsing, ParseOkTest,
    ::testing::Values(
        // A bool never takes the next argument, which then ends the options.
        OkCase{{"-r", "false"}, 3, 2, true, false, {"false"}},
        OkCase{{"word", "-v"}, 3, 2, false, false, {"word", "-v"}},
        OkCase{{"--", "-v"}, 3, 2, false, false, {"-v"}},
        OkCase{{"-r", "--"}, 3, 2, true, false, {}},
        OkCase{{"-", "-v"}, 3, 2, false, false, {"-", "-v"}},
        OkCase{{"", "-v"}, 3, 2, false, false, {"", "-v"}},
        OkCase{
            {"-p", "4", "x", "-p", "5"}, 4, 2, false, false, {"x", "-p", "5"}},
        // Only the first "--" is consumed.
        OkCase{{"--", "--", "-r"}, 3, 2, false, false, {"--", "-r"}}));

// ---- Errors and help --------------------------------------------------------

struct FailCase {
  Args args;
  // Compared even for help requests, whose message only identifies the outcome.
  std::string_view message;  // for a help request, not shown to the user
};

// Same readable naming as for OkCase.
void PrintTo(const FailCase& c, std::ostream* os) { *os << Join(c.args); }

class ParseFailTest : public ::testing::TestWithParam<FailCase> {};

TEST_P(ParseFailTest, ReportsOutcome) {
  const FailCase& c = GetParam();
  Options o;
  const Error err = o.set.Parse(c.args);
  // The message is checked before ok() so that a mismatch reports the full text first.
  EXPECT_EQ(err.message(), c.message);
  EXPECT_FALSE(err.ok());
}

// Messages quote the value with escapes ("a\tb", inner quotes backslashed). Which reason appears
// depends on which fault comes first: twenty 9s overflow before the 'z', while a leading 'z' fails
// at once.
INSTANTIATE_TEST_SUITE_P(
    BadIntValue, ParseFailTest,
    ::testing::Values(
        FailCase{{"-p", "08"},
                 R"(invalid value "08" for flag -p: parse error)"},
        FailCase{{"-p", "0b11"},
                 R"(invalid value "0b11" for flag -p: parse error)"},
        FailCase{{"-p", "1_000"},
                 R"(invalid value "1_000" for flag -p: parse error)"},
        FailCase{{"-p", "3.0"},
                 R"(invalid value "3.0" for flag -p: parse error)"},
        FailCase{{"-p", "0x"},
                 R"(invalid value "0x" for flag -p: parse error)"},
        FailCase{{"-p", "+"}, R"(invalid value "+" for flag -p: parse error)"},
        FailCase{{"-p="}, R"(invalid value "" for flag -p: parse error)"},
        FailCase{{"-p", ""}, R"(invalid value "" for flag -p: parse error)"},
        FailCase{{"-p", "-r"},
                 R"(invalid value "-r" for flag -p: parse error)"},
        FailCase{{"--d=x=1"},
                 R"(invalid value "x=1" for flag -d: parse error)"},
        FailCase{{"-p", "a\tb"},
                 R"(invalid value "a\tb" for flag -p: parse error)"},
        FailCase{{"-p", "say \"3\""},
                 R"(invalid value "say \"3\"" for flag -p: parse error)"},
        FailCase{
            {"-d", "9223372036854775808"},
            R"(invalid value "9223372036854775808" for flag -d: value out of range)"},
        FailCase{
            {"--d=-9223372036854775809"},
            R"(invalid value "-9223372036854775809" for flag -d: value out of range)"},
        FailCase{
            {"-d", "99999999999999999999z"},
            R"(invalid value "99999999999999999999z" for flag -d: value out of range)"},
        FailCase{
            {"-d", "z99999999999999999999"},
            R"(invalid value "z99999999999999999999" for flag -d: parse error)"}));

// Unknown names are reported without the leading dashes and without anything after '='. Combined
// letters (-rv) and attached values (-p5) are not split. Parsing stops at the first error: "-v -x
// -p" reports -x, not the missing value for -p. Three dashes, or a name starting with '=', is bad
// syntax.
INSTANTIATE_TEST_SUITE_P(
    OtherErrors, ParseFailTest,
    ::testing::Values(
        FailCase{{"-r=yes"},
                 R"(invalid boolean value "yes" for -r: parse error)"},
        FailCase{{"-r="}, R"(invalid boolean value "" for -r: parse error)"},
        FailCase{{"--vv=\x01"},
                 R"(invalid boolean value "\x01" for -vv: parse error)"},
        FailCase{{"-p"}, "flag needs an argument: -p"},
        FailCase{{"-r", "--p"}, "flag needs an argument: -p"},
        FailCase{{"-x"}, "flag provided but not defined: -x"},
        FailCase{{"--x=1"}, "flag provided but not defined: -x"},
        FailCase{{"-x=1"}, "flag provided but not defined: -x"},
        FailCase{{"-rv"}, "flag provided but not defined: -rv"},
        FailCase{{"-p5"}, "flag provided but not defined: -p5"},
        FailCase{{"-P"}, "flag provided but not defined: -P"},
        FailCase{{"-H"}, "flag provided but not defined: -H"},
        FailCase{{"-v", "-x", "-p"}, "flag provided but not defined: -x"},
        FailCase{{"-x", "-y"}, "flag provided but not defined: -x"},
        FailCase{{"---p"}, "bad flag syntax: ---p"},
        FailCase{{"---"}, "bad flag syntax: ---"},
        FailCase{{"-="}, "bad flag syntax: -="},
        FailCase{{"--=3"}, "bad flag syntax: --=3"},
        FailCase{{"-=p=3"}, "bad flag syntax: -=p=3"}));

// -h and -help count as help with one or two dashes and even with a value. Nothing after them is
// read, so "-r -h -x" is help, not an unknown -x.
INSTANTIATE_TEST_SUITE_P(
    Help, ParseFailTest,
    ::testing::Values(FailCase{{"-h"}, "flag: help requested"},
                      FailCase{{"-help"}, "flag: help requested"},
                      FailCase{{"--help"}, "flag: help requested"},
                      FailCase{{"--h"}, "flag: help requested"},
                      FailCase{{"-help=1"}, "flag: help requested"},
                      FailCase{{"-h="}, "flag: help requested"},
                      FailCase{{"-r", "-h", "-x"}, "flag: help requested"}));

// Values are stored as each option is read, so a later failure does not undo -p 7 or -r. The bad
// -d value leaves digits at 2.
TEST(FlagSetTest, ValuesReadBeforeAnErrorAreAlreadyStored) {
  Options o;
  EXPECT_FALSE(o.set.Parse(Args{"-p", "7", "-r", "-d", "x"}).ok());
  EXPECT_EQ(o.prefix, 7);
  EXPECT_TRUE(o.repeat);
  EXPECT_EQ(o.digits, 2);  // the faulty value leaves it untouched
}

// Once registered, "h" and "help" lose their special meaning: -h sets the bool and --help takes 12
// as an ordinary int value.
TEST(FlagSetTest, RegisteredHelpNamesAreOrdinaryOptions) {
  bool h = false;
  std::int64_t help = 0;
  FlagSet set("prog", ErrorHandling::kContinue);
  set.Bool(&h, "h", "a bool called h");
  set.Int64(&help, "help", "an int called help");
  EXPECT_TRUE(set.Parse(Args{"-h", "--help", "12"}).ok());
  EXPECT_TRUE(h);
  EXPECT_EQ(help, 12);
}

// Only the upper-case variable changes, so -X and -x are distinct options.
TEST(FlagSetTest, NamesAreCaseSensitive) {
  bool lower = false;
  bool upper = false;
  FlagSet set("prog", ErrorHandling::kContinue);
  set.Bool(&lower, "x", "lower");
  set.Bool(&upper, "X", "upper");
  EXPECT_TRUE(set.Parse(Args{"-X"}).ok());
  EXPECT_FALSE(lower);
  EXPECT_TRUE(upper);
}

// Neither registering nor an empty parse writes to the variables. The set only records their
// defaults, here true and -5.
TEST(FlagSetTest, RegistrationLeavesVariablesAlone) {
  bool on = true;
  std::int64_t n = -5;
  FlagSet set("prog", ErrorHandling::kContinue);
  set.Bool(&on, "on", "u");
  set.Int64(&n, "n", "u");
  EXPECT_TRUE(on);
  EXPECT_EQ(n, -5);
  EXPECT_TRUE(set.Parse(Args{}).ok());
  EXPECT_TRUE(on);
  EXPECT_EQ(n, -5);
}

// Each Parse replaces Args(); the leftover "a", "b" from the first parse does not survive the
// second.
TEST(FlagSetTest, ArgsComeFromTheLatestParse) {
  Options o;
  ASSERT_TRUE(o.set.Parse(Args{"a", "b"}).ok());
  EXPECT_EQ(o.set.Args(), (Args{"a", "b"}));
  ASSERT_TRUE(o.set.Parse(Args{"-r"}).ok());
  EXPECT_TRUE(o.set.Args().empty());
}

// The error, the help request and the success are all expected to write nothing to stderr under
// kContinue.
TEST(FlagSetTest, ContinueWritesNothing) {
  Options o;
  harness::Capture capture(STDERR_FILENO);
  EXPECT_FALSE(o.set.Parse(Args{"-x"}).ok());
  // A help request compares equal to FlagSet::HelpRequested(), which is how callers tell it from a
  // failure.
  EXPECT_EQ(o.set.Parse(Args{"-h"}), FlagSet::HelpRequested());
  EXPECT_TRUE(o.set.Parse(Args{"-r"}).ok());
  capture.Restore();
  EXPECT_EQ(capture.Take(), "");
}

// ---- Usage text -------------------------------------------------------------

TEST(UsageTest, OneEntryPerOptionInByteOrder) {
  // Entries come out sorted by name bytes: d, p, r, v, vv.
  Options o;
  EXPECT_EQ(o.set.Usage(), kUsage);
}

// A set registered in reverse order must produce the same text, and so must a set whose variables
// were changed by a parse.
TEST(UsageTest, DoesNotDependOnRegistrationOrderOrParsedValues) {
  Options o;
  Values values;
  FlagSet reversed("./prog", ErrorHandling::kContinue);
  AddCountOptions(reversed, values);
  AddShowOptions(reversed, values);
  EXPECT_EQ(reversed.Usage(), kUsage);

  // Defaults are taken at registration, not from the current values.
  ASSERT_TRUE(o.set.Parse(Args{"-p", "0", "-d", "9", "-r"}).ok());
  EXPECT_EQ(o.set.Usage(), kUsage);
}

// The set's name is printed as given, with no quoting, even when it contains a space or is empty.
TEST(UsageTest, HeaderNamesTheSet) {
  FlagSet set("/usr/local/bin/pronix", ErrorHandling::kContinue);
  EXPECT_EQ(set.Usage(), "Usage of /usr/local/bin/pronix:\n");
  set.SetName("../x y");
  EXPECT_EQ(set.name(), "../x y");
  EXPECT_EQ(set.Usage(), "Usage of ../x y:\n");
  set.SetName("");
  EXPECT_EQ(set.Usage(), "Usage of :\n");
}

// Bool entries with a one-letter name keep the text on the name's line after a tab. Longer names
// and every int entry move it to a following line indented by four spaces and a tab, as does each
// later line of a multi-line text. A default is appended only when it is nonzero or true, so n
// shows none while big shows one even with empty text.
TEST(UsageTest, EntryLayoutAndDefaults) {
  bool a = false, bb = true, e_acute = false;
  std::int64_t n = 0, m = -17, big = std::numeric_limits<std::int64_t>::min();
  FlagSet set("p", ErrorHandling::kContinue);
  set.Bool(&a, "a", "one\ntwo");
  set.Bool(&bb, "bb", "on by default");
  set.Int64(&n, "n", "zero default");
  set.Int64(&m, "m", "negative");
  set.Int64(&big, "big", "");
  // One letter, two bytes: still fits before the tab stop.
  set.Bool(&e_acute, "\u00e9", "accent");
  EXPECT_EQ(set.Usage(),
            "Usage of p:\n"
            "  -a\tone\n"
            "    \ttwo\n"
            "  -bb\n"
            "    \ton by default (default true)\n"
            "  -big int\n"
            "    \t (default -9223372036854775808)\n"
            "  -m int\n"
            "    \tnegative (default -17)\n"
            "  -n int\n"
            "    \tzero default\n"
            "  -\u00e9\taccent\n");
}

// Plain byte order, not alphabetical: 'B' and '_' sort before 'a', "a" comes before "aa", and the
// two-byte "à" starts with a byte above all ASCII, so it sorts last.
TEST(UsageTest, SortsByByteOrder) {
  bool v[6] = {};
  FlagSet set("p", ErrorHandling::kContinue);
  set.Bool(&v[0], "b", "");
  set.Bool(&v[1], "aa", "");
  set.Bool(&v[2], "\u00e0", "");
  set.Bool(&v[3], "a", "");
  set.Bool(&v[4], "B", "");
  set.Bool(&v[5], "_", "");
  EXPECT_EQ(set.Usage(),
            "Usage of p:\n"
            "  -B\t\n"
            "  -_\t\n"
            "  -a\t\n"
            "  -aa\n    \t\n"
            "  -b\t\n"
            "  -\u00e0\t\n");
}

// ---- Exiting on errors ------------------------------------------------------

TEST(ExitDeathTest, ErrorWritesMessageThenUsage) {
  // Under kExit a failed parse writes the message line, then the usage, and exits with status 2.
  EXPECT_EXIT(
      {
        bool r = false;
        FlagSet set("prog", ErrorHandling::kExit);
        set.Bool(&r, "r", "repeat");
        static_cast<void>(set.Parse(Args{"-r=maybe"}));
      },
      ::testing::ExitedWithCode(2),
      Exactly("invalid boolean value \"maybe\" for -r: parse error\n"
              "Usage of prog:\n"
              "  -r\trepeat\n"));
}

// A help request under kExit writes the usage alone, with no message line, and also exits with 2.
TEST(ExitDeathTest, HelpWritesUsageOnly) {
  EXPECT_EXIT(
      {
        Values values;
        FlagSet set("./prog", ErrorHandling::kExit);
        AddShowOptions(set, values);
        AddCountOptions(set, values);
        static_cast<void>(set.Parse(Args{"--help"}));
      },
      ::testing::ExitedWithCode(2), Exactly(kUsage));
}

// kExit only matters on failure; a good parse returns normally and stores the value.
TEST(ExitDeathTest, SuccessDoesNotExit) {
  bool r = false;
  FlagSet set("prog", ErrorHandling::kExit);
  set.Bool(&r, "r", "repeat");
  EXPECT_TRUE(set.Parse(Args{"-r", "rest"}).ok());
  EXPECT_TRUE(r);
}

// CommandLine() returns the same object on every call, and that object starts with an empty name.
// It behaves as a kExit set, as the child's exit with status 2 shows.
TEST(CommandLineDeathTest, IsOneUnnamedSetThatExits) {
  EXPECT_EQ(&CommandLine(), &CommandLine());
  EXPECT_EQ(CommandLine().name(), "");
  // Registering and naming happen in the child only, so the process-wide set
  // stays untouched for the other tests.
  EXPECT_EXIT(
      {
        static std::int64_t n = 1;
        CommandLine().SetName("./cmd");
        CommandLine().Int64(&n, "n", "count");
        static_cast<void>(CommandLine().Parse(Args{"-n"}));
      },
      ::testing::ExitedWithCode(2),
      Exactly("flag needs an argument: -n\n"
              "Usage of ./cmd:\n"
              "  -n int\n"
              "    \tcount (default 1)\n"));
}

}  // namespace
}  // namespace pronix::flag
