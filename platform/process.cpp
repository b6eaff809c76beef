/*
 * Starts outside programs from a path and an argument vector, never through a shell.
 * ExecuteAndWait spawns with posix_spawn and blocks in waitpid. StartFirstThatWorks keeps a heap
 * Essais alive across GLib child watches: a program that fails within its grace period makes
 * EssayerSuivant start the next one, and onNone runs when the list runs out. SearchPath and
 * FindBrowsers find executables in the PATH folders, and Arguments builds the NULL-ended argv that
 * both spawn paths use.
 */
#include "platform/process.h"

#include <glib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/noms.h"

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace platform {

namespace {
// The program's own name first, then its arguments, as one NULL-ended vector
// of C strings that lives as long as this object.
struct Arguments {
  Arguments(const std::string& program, const std::vector<std::string>& args) : texts(1, program) {
    texts.insert(texts.end(), args.begin(), args.end());
    // Pointers are taken only after every string is inserted, because an insert could reallocate
    // texts and move the strings' buffers.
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
    throw EProcessError("Impossible de lancer le programme « " + NomAffiche(program) + " » : " + g_strerror(err));

  int status = 0;
  // An EINTR from waitpid retries the wait; any other failure returns false.
  for (;;) {
    const pid_t r = waitpid(pid, &status, 0);
    // Both a normal exit and death by a signal count as ended; the exit code is not looked at.
    if (r == pid) return WIFEXITED(status) || WIFSIGNALED(status);
    if (r < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace platform

namespace platform {

std::vector<std::string> SearchPath() {
  const char* path = g_getenv("PATH");
  // Only an unset PATH gives these folders; an empty PATH splits into no entries and gives none.
  if (!path) return {"/usr/local/bin", "/usr/bin", "/bin"};
  std::vector<std::string> folders;
  gchar** parts = g_strsplit(path, G_SEARCHPATH_SEPARATOR_S, -1);
  for (gchar** p = parts; *p; ++p)
    if (g_path_is_absolute(*p)) folders.emplace_back(*p);
  g_strfreev(parts);
  return folders;
}

std::vector<std::string> FindBrowsers() {
  static const char* const kBrowsers[] = {
      "xdg-open", "sensible-browser", "x-www-browser", "gnome-www-browser",
      "firefox",  "firefox-esr",      "chromium",      "chromium-browser",
      "google-chrome", "epiphany",    "konqueror",     "falkon",
      "opera",
  };
  const std::vector<std::string> folders = SearchPath();
  std::vector<std::string> found;
  // The break keeps one path per name, from the first folder that has it: firefox in both
  // /usr/local/bin and /usr/bin yields only /usr/local/bin/firefox.
  for (const char* name : kBrowsers)
    for (const std::string& folder : folders) {
      gchar* full = g_build_filename(folder.c_str(), name, nullptr);
      // A directory can carry the execute bit too, so it is excluded.
      const bool ok = g_file_test(full, G_FILE_TEST_IS_EXECUTABLE) && !g_file_test(full, G_FILE_TEST_IS_DIR);
      if (ok) found.emplace_back(full);
      g_free(full);
      if (ok) break;
    }
  return found;
}

namespace {

// The programs left to try, and how long the one running is watched.
struct Essais {
  std::vector<std::string> programs;
  size_t next = 0;
  std::vector<std::string> args;
  std::function<void()> onNone;
  int graceMs = 0;
  gint64 deadline = 0;  // monotonic, microseconds
};

void EssayerSuivant(Essais* e);

void FinDuProgramme(GPid pid, gint status, gpointer data) {
  g_spawn_close_pid(pid);
  auto* e = static_cast<Essais*>(data);
  // A death by signal or a nonzero exit is a failure; a failure after the deadline ends the chain
  // without calling onNone.
  const bool reussi = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!reussi && g_get_monotonic_time() <= e->deadline) {
    EssayerSuivant(e);
    return;
  }
  delete e;
}

void EssayerSuivant(Essais* e) {
  while (e->next < e->programs.size()) {
    // next moves on before the spawn, so a program that cannot start is skipped by the continue.
    Arguments a(e->programs[e->next++], e->args);
    GPid pid = 0;
    // Reaped by the watch: its end is what tells whether it worked.
    if (!g_spawn_async(nullptr, a.argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                       nullptr))
      continue;
    // With graceMs 5000, the deadline is 5,000,000 µs after the spawn.
    e->deadline = g_get_monotonic_time() + gint64(e->graceMs) * 1000;
    g_child_watch_add(pid, FinDuProgramme, e);
    return;
  }
  // onNone is moved out first so that it runs after e is freed and does not depend on it.
  std::function<void()> onNone = std::move(e->onNone);
  delete e;
  if (onNone) onNone();
}

}  // namespace

void StartFirstThatWorks(const std::vector<std::string>& programs, const std::vector<std::string>& args,
                         std::function<void()> onNone, int graceMs) {
  // Freed by whichever of FinDuProgramme or EssayerSuivant ends the chain.
  auto* e = new Essais;
  e->programs = programs;
  e->args = args;
  e->onNone = std::move(onNone);
  e->graceMs = graceMs;
  EssayerSuivant(e);
}

}  // namespace platform
