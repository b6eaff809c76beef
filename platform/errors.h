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

// A file that could not be read or written.
class EInOutError : public Exception {
public:
  using Exception::Exception;
};

}  // namespace platform
