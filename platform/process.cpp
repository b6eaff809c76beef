#include "platform/process.h"

#include <glib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/errors.h"

extern char** environ;

namespace platform {

namespace {
// The program's own name first, then its arguments, as one NULL-ended vector
// of C strings that lives as long as this object.
struct Arguments {
  Arguments(const std::string& program, const std::vector<std::string>& args) : texts(1, program) {
    texts.insert(texts.end(), args.begin(), args.end());
    for (std::string& t : texts) argv.push_back(&t[0]);
    argv.push_back(nullptr);
  }
  std::vector<std::string> texts;
  std::vector<char*> argv;
};
}  // namespace


bool ExecuteAndWait(const std::string& program, const std::vector<std::string>& args) {
  Arguments a(program, args);
  std::vector<char*>& argv = a.argv;

  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: the path is used as given, never looked
  // up on the search path.
  const int err = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err != 0)
    throw EProcessError("Impossible de lancer le programme « " + program + " » : " + g_strerror(err));

  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, 0);
    if (r == pid) return WIFEXITED(status) || WIFSIGNALED(status);
    if (r < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace platform

namespace platform {

void StartProcess(const std::string& program, const std::vector<std::string>& args) {
  if (program.empty()) throw EProcessError("Aucun programme à lancer");
  Arguments a(program, args);
  std::vector<char*>& argv = a.argv;
  // Without G_SPAWN_DO_NOT_REAP_CHILD the child is started through an
  // intermediate process that ends at once: the program is adopted by the
  // system, and no zombie is left to us. Its standard input is /dev/null.
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
    const std::string why = error ? error->message : "";
    if (error) g_error_free(error);
    throw EProcessError("Impossible de lancer le programme « " + program + " » : " + why);
  }
}

std::string FindDefaultBrowser() {
  static const char* const kBrowsers[] = {
      "xdg-open", "sensible-browser", "x-www-browser", "gnome-www-browser",
      "firefox",  "firefox-esr",      "chromium",      "chromium-browser",
      "google-chrome", "epiphany",    "konqueror",     "falkon",
      "opera",
  };
  for (const char* name : kBrowsers) {
    gchar* path = g_find_program_in_path(name);
    if (path) {
      const std::string found = path;
      g_free(path);
      return found;
    }
  }
  return std::string();
}

}  // namespace platform
