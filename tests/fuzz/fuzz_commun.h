// What the fuzz targets of the program's own readers share: a check that
// fails prints what went wrong and stops the run (libFuzzer then keeps the
// input), and an in-memory file that stands for a file on the disk.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void Echouer(const char* cible, const char* quoi, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n\"%s\"\n", cible, quoi, detail.c_str());
  std::abort();
}

// A file held in memory, named by a path the program's readers can open;
// each Remplir replaces its whole content.
class FichierEnMemoire {
public:
  explicit FichierEnMemoire(const char* nom) : fd_(memfd_create(nom, 0)) {
    if (fd_ < 0) std::abort();
    chemin_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  void Remplir(const void* data, std::size_t size) {
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, data, size, 0) != ssize_t(size)) std::abort();
  }
  const std::string& Chemin() const { return chemin_; }

private:
  int fd_;
  std::string chemin_;
};

}  // namespace fuzz

// Each target names itself in kCible. The detail is put together only for a
// failure: the checks run on every input.
#define EXIGER(ok, quoi, detail)                         \
  do {                                                   \
    if (!(ok)) ::fuzz::Echouer(kCible, (quoi), (detail)); \
  } while (0)
