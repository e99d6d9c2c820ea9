// The error value that every pronix library returns. Provided by the target
// pronix::base, which every other pronix library links.
#pragma once

// First, so that below C++20 this header gives one line that says so and
// nothing else: <pronix/export.hpp> says it, and the rest is read only at
// C++20.
#include "pronix/export.hpp"
#if __cplusplus >= 202002L

#include <string>
#include <utility>

namespace pronix::base {

// The outcome of an operation that can fail: success, or a failure that
// carries its exact one-line message (no line break).
class Error {
 public:
  enum class Code {
    kOk,      // success; the message is empty
    kFailed,  // the message says what went wrong
  };

  // Success.
  Error() = default;
  // A failure with this message.
  explicit Error(std::string message)
      : code_(Code::kFailed), message_(std::move(message)) {}
  Error(Code code, std::string message)
      : code_(code), message_(std::move(message)) {}

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  // Empty on success.
  const std::string& message() const { return message_; }

  friend bool operator==(const Error&, const Error&) = default;

 private:
  Code code_ = Code::kOk;
  std::string message_;
};

}  // namespace pronix::base

#endif  // __cplusplus >= 202002L
