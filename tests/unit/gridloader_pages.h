// What the grid loader's tests share: a loader module reached the way
// carrelune reaches it, and the fixture pages.
#ifndef CARRELUNE_TESTS_GRIDLOADER_PAGES_H
#define CARRELUNE_TESTS_GRIDLOADER_PAGES_H

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "gridloading.h"
#include "tests/commun/fichiers.h"

// gridLoading of the module at `chemin`, loaded with dlopen and looked up by
// name; nullptr when either fails.
inline PGrid chargerGridLoading(const char* chemin) {
  void* module = dlopen(chemin, RTLD_NOW | RTLD_LOCAL);
  return module != nullptr ? reinterpret_cast<PGrid>(dlsym(module, "gridLoading")) : nullptr;
}

inline std::string fixture(const std::string& nom) {
  const std::string chemin = std::string(LIRENOT_FIXTURES) + "/" + nom;
  EXPECT_TRUE(std::ifstream(chemin).good()) << nom;
  return commun::Contenu(chemin);
}

#endif
