// A grid loader that fails by throwing, as a loader written in C++ may: the
// site title says what it throws ("entier": an int, else an exception
// carrying the title as its text).
#include <stdexcept>
#include <string>

#include "gridloading.h"

extern "C" __attribute__((visibility("default"))) void gridLoading(const char*, int32_t, const char* titre,
                                                                   int32_t titreLen, char*, int32_t) {
  const std::string t(titre, size_t(titreLen));
  if (t == "entier") throw 42;
  throw std::runtime_error(t);
}
