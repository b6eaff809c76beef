// Outside programs started by the program: straight from the executable's
// path and an argument list, never through a shell, so no character of a
// path or an argument can be read as a command.
#pragma once
#include <string>
#include <vector>

#include "platform/errors.h"

namespace platform {

// A program that could not be started: none was named, it was not found, or
// the system could not start a process.
class EProcessError : public Exception {
public:
  using Exception::Exception;
};

// Starts `program` with `args` (its arguments, without its own name) and
// returns at once: the program is neither waited for nor ended, its output
// is not read, and it lives on after ours. Throws EProcessError when it
// cannot be started.
void StartProcess(const std::string& program, const std::vector<std::string>& args);

// The full path of the first web browser of our list (desktop launchers
// first, then browsers by name) found on the search path; empty when none is.
std::string FindDefaultBrowser();

// Starts `program` with `args` (its arguments, without its own name) and
// waits until it ends; the program's windows do not respond meanwhile.
// True when the wait saw the program end (whatever its exit status), false
// when the wait itself failed. Throws EProcessError naming the program when
// it cannot be started.
bool ExecuteAndWait(const std::string& program, const std::vector<std::string>& args);

}  // namespace platform
