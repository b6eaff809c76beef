// The "Aide" menu's about box and user manual.
#include <memory>

#include "platform/dialogs.h"
#include "platform/process.h"
#include "workbench/formquestion.h"
#include "workbench/support.h"
#include "workbench/tableau.h"

namespace {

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

// The manual installed with the program (the build's copy when it runs from
// the build tree).
std::string AdresseModeEmploi() { return AdresseDeFichier(DossierSupportInstalle() + "Mode_d_emploi_sudoku.html"); }

}  // namespace

void TForm1::MenuAproposClick() {
  auto apropos = std::make_unique<TForm2>();
  apropos->SetFichierDeBase(DossierApplication);
  apropos->SetDossierImages(DossierSupportUtilisateur() + "Images/");
  apropos->SetDossierImagesInstallees(DossierSupportInstalle() + "Images/");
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
