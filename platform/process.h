// Outside programs started by the program: straight from the executable's
// path and an argument list, never through a shell, so no character of a
// path or an argument can be read as a command.
#pragma once
#include <functional>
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

// The folders searched for outside programs: the absolute folders of PATH in
// their order (an empty or relative entry, which would be the current
// folder, is skipped), or /usr/local/bin, /usr/bin and /bin when PATH is
// not set.
std::vector<std::string> SearchPath();

// The full paths of the web browsers of our list (desktop launchers first,
// then browsers by name) found in SearchPath(), in the list's order; empty
// when none is.
std::vector<std::string> FindBrowsers();

// Starts the first of `programs` with `args`, without waiting for it, then
// watches it: when it cannot be started, or ends in failure within
// `graceMs` (a launcher that finds no browser does), the next one is
// started. `onNone` is called on the user-interface thread when none is
// left, at once when none could be started. A program still running after
// `graceMs`, or ending well, is left alone.
void StartFirstThatWorks(const std::vector<std::string>& programs, const std::vector<std::string>& args,
                         std::function<void()> onNone, int graceMs = 5000);

// Starts `program` with `args` (its arguments, without its own name) and
// waits until it ends; the program's windows do not respond meanwhile.
// True when the wait saw the program end (whatever its exit status), false
// when the wait itself failed. Throws EProcessError naming the program when
// it cannot be started.
bool ExecuteAndWait(const std::string& program, const std::vector<std::string>& args);

}  // namespace platform
