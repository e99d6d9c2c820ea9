// Keeps the manual page and the shell completions in step with the
// options that the built command registers: the option list is read from
// its usage text, so a new or renamed option that the documents miss, or
// a changed description, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/process.hpp"
#include "testing/pronix_command.hpp"
#include "testing/temp_dir.hpp"

namespace {

const std::string kSource = PRONIX_SOURCE_DIR;
const std::string kManual = kSource + "/doc/pronix.1";

// Option name without its dash, mapped to its description.
using Options = std::map<std::string, std::string>;

// The help request is not a registered option, so the usage text does not
// list it; the completions offer it with this description.
const char kHelpName[] = "h";
const char kHelpText[] = "Print usage and exit";

struct Output {
  std::string output;  // standard output, then standard error
  int status = -1;     // exit status, -1 when it did not exit
};

// Runs a program and collects what it writes; with out_too false, only its
// standard error.
Output Program(const std::string& program, std::vector<std::string> args,
               bool out_too = true) {
  harness::Command c = harness::Args(program, std::move(args));
  if (!out_too) c.out = harness::Sink::kNull;
  const harness::Result r = harness::Run(c);
  return {r.out + r.err, r.status};
}

// Single-quotes a word for the shell.
std::string Q(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

using harness::ReadFile;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The options of `pronix -h`: an entry is "  -NAME" with the description
// after a tab on the same line or on the next, maybe with a default
// suffix, which is not part of the description.
Options Registered() {
  const Output help = Program(harness::kPronix, {"-h"});
  EXPECT_EQ(help.status, 2) << help.output;
  const std::vector<std::string> lines = Lines(help.output);
  const std::regex head(R"(  -([^ \t]+)( int)?(\t(.*))?)");
  const std::regex more(R"(    \t(.*))");
  const std::regex suffix(R"( \(default [^)]*\)$)");
  Options options;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (!std::regex_match(lines[i], m, head)) continue;
    std::string text = m[4];
    std::smatch next;
    if (!m[3].matched && i + 1 < lines.size() &&
        std::regex_match(lines[i + 1], next, more)) {
      text = next[1];
      ++i;
    }
    options[m[1]] = std::regex_replace(text, suffix, "");
  }
  return options;
}

class Documents : public testing::Test {
 protected:
  void SetUp() override {
    options_ = Registered();
    // Without this an unreadable usage text would pass every comparison.
    ASSERT_TRUE(options_.count("p"))
        << "no -p in the usage text of " << harness::kPronix;
  }
  Options options_;
};

// The OPTIONS section: each item is ".TP", a ".B \-NAME" or ".BI \-NAME"
// line, then its text up to the next item or section.
Options ManualOptions(const std::string& roff) {
  const std::regex item(R"(\.BI? \\-([^ "]+).*)");
  Options options;
  bool in_options = false;
  std::string* body = nullptr;
  bool after_tp = false;
  for (const std::string& line : Lines(roff)) {
    if (line.rfind(".SH", 0) == 0) {
      in_options = line == ".SH OPTIONS";
      body = nullptr;
      continue;
    }
    if (!in_options) continue;
    std::smatch m;
    if (line == ".TP") {
      after_tp = true;
      body = nullptr;
      continue;
    }
    if (after_tp && std::regex_match(line, m, item)) {
      body = &options[m[1]];
    } else if (body != nullptr) {
      // Drop a font macro, keep its words.
      std::string words = line;
      if (words.rfind(".", 0) == 0) {
        const std::size_t blank = words.find(' ');
        words = blank == std::string::npos ? "" : words.substr(blank + 1);
      }
      *body += (body->empty() ? "" : " ") + words;
    }
    after_tp = false;
  }
  return options;
}

TEST_F(Documents, ManualDescribesEveryRegisteredOptionAndNoOther) {
  const Options manual = ManualOptions(ReadFile(kManual));
  std::vector<std::string> registered, described;
  for (const auto& [name, text] : options_) registered.push_back(name);
  for (const auto& [name, text] : manual) described.push_back(name);
  EXPECT_EQ(described, registered);
  for (const auto& [name, text] : options_) {
    if (!manual.count(name)) continue;
    EXPECT_NE(Lower(manual.at(name)).find(Lower(text)), std::string::npos)
        << "-" << name << " in the manual lacks \"" << text
        << "\": " << manual.at(name);
  }
}

TEST(Manual, HasTheUsualSectionsInOrder) {
  const std::string roff = ReadFile(kManual);
  std::size_t at = 0;
  for (const char* section :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "SIGNALS",
        "EXAMPLES", "NOTES", "SEE ALSO"}) {
    const std::size_t found = roff.find("\n.SH " + std::string(section) + "\n");
    ASSERT_NE(found, std::string::npos) << section;
    EXPECT_GT(found, at) << section << " is out of order";
    at = found;
  }
}

// The text between ".SH NAME" and the next section heading.
std::string Section(const std::string& roff, const std::string& name) {
  const std::string head = "\n.SH " + name + "\n";
  const std::size_t at = roff.find(head);
  if (at == std::string::npos) return "";
  const std::size_t begin = at + head.size();
  const std::size_t end = roff.find("\n.SH ", begin);
  return roff.substr(begin, end == std::string::npos ? end : end - begin);
}

TEST_F(Documents, SynopsisShowsEveryRegisteredOptionAndHelp) {
  const std::string synopsis = Section(ReadFile(kManual), "SYNOPSIS");
  ASSERT_NE(synopsis, "");
  Options wanted = options_;
  wanted[kHelpName] = kHelpText;
  for (const auto& [name, text] : wanted) {
    const std::regex shown("(^|[ \\[|])\\\\-" + name + "($|[ \\]|\n])");
    EXPECT_TRUE(std::regex_search(synopsis, shown))
        << "-" << name << " is not in the SYNOPSIS:\n"
        << synopsis;
  }
}

TEST(Manual, SeeAlsoNamesTheSimilarTools) {
  const std::string see_also = Section(ReadFile(kManual), "SEE ALSO");
  for (const char* page : {"apg", "makepasswd", "pwgen", "xkcdpass"}) {
    EXPECT_NE(see_also.find(".BR " + std::string(page) + " (1)"),
              std::string::npos)
        << page << "(1) is not in SEE ALSO:\n"
        << see_also;
  }
}

// Every manual page that the install delivers: the command's and that of
// imprex-gen, which the Debian package imprex-gen carries.
class ManualPage : public testing::TestWithParam<const char*> {
 protected:
  std::string Path() const { return kSource + "/doc/" + GetParam(); }
};

// groff, man-db and mandoc come with the test dependencies, so a missing
// one is a failure, not a skip.
TEST_P(ManualPage, RendersWithoutWarnings) {
  const Output groff = Program("groff", {"-man", "-ww", "-z", Path()});
  EXPECT_EQ(groff.status, 0) << groff.output;
  EXPECT_EQ(groff.output, "");
  // mandoc also reports style, such as lines over 80 bytes.
  const Output mandoc = Program("mandoc", {"-Tlint", Path()});
  EXPECT_EQ(mandoc.status, 0) << mandoc.output;
  EXPECT_EQ(mandoc.output, "");
  const Output man = Program("man", {"--warnings", "-l", Path()}, false);
  EXPECT_EQ(man.status, 0) << man.output;
  EXPECT_EQ(man.output, "");
}

INSTANTIATE_TEST_SUITE_P(Pages, ManualPage,
                         testing::Values("pronix.1", "imprex-gen.1"),
                         [](const testing::TestParamInfo<const char*>& page) {
                           std::string name = page.param;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](unsigned char c) { return !std::isalnum(c); },
                               '_');
                           return name;
                         });

struct Completion {
  const char* file;     // under completions/
  const char* shell;    // the shell that reads it
  const char* program;  // where the configure found it; "" if it did not
  const char* pattern;  // a line that offers an option: name, description
};

const Completion kCompletions[] = {
    {"pronix.bash", "bash", "bash", R"(\s*'-([^']+)' '([^']*)')"},
    {"_pronix", "zsh", PRONIX_ZSH, R"(\s*'-([^\[]+)\[([^\]]*)\].*)"},
    {"pronix.fish", "fish", PRONIX_FISH,
     R"(complete -c pronix -o (\S+) .*-d '([^']*)')"},
};

void PrintTo(const Completion& c, std::ostream* os) { *os << c.file; }

class CompletionFile : public Documents,
                       public testing::WithParamInterface<Completion> {
 protected:
  std::string Path() const {
    return kSource + "/completions/" + GetParam().file;
  }
};

TEST_P(CompletionFile, OffersEveryRegisteredOptionWithItsDescription) {
  const std::regex offer(GetParam().pattern);
  Options offered;
  for (const std::string& line : Lines(ReadFile(Path()))) {
    std::smatch m;
    if (std::regex_match(line, m, offer)) offered[m[1]] = m[2];
  }
  Options wanted = options_;
  wanted[kHelpName] = kHelpText;
  EXPECT_EQ(offered, wanted);
}

// A shell that the configure did not find cannot check the syntax (under
// PRONIX_REQUIRE_TOOLS it stops the configure instead); bash always is.
TEST_P(CompletionFile, ParsesInItsShell) {
  const std::string program = GetParam().program;
  if (program.empty()) {
    GTEST_SKIP() << GetParam().shell << " was not found at configure";
  }
  const Output r = Program(program, {"-n", Path()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
}

INSTANTIATE_TEST_SUITE_P(Shells, CompletionFile,
                         testing::ValuesIn(kCompletions),
                         [](const testing::TestParamInfo<Completion>& file) {
                           return std::string(file.param.shell);
                         });

// What bash offers after the given line, one candidate per line, when it
// asks with the given COMP_TYPE: '?' (63) to list the matches, TAB (9),
// '%' (37) for menu-complete, '*' (42) for insert-completions.
std::string BashOffers(const std::string& line, int comp_type) {
  const std::string script =
      "source " + Q(kSource + "/completions/pronix.bash") +
      " && complete -p pronix >/dev/null && COMP_LINE=" + Q(line) +
      " && COMP_POINT=${#COMP_LINE} && COMP_TYPE=" + std::to_string(comp_type) +
      " && _pronix && printf '%s\\n' \"${COMPREPLY[@]}\"";
  const harness::Result r = harness::Run(harness::Args("bash", {"-c", script}));
  EXPECT_EQ(r.status, 0) << line << ": " << r.err;
  return r.out;
}

TEST(BashCompletion, ListsTheOptionsThatCanStandThere) {
  const std::string all =
      "-d   (number of digits after prefix)\n"
      "-h   (Print usage and exit)\n"
      "-p   (number of letters starting the word)\n"
      "-r   (repeat generating words until interrupted with ctrl+c)\n"
      "-v   (Print version and exit)\n"
      "-vv  (Print version with details and exit)\n";
  const struct {
    std::string line;
    std::string offers;
  } cases[] = {
      {"pronix ", all},
      {"pronix -", all},
      // Two matches keep their descriptions; bash inserts only "-v".
      {"pronix -v",
       "-v   (Print version and exit)\n"
       "-vv  (Print version with details and exit)\n"},
      {"pronix -vv", "-vv \n"},
      {"pronix -h", "-h \n"},
      {"pronix -r -p", "-p \n"},
      {"pronix -x", "\n"},
      // The value of -p or -d is a number: nothing to offer.
      {"pronix -p ", "\n"},
      {"pronix -d -", "\n"},
      // A value does not end the options, in either form.
      {"pronix -p 3 -r", "-r \n"},
      {"pronix -p=3 -r", "-r \n"},
      {"pronix -p -p -r", "-r \n"},
      // The program ignores what follows these, so nothing is offered.
      {"pronix word -", "\n"},
      {"pronix -- -", "\n"},
      {"pronix - -", "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BashOffers(c.line, '?'), c.offers)
        << "after \"" << c.line << "\"";
  }
}

// TAB, menu-complete and insert-completions put candidates into the command
// line, so each must be a bare option name, never its description.
TEST(BashCompletion, InsertsOnlyOptionNames) {
  const struct {
    std::string line;
    std::string offers;
  } cases[] = {
      {"pronix ", "-d \n-h \n-p \n-r \n-v \n-vv \n"},
      {"pronix -v", "-v \n-vv \n"},
      {"pronix -vv", "-vv \n"},
      {"pronix -p ", "\n"},
  };
  for (const int comp_type : {'\t', '%', '*'}) {
    for (const auto& c : cases) {
      EXPECT_EQ(BashOffers(c.line, comp_type), c.offers)
          << "COMP_TYPE " << comp_type << " after \"" << c.line << "\"";
    }
  }
}

}  // namespace
