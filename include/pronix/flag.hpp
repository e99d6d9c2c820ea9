// Command-line options bound to program variables. Provided by the target
// pronix::flag.
//
// Syntax: -name or --name; -name=value; an integer option without "=" takes
// the next argument as its value, whatever it looks like. Parsing stops at
// the first argument that is not an option, after "--", or at a lone "-".
// -h and -help, unless registered, ask for the usage text.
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

// What Parse does when the command line is wrong or asks for help.
enum class ErrorHandling {
  kContinue,  // return the error to the caller
  kExit,      // write the message line and the usage text to fd 2, exit 2
};

class FlagSet {
 public:
  // What Parse returns for -h or -help when neither is registered, which
  // a caller tells from a failure by comparing with it: a failed error
  // whose message, never shown, is "flag: help requested".
  PRONIX_API static const Error& HelpRequested();

  PRONIX_API FlagSet(std::string name, ErrorHandling handling);

  // The name shown in the usage header, normally the program path.
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& name() const { return name_; }

  // Registers a boolean or signed 64-bit integer option. Registration does
  // not write *value: its value now becomes the default shown in the usage
  // text. *value must outlive the set. A name may be registered once, and
  // must be non-empty, without "=" and not begin with "-": otherwise the
  // program is wrong, and this writes "flag redefined: NAME" (or "bad flag
  // name: NAME") to standard error and aborts.
  PRONIX_API void Bool(bool* value, std::string name, std::string usage);
  PRONIX_API void Int64(std::int64_t* value, std::string name,
                        std::string usage);

  // Parses args (the program path excluded), storing each value in its
  // variable as soon as it is read. On an error or a help request, with
  // kExit the message line (none for help) and the usage text go to fd 2 in
  // one write and the process exits with status 2; with kContinue the
  // error (or HelpRequested()) is returned and nothing is written.
  PRONIX_API Error Parse(std::span<const std::string_view> args);

  // The arguments left after the options, from the last Parse.
  const std::vector<std::string_view>& Args() const { return args_; }

  // The usage text: "Usage of NAME:" and one entry per option, sorted by
  // name, every line ended by a line break.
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

// The process-wide option set, created on first use and exiting with status
// 2 on a bad command line. Its name is empty until SetName is called.
PRONIX_API FlagSet& CommandLine();

}  // namespace pronix::flag

#endif  // __cplusplus >= 202002L
