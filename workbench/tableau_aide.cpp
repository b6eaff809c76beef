// The "Aide" menu's about box and user manual.
#include <memory>

#include "platform/dialogs.h"
#include "platform/process.h"
#include "workbench/formquestion.h"
#include "workbench/tableau.h"

namespace {

// The maker's web site, which holds the user manual.
constexpr char SiteAuteur[] = "https://carrelune.example.org";
constexpr char CheminModeEmploi[] = "/ruvuzevize/Mode_d_emploi_sudoku.html";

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
  platform::StartFirstThatWorks(platform::FindBrowsers(), {std::string(SiteAuteur) + CheminModeEmploi},
                                [horsLigne] { platform::ShowMessage(horsLigne); });
}
