// A grid loader that fails by throwing, as a loader written in C++ may: the
// site title says what it throws ("entier": an int, else an exception
// carrying the title as its text). A test driving the real program, which
// cannot see inside it, names in CHARGEUR_TEMOIN a file where each call
// leaves the title it was given.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "gridloading.h"

extern "C" __attribute__((visibility("default"))) void gridLoading(const char*, int32_t, const char* titre,
                                                                   int32_t titreLen, char*, int32_t) {
  const std::string t(titre, size_t(titreLen));
  if (const char* temoin = std::getenv("CHARGEUR_TEMOIN")) {
    if (std::FILE* f = std::fopen(temoin, "w")) {
      std::fputs(t.c_str(), f);
      std::fclose(f);
    }
  }
  if (t == "entier") throw 42;
  throw std::runtime_error(t);
}
