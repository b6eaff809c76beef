#include "workbench/support.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "workbench/tableau.h"

// Set by the build: where the installed support folder lies from the
// installed program's folder, and the build tree's own program folder and
// support folder.
#ifndef CARRELUNE_SUPPORT_INSTALLE
#define CARRELUNE_SUPPORT_INSTALLE "../share/carrelune/"
#endif
#ifndef CARRELUNE_PROGRAMME_CONSTRUIT
#define CARRELUNE_PROGRAMME_CONSTRUIT ""
#endif
#ifndef CARRELUNE_SUPPORT_CONSTRUIT
#define CARRELUNE_SUPPORT_CONSTRUIT ""
#endif

namespace {

namespace fs = std::filesystem;

// The same folder, however it was written (links, "..", a final "/").
bool MemeDossier(const std::string& a, const std::string& b) {
  std::error_code e1, e2;
  const fs::path ca = fs::weakly_canonical(a, e1), cb = fs::weakly_canonical(b, e2);
  return !e1 && !e2 && (ca / "").lexically_normal() == (cb / "").lexically_normal();
}

}  // namespace

// The prefix is the program's own, so the files are found wherever the
// install was put.
std::string DossierSupportInstalle() {
  const std::string construit = CARRELUNE_PROGRAMME_CONSTRUIT;
  if (!construit.empty() && MemeDossier(DossierApplication, construit)) return CARRELUNE_SUPPORT_CONSTRUIT;
  return platform::IncludeTrailingPathDelimiter(
      (fs::path(DossierApplication) / CARRELUNE_SUPPORT_INSTALLE).lexically_normal().string());
}

std::string DossierSupportUtilisateur() { return DossierUtilisateur + ".carrelune/"; }

std::string FichierSupport(const std::string& nom) {
  const std::string utilisateur = DossierSupportUtilisateur() + nom;
  return platform::FileExists(utilisateur) ? utilisateur : DossierSupportInstalle() + nom;
}
