// Parses arbitrary argument vectors with the command's five options and
// checks the outcome against a plain model of the parsing rules: the same
// values stored, the same message, and a message of one of the fixed forms.
//
// Input: the arguments separated by NUL bytes; the first one names the set,
// as the program path does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/quote.hpp"
#include "cmd/pronix/options_testing.hpp"
#include "fuzz/fail.hpp"
#include "pronix/flag.hpp"

namespace {

// How a parse ends; a help request is told from a failure by comparing
// with FlagSet::HelpRequested().
enum class Code { kOk, kHelpRequested, kFailed };

using Values = harness::CommandValues;

// The model's result, shaped like what the fuzz target gathers from the real FlagSet so the two
// can be compared field by field.
struct Outcome {
  Code kind = Code::kOk;
  std::string message;
  Values values;
  std::vector<std::string_view> rest;
};

// The integer rule, gathered in 128 bits so that no step can overflow.
std::string_view ModelInt(std::string_view t, std::int64_t* out) {
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  // The sign has already been stripped, so "-0x10" reaches here as "0x10". "0x" alone is too short
  // for hex and reads as octal, then fails on its 'x'.
  unsigned base = 10;
  if (t.size() >= 3 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  } else if (!t.empty() && t[0] == '0') {
    base = 8;
  }
  // Checked after the prefix is removed, so a bare sign and a lone "0x" prefix both end here or in
  // the digit loop.
  if (t.empty()) return "parse error";
  // After each step m is at most (2^64-1)*16+15, far below 2^128. The overflow test below
  // therefore sees the true value and never a wrapped one.
  unsigned __int128 m = 0;
  for (char c : t) {
    // 99 means no digit; it is at least any base used, so the check below rejects it.
    unsigned d = 99;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d >= base) return "parse error";
    m = m * base + d;
    if (m > std::numeric_limits<std::uint64_t>::max()) {
      return "value out of range";
    }
  }
  // The negative side allows one more: 2^63 is accepted only with a minus sign.
  const unsigned __int128 limit =
      static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) +
      (negative ? 1 : 0);
  if (m > limit) return "value out of range";
  *out = negative ? static_cast<std::int64_t>(-static_cast<__int128>(m))
                  : static_cast<std::int64_t>(m);
  return "";
}

// Follows the parsing rules the unit tests pin down, written as a plain loop. On the first error
// it returns, keeping the values stored so far.
Outcome Model(const std::vector<std::string_view>& args) {
  Outcome o;
  // Returns a copy of o, so the values set before the error stay in the result.
  auto error = [&o](std::string message) {
    o.kind = Code::kFailed;
    o.message = std::move(message);
    return o;
  };
  std::size_t i = 0;
  for (;;) {
    if (i == args.size()) break;
    const std::string_view s = args[i];
    // An empty argument, a lone "-" or a plain word ends the options without being consumed.
    if (s.size() < 2 || s[0] != '-') break;
    if (s == "--") {
      ++i;
      break;
    }
    // s has at least two bytes and is not "--", so name is never empty and name[0] can be read.
    std::string_view name = s.substr(s[1] == '-' ? 2 : 1);
    if (name[0] == '-' || name[0] == '=') {
      return error("bad flag syntax: " + std::string(s));
    }
    ++i;
    std::string_view value;
    bool has_value = false;
    // The split is at the first '=', so "--d=x=1" gives the name d and the value "x=1".
    if (const auto eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      has_value = true;
    }
    bool* b = name == "v"    ? &o.values.show
              : name == "vv" ? &o.values.verbose
              : name == "r"  ? &o.values.repeat
                             : nullptr;
    std::int64_t* n = name == "p"   ? &o.values.prefix
                      : name == "d" ? &o.values.digits
                                    : nullptr;
    if (b == nullptr && n == nullptr) {
      // Help names count only because no registered option matched them first.
      if (name == "h" || name == "help") {
        o.kind = Code::kHelpRequested;
        return o;
      }
      return error("flag provided but not defined: -" + std::string(name));
    }
    if (b != nullptr) {
      // A bool never consumes the next argument; without '=' it is simply set.
      if (!has_value) {
        *b = true;
      } else if (value == "1" || value == "t" || value == "T" ||
                 value == "TRUE" || value == "true" || value == "True") {
        *b = true;
      } else if (value == "0" || value == "f" || value == "F" ||
                 value == "FALSE" || value == "false" || value == "False") {
        *b = false;
      } else {
        return error("invalid boolean value " + pronix::base::Quote(value) +
                     " for -" + std::string(name) + ": parse error");
      }
      continue;
    }
    // The next argument is taken whatever it looks like, so "-p -3" reads -3 as the value.
    if (!has_value) {
      if (i == args.size()) {
        return error("flag needs an argument: -" + std::string(name));
      }
      value = args[i++];
    }
    if (const std::string_view reason = ModelInt(value, n); !reason.empty()) {
      return error("invalid value " + pronix::base::Quote(value) +
                   " for flag -" + std::string(name) + ": " +
                   std::string(reason));
    }
  }
  // Only reached when the loop breaks; i already counts a consumed "--".
  o.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return o;
}

bool StartsWith(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

// Strips `prefix` and one of `suffixes`; what is left must be a quoted
// string literal.
bool QuotedBetween(std::string_view m, std::string_view prefix,
                   std::initializer_list<std::string_view> suffixes) {
  // The prefix must match before any suffix is tried.
  if (!StartsWith(m, prefix)) return false;
  m.remove_prefix(prefix.size());
  for (std::string_view suffix : suffixes) {
    // Needing two bytes beyond the suffix leaves q at least two bytes long, so its front and back
    // are separate quote characters.
    if (m.size() >= suffix.size() + 2 &&
        m.substr(m.size() - suffix.size()) == suffix) {
      const std::string_view q = m.substr(0, m.size() - suffix.size());
      return q.front() == '"' && q.back() == '"';
    }
  }
  return false;
}

// The message forms, read independently of the model: exactly one of
// them must fit.
int MatchingForms(std::string_view m,
                  const std::vector<std::string_view>& args) {
  // Counts how many forms fit, so a message matching two forms is caught as well as one matching
  // none.
  int forms = 0;
  if (StartsWith(m, "bad flag syntax: ")) {
    const std::string_view arg = m.substr(17);
    // The quoted argument must appear in the input. Repeated copies of it collapse to one form.
    for (std::string_view a : args) forms += a == arg ? 1 : 0;
    forms = forms > 0 ? 1 : 0;
  }
  // The prefix is 32 bytes long, so this demands at least one byte of name after the dash.
  if (StartsWith(m, "flag provided but not defined: -") && m.size() > 32) {
    ++forms;
  }
  if (QuotedBetween(m, "invalid boolean value ",
                    {" for -v: parse error", " for -vv: parse error",
                     " for -r: parse error"})) {
    ++forms;
  }
  if (m == "flag needs an argument: -p" || m == "flag needs an argument: -d") {
    ++forms;
  }
  if (QuotedBetween(m, "invalid value ",
                    {" for flag -p: parse error", " for flag -d: parse error",
                     " for flag -p: value out of range",
                     " for flag -d: value out of range"})) {
    ++forms;
  }
  return forms;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  // Splitting on NUL always yields one more piece than there are NULs, so pieces is never empty.
  // Empty input gives an empty name and no arguments.
  for (std::size_t at = 0;;) {
    const std::size_t nul = input.find('\0', at);
    pieces.push_back(input.substr(at, nul - at));
    if (nul == std::string_view::npos) break;
    at = nul + 1;
  }
  const std::string name(pieces.front());
  const std::vector<std::string_view> args(pieces.begin() + 1, pieces.end());

  Values got;
  // kContinue keeps errors as return values and lets the process keep running.
  pronix::flag::FlagSet set(name, pronix::flag::ErrorHandling::kContinue);
  harness::AddCommandOptions(set, got);
  const pronix::base::Error err = set.Parse(args);
  Outcome outcome;
  outcome.kind = err.ok() ? Code::kOk
                 : err == pronix::flag::FlagSet::HelpRequested()
                     ? Code::kHelpRequested
                     : Code::kFailed;
  // A help request's message is never shown.
  if (outcome.kind != Code::kHelpRequested) outcome.message = err.message();

  const Outcome want = Model(args);
  if (outcome.kind != want.kind) Fail("kind differs", want.message);
  if (outcome.message != want.message) Fail("message differs", outcome.message);
  // Checked for every outcome, since both sides keep the values stored before an error.
  if (!(got == want.values)) Fail("stored values differ", input);
  switch (outcome.kind) {
    case Code::kOk:
      // The leftover arguments are only defined after a successful parse.
      if (set.Args() != want.rest) Fail("arguments left differ", input);
      break;
    case Code::kHelpRequested:
      break;
    case Code::kFailed:
      // Applied only to failures; a help request carries no message to check.
      if (MatchingForms(outcome.message, args) != 1) {
        Fail("not exactly one message form", outcome.message);
      }
      break;
  }
  // The usage text must depend on the name alone, whatever the parse stored.
  if (set.Usage() != harness::CommandUsage(name)) {
    Fail("usage differs", set.Usage());
  }
  return 0;
}
