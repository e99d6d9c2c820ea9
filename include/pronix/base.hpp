// pronix::base::Error, the error value that every pronix library returns.
// Provided by the target pronix::base, which every other pronix library
// links.
#pragma once

// First, so that below C++20 this header gives one line that says so and
// nothing else: <pronix/export.hpp> says it, and the rest is read only at
// C++20.
#include "pronix/export.hpp"
#if __cplusplus >= 202002L

#include <string>
#include <utility>

namespace pronix::base {

// The outcome of an operation that can fail: success, or a failure with a
// one-line message that says what went wrong.
//
//   std::string version;
//   const pronix::base::Error err =
//       imprex::NewChangelog(text).Version(&version);
//   if (!err.ok()) std::fprintf(stderr, "%s\n", err.message().c_str());
//
// The type is must-use: a call whose Error is dropped draws a warning, so
// a caller that has no use for it says so with static_cast<void>(...).
// Two errors are equal when both succeed, or both fail with the same
// message; the message has no line break.
class [[nodiscard]] Error {
 public:
  // Success.
  Error() = default;
  // A failure with this message.
  explicit Error(std::string message)
      : failed_(true), message_(std::move(message)) {}

  bool ok() const { return !failed_; }
  // Empty on success.
  const std::string& message() const { return message_; }

  friend bool operator==(const Error&, const Error&) = default;

 private:
  bool failed_ = false;
  std::string message_;
};

}  // namespace pronix::base

#endif  // __cplusplus >= 202002L
