// Errors that a handler may let escape: the handler dispatch catches them and
// shows them in the generic error box, as the user expects from any command
// that meets a bad number or a file it cannot read or write.
#pragma once
#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A text that should have been a number.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// A file that could not be read or written. The reason (the system's words,
// or ours) and the system's error number are kept apart from the message, so
// that a caller can tell the failure in its own words.
class EInOutError : public Exception {
public:
  using Exception::Exception;
  // The message is `failure` followed by `reason`; `code` is errno, or 0 when
  // the system did not fail.
  EInOutError(const std::string& failure, const std::string& reason, int code = 0)
      : Exception(failure + reason), reason_(reason), code_(code) {}
  // Why it failed; the whole message when no reason was given apart.
  std::string Reason() const { return reason_.empty() ? what() : reason_; }
  int Code() const { return code_; }

private:
  std::string reason_;
  int code_ = 0;
};

}  // namespace platform
