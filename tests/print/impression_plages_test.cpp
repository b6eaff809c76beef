// Print settings at the bounds of their ranges, however absurd the page they
// make, still give one page that reaches the queue and renders: no sum of the
// layout overflows and no font size is refused on the way.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/printer.h"
#include "tests/print/imprimante.h"
#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"
#include "workbench/reglages.h"

using namespace harness;
using namespace imprimante;
using namespace parametrage;

namespace {

// One set of print settings, copied in order into PrtLargeurTotale, PrtTraitEpais, PrtTraitFin,
// PrtLargeurCase, the three font sizes, PrtMargeHaute and PrtTop_Nom_Pb.
struct Cas {
  const char* nom;
  int32_t largeur, epais, fin, cellule, titre, petit, grand, marge, haut;
};

class ImpressionAuxBornes : public SurLaFileDeTest {};

TEST_F(ImpressionAuxBornes, EachPrintGivesOnePageThatRenders) {
  const std::string sortie = Env("CARRELUNE_TEST_PAGE");
  NomFichierDeBase = home.Path() + "/Essai.sdq";
  NomProbleme = "Essai aux bornes";
  // Every third cell holds one digit, the next all nine and the third nothing, so each way a cell
  // is drawn appears on the page.
  for (int n = 0; n < 81; ++n) Case(n).SetAfficher(n % 3 == 0 ? "5" : n % 3 == 1 ? "123456789" : "");
  Case(0).SetFixe(true);

  // X and P are the tops of the ranges; the second case puts every setting at zero.
  constexpr int32_t X = ImpressionMaxi, P = TaillePoliceMaxi;
  const Cas cas[] = {
      {"tout au plus haut", X, X, X, X, P, P, P, X, X},
      {"tout au plus bas", 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"cases et chiffres immenses sur la page", 2000, X, X, X, P, P, P, 0, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    PrtLargeurTotale = c.largeur, PrtTraitEpais = c.epais, PrtTraitFin = c.fin, PrtLargeurCase = c.cellule;
    PrtFont_Taille_Pb = c.titre, PrtFont_Taille_Petit = c.petit, PrtFont_Taille_Grand = c.grand;
    PrtMargeHaute = c.marge, PrtTop_Nom_Pb = c.haut;
    // An empty list from RamenerDansPlages means nothing was brought back into range, so the print
    // uses the settings exactly as given.
    ASSERT_TRUE(RamenerDansPlages().empty()) << "the case lies within the ranges";
    // Deleting the old page keeps a previous case's output from being counted.
    platform::DeleteFile(sortie);
    const EtatJobs avant = Jobs(queue_);
    imprimante.shown.clear();
    platform::Dispatch([this] { form->MenuImpressionTelQuelClick(); });
    for (const auto& s : imprimante.shown) EXPECT_NE(s.kind, platform::ShownDialog::Error) << s.text;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    EtatJobs apres = Jobs(queue_);
    // Waits, for at most 90 s, until one more job has finished and none is still active.
    while ((apres.termines == avant.termines || apres.actifs > 0) && std::chrono::steady_clock::now() < fin) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      apres = Jobs(queue_);
    }
    ASSERT_EQ(Jobs(queue_).termines, avant.termines + 1) << "the job did not complete";
    const std::string ps = Contenu(sortie);
    size_t pages = 0;
    // Each page of the PostScript starts with a "%%Page: " line, so counting these lines counts
    // the pages.
    for (size_t at = ps.find("\n%%Page: "); at != std::string::npos; at = ps.find("\n%%Page: ", at + 1)) ++pages;
    EXPECT_EQ(pages, 1u);
    // Ghostscript renders the page and discards the image; a nonzero exit means it could not
    // render.
    const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pngmono -r75 -sOutputFile=/dev/null '" + sortie + "'";
    EXPECT_EQ(std::system(gs.c_str()), 0) << gs;
  }
  NomFichierDeBase.clear();
}

}  // namespace
