// A set of named command-line options, each bound to a program variable,
// filled by one parse of an argument list.
//
// Syntax: -name or --name; -name=value; an integer option without "=" takes
// the next argument as its value, whatever it looks like. Parsing stops at
// the first argument that is not an option, after "--", or at a lone "-".
// -h and -help, unless registered, ask for the usage text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace flag {

// What Parse does when the command line is wrong or asks for help.
enum class ErrorHandling {
  kContinue,  // return the outcome to the caller
  kExit,      // write the message line and the usage text to fd 2, exit 2
};

// The outcome of a parse: success, a help request, or an error whose
// message is one line, without its line break.
struct ParseOutcome {
  enum class Kind { kOk, kHelp, kError };
  Kind kind = Kind::kOk;
  std::string message;

  bool ok() const { return kind == Kind::kOk; }
};

class FlagSet {
 public:
  FlagSet(std::string name, ErrorHandling handling);

  // The name shown in the usage header, normally the program path.
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& name() const { return name_; }

  // Registers a boolean or signed 64-bit integer option. Registration does
  // not write *value: its value now becomes the default shown in the usage
  // text. A name may be registered once; *value must outlive the set.
  void Bool(bool* value, std::string name, std::string usage);
  void Int64(std::int64_t* value, std::string name, std::string usage);

  // Parses args (the program path excluded), storing each value in its
  // variable as soon as it is read. On an error or a help request, with
  // kExit the message line (none for help) and the usage text go to fd 2 in
  // one write and the process exits with status 2; with kContinue the
  // outcome is returned and nothing is written.
  ParseOutcome Parse(std::span<const std::string_view> args);

  // The arguments left after the options, from the last Parse.
  const std::vector<std::string_view>& Args() const { return args_; }

  // The usage text: "Usage of NAME:" and one entry per option, sorted by
  // name, every line ended by a line break.
  std::string Usage() const;

 private:
  struct Option {
    std::string name;
    std::string usage;
    std::string default_text;
    bool* bool_value = nullptr;  // exactly one of the two is set
    std::int64_t* int_value = nullptr;
  };

  const Option* Find(std::string_view name) const;
  ParseOutcome ParseOne(std::span<const std::string_view>& rest, bool& done);

  std::string name_;
  ErrorHandling handling_;
  std::vector<Option> options_;
  std::vector<std::string_view> args_;
};

// The process-wide option set, created on first use and exiting with status
// 2 on a bad command line. Its name is empty until SetName is called.
FlagSet& CommandLine();

}  // namespace flag
