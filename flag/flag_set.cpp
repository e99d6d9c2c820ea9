#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/quote.hpp"
#include "base/write.hpp"
#include "flag/parse_int.hpp"
#include "pronix/flag.hpp"

namespace pronix::flag {

namespace {

// The only spellings accepted; "yes", "on" and the empty text are errors.
bool parseBool(std::string_view text, bool* out) {
  static constexpr std::string_view kTrue[] = {"1",    "t",    "T",
                                               "TRUE", "true", "True"};
  static constexpr std::string_view kFalse[] = {"0",     "f",     "F",
                                                "FALSE", "false", "False"};
  if (std::find(std::begin(kTrue), std::end(kTrue), text) != std::end(kTrue)) {
    *out = true;
    return true;
  }
  if (std::find(std::begin(kFalse), std::end(kFalse), text) !=
      std::end(kFalse)) {
    *out = false;
    return true;
  }
  return false;
}

// Counts characters rather than bytes, so that a one-letter non-ASCII name
// lines its usage text up like an ASCII one.
std::size_t characterCount(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

bool isValidName(std::string_view name) {
  return !name.empty() && name.front() != '-' &&
         name.find('=') == std::string_view::npos;
}

}  // namespace

FlagSet::FlagSet(std::string name, ErrorHandling handling)
    : name_(std::move(name)), handling_(handling) {}

const Error& FlagSet::HelpRequested() {
  static const Error help("flag: help requested");
  return help;
}

void FlagSet::add(Option option) {
  // Such a name could never be given on a command line, or would shadow an
  // option already there: both are mistakes in the program, not in its
  // input, so no build goes on with them.
  const char* problem = !isValidName(option.name)      ? "bad flag name"
                        : find(option.name) != nullptr ? "flag redefined"
                                                       : nullptr;
  if (problem != nullptr) {
    static_cast<void>(base::WriteAll(
        STDERR_FILENO, std::string(problem) + ": " + option.name + "\n"));
    std::abort();
  }
  options_.push_back(std::move(option));
}

void FlagSet::Bool(bool* value, std::string name, std::string usage) {
  add({std::move(name), std::move(usage), *value ? "true" : "false", value});
}

void FlagSet::Int64(std::int64_t* value, std::string name, std::string usage) {
  add({std::move(name), std::move(usage), std::to_string(*value), value});
}

const FlagSet::Option* FlagSet::find(std::string_view name) const {
  for (const Option& option : options_) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

Error FlagSet::parseOne(std::span<const std::string_view>& rest, bool& done) {
  if (rest.empty()) {
    done = true;
    return {};
  }
  const std::string_view s = rest.front();
  if (s.size() < 2 || s.front() != '-') {
    done = true;
    return {};
  }
  std::size_t dashes = 1;
  if (s[1] == '-') {
    if (s.size() == 2) {
      rest = rest.subspan(1);
      done = true;
      return {};
    }
    dashes = 2;
  }
  std::string_view name = s.substr(dashes);
  if (name.front() == '-' || name.front() == '=') {
    return Error("bad flag syntax: " + std::string(s));
  }
  rest = rest.subspan(1);

  std::string_view value;
  bool has_value = false;
  // Position 0 was ruled out above, so the name is never empty.
  if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
    value = name.substr(eq + 1);
    name = name.substr(0, eq);
    has_value = true;
  }

  const Option* option = find(name);
  if (option == nullptr) {
    if (name == "h" || name == "help") {
      return HelpRequested();
    }
    return Error("flag provided but not defined: -" + std::string(name));
  }

  if (bool* const* flag = std::get_if<bool*>(&option->value)) {
    // A bool never takes the next argument, or "-r file" would swallow the
    // file name.
    if (!has_value) {
      **flag = true;
      return {};
    }
    if (!parseBool(value, *flag)) {
      return Error("invalid boolean value " + base::Quote(value) + " for -" +
                   std::string(name) + ": parse error");
    }
    return {};
  }

  if (!has_value) {
    if (rest.empty()) {
      return Error("flag needs an argument: -" + std::string(name));
    }
    value = rest.front();
    rest = rest.subspan(1);
  }
  if (Error err = ParseInt64(value, std::get<std::int64_t*>(option->value));
      !err.ok()) {
    return Error("invalid value " + base::Quote(value) + " for flag -" +
                 std::string(name) + ": " + err.message());
  }
  return {};
}

Error FlagSet::Parse(std::span<const std::string_view> args) {
  std::span<const std::string_view> rest = args;
  Error err;
  for (bool done = false; !done && err.ok();) {
    err = parseOne(rest, done);
  }
  args_.assign(rest.begin(), rest.end());

  if (!err.ok() && handling_ == ErrorHandling::kExit) {
    std::string text;
    if (err != HelpRequested()) text = err.message() + "\n";
    text += Usage();
    // One write for the whole text, so the message and the usage cannot be
    // torn apart by another writer. SIGPIPE keeps its default action, so a
    // reader that went away ends the process here.
    static_cast<void>(base::WriteAll(STDERR_FILENO, text));
    std::exit(2);
  }
  return err;
}

std::string FlagSet::Usage() const {
  std::vector<const Option*> sorted;
  sorted.reserve(options_.size());
  for (const Option& option : options_) sorted.push_back(&option);
  // std::string compares by char_traits<char>, which orders as unsigned
  // bytes, so non-ASCII names sort after ASCII ones.
  std::sort(sorted.begin(), sorted.end(),
            [](const Option* a, const Option* b) { return a->name < b->name; });

  std::string out = "Usage of " + name_ + ":\n";
  for (const Option* option : sorted) {
    std::string entry = "  -" + option->name;
    const bool is_int = std::holds_alternative<std::int64_t*>(option->value);
    if (is_int) entry += " int";
    // Short entries keep the text on their own line; longer ones would push
    // it past the tab stop and misalign the list.
    entry += characterCount(entry) <= 4 ? "\t" : "\n    \t";
    for (char c : option->usage) {
      entry += c;
      if (c == '\n') entry += "    \t";
    }
    const std::string_view zero = is_int ? "0" : "false";
    if (option->default_text != zero) {
      entry += " (default " + option->default_text + ")";
    }
    entry += '\n';
    out += entry;
  }
  return out;
}

FlagSet& CommandLine() {
  static FlagSet set(std::string(), ErrorHandling::kExit);
  return set;
}

}  // namespace pronix::flag
