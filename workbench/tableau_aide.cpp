// The "Aide" menu's about box and user manual.
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/dialogs.h"
#include "platform/process.h"
#include "workbench/formquestion.h"
#include "workbench/tableau.h"

// Set by the build: where the installed manual lies from the installed
// program's folder, and the build tree's own program folder and manual.
#ifndef CARRELUNE_MANUEL_INSTALLE
#define CARRELUNE_MANUEL_INSTALLE "../share/carrelune/Mode_d_emploi_sudoku.html"
#endif
#ifndef CARRELUNE_PROGRAMME_CONSTRUIT
#define CARRELUNE_PROGRAMME_CONSTRUIT ""
#endif
#ifndef CARRELUNE_MANUEL_CONSTRUIT
#define CARRELUNE_MANUEL_CONSTRUIT ""
#endif

namespace {

namespace fs = std::filesystem;

// The same folder, however it was written (links, "..", a final "/").
bool MemeDossier(const std::string& a, const std::string& b) {
  std::error_code e1, e2;
  const fs::path ca = fs::weakly_canonical(a, e1), cb = fs::weakly_canonical(b, e2);
  return !e1 && !e2 && (ca / "").lexically_normal() == (cb / "").lexically_normal();
}

// A file's address: every byte but the unreserved ones and "/" escaped, so
// that a blank, "#" or "%" in the path cannot change what the browser opens.
std::string AdresseDeFichier(const std::string& chemin) {
  static const char hexa[] = "0123456789ABCDEF";
  std::string adresse = "file://";
  for (const unsigned char c : chemin) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      adresse += char(c);
    } else {
      adresse += '%';
      adresse += hexa[c >> 4];
      adresse += hexa[c & 15];
    }
  }
  return adresse;
}

// The manual installed with the program: the prefix is the program's own,
// so the address holds wherever the install was put. The program run from
// the build tree opens the build's copy instead.
std::string AdresseModeEmploi() {
  const std::string construit = CARRELUNE_PROGRAMME_CONSTRUIT;
  if (!construit.empty() && MemeDossier(DossierApplication, construit))
    return AdresseDeFichier(CARRELUNE_MANUEL_CONSTRUIT);
  const fs::path installe = (fs::path(DossierApplication) / CARRELUNE_MANUEL_INSTALLE).lexically_normal();
  return AdresseDeFichier(installe.string());
}

}  // namespace

void TForm1::MenuAproposClick() {
  auto apropos = std::make_unique<TForm2>();
  apropos->SetFichierDeBase(DossierApplication);
  apropos->SetDossierImages(DossierUtilisateur + ".carrelune/Images/");
  apropos->Tag = APropos;
  apropos->ShowModal();
}

void TForm1::MenuModeEmploiClick() {
  const std::string horsLigne =
      "Si défaut d'Internet : Vous pouvez trouver le Mode d'emploi\n"
      "dans ~/.carrelune. Copiez-le dans un\n"
      "endroit de votre choix avec le dossier Images";
  // The address is one argument as it stands: no shell ever reads it. A
  // launcher may exist and find no browser: the next one is tried, and when
  // none could open the page the offline copy is the user's way to the
  // manual. The message may come after this command has ended: it owns its
  // text.
  platform::StartFirstThatWorks(platform::FindBrowsers(), {AdresseModeEmploi()},
                                [horsLigne] { platform::ShowMessage(horsLigne); });
}
