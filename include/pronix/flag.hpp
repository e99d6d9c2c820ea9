// pronix::flag::FlagSet, command-line options bound to a program's
// variables. Provided by the target pronix::flag.
//
//   std::int64_t count = 1;
//   bool loud = false;
//   pronix::flag::FlagSet flags("app", pronix::flag::ErrorHandling::kContinue);
//   flags.Int64(&count, "n", "how many");
//   flags.Bool(&loud, "loud", "say it loudly");
//   if (const pronix::base::Error err = flags.Parse(args); !err.ok()) {
//     // A help request is err == FlagSet::HelpRequested(); another error
//     // says what was wrong in err.message().
//   }
//   // With args "-n 3 --loud file": count is 3, loud is true and
//   // flags.Args() is {"file"}.
//
// An option is -name or --name; a value follows "=" (-n=3), or, for an
// integer option without one, is the next argument, whatever it looks
// like. A boolean option takes no next argument, so "-loud file" leaves
// the file. The options end at the first argument that is not one, after
// "--", or at a lone "-"; the last of repeated options wins. -h and -help,
// unless registered, ask for the usage text. The messages of a bad command
// line are in doc/library.md.
#pragma once

// First, so that below C++20 this header gives one line that says so and
// nothing else: <pronix/export.hpp> says it, and the rest is read only at
// C++20.
#include "pronix/export.hpp"
#if __cplusplus >= 202002L

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pronix/base.hpp"

namespace pronix::flag {

using base::Error;

// What Parse does with a bad command line or a help request.
enum class ErrorHandling {
  kContinue,  // return the error to the caller, write nothing
  kExit,      // write the message and the usage text to fd 2, exit 2
};

// A set of named options and the parse of one command line into their
// variables.
class FlagSet {
 public:
  // The error that Parse returns for -h or -help when neither is
  // registered. A failure like the others, told from them by comparing
  // with it; its message is never shown.
  PRONIX_API static const Error& HelpRequested();

  // A set named name (shown in its usage text) with this handling.
  PRONIX_API FlagSet(std::string name, ErrorHandling handling);

  // The name shown in the usage text, normally the program path.
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& name() const { return name_; }

  // Registers a boolean or signed 64-bit integer option, -name, bound to
  // *value, which must outlive the set. Registration leaves *value as it
  // is; its value now is the default that the usage text shows. A name is
  // registered once, is not empty, holds no "=" and does not begin with
  // "-": another is a mistake of the program, so the call writes it to
  // standard error and aborts.
  PRONIX_API void Bool(bool* value, std::string name, std::string usage);
  PRONIX_API void Int64(std::int64_t* value, std::string name,
                        std::string usage);

  // Parses args (the program path left out), storing each value in its
  // variable as soon as it is read, so the values before a bad argument
  // are stored. Returns success, or the error of the first bad argument or
  // HelpRequested(). With kExit an error or a help request instead writes
  // its message (none for help) and the usage text to fd 2 in one write
  // and exits with status 2.
  PRONIX_API Error Parse(std::span<const std::string_view> args);

  // The arguments after the options, from the last Parse.
  const std::vector<std::string_view>& Args() const { return args_; }

  // The usage text: "Usage of NAME:", then per option, sorted by name,
  // "-NAME" (and " int" for an integer), its usage and, unless it is
  // false or 0, its default; every line ended by a line break.
  PRONIX_API std::string Usage() const;

 private:
  struct Option {
    std::string name;
    std::string usage;
    std::string default_text;
    std::variant<bool*, std::int64_t*> value;
  };

  void add(Option option);
  const Option* find(std::string_view name) const;
  Error parseOne(std::span<const std::string_view>& rest, bool& done);

  std::string name_;
  ErrorHandling handling_;
  std::vector<Option> options_;
  std::vector<std::string_view> args_;
};

// The process-wide option set, made on first use: named "" until SetName,
// and kExit, so a bad command line ends the process with status 2.
PRONIX_API FlagSet& CommandLine();

}  // namespace pronix::flag

#endif  // __cplusplus >= 202002L
