// The main window: grid geometry, rebuild, closing.
#include <gtk/gtk.h>

#include <deque>

#include "platform/registry.h"
#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"

using namespace harness;
using namespace parametrage;

class Fenetre : public WorkbenchTest {};

// Each cell sits at a grid offset from the panel's corner, with all cells 52 wide. The column is n
// % 9 and the row is n / 9. Image names follow the cell number.
TEST_F(Fenetre, DefaultGeometryPlacesPanelAndCells) {
  StartForm();
  EXPECT_EQ(MargeGauche, 31);
  EXPECT_EQ(MargeHaute, 13);
  platform::TPanel p = form->Panel1();
  EXPECT_EQ(p.Left(), 31);
  EXPECT_EQ(p.Top(), 13);
  EXPECT_EQ(p.Width(), 495);
  EXPECT_EQ(p.Height(), 495);
  // Offsets step by 54 within a block of three and by 57 across a block border, e.g. 111 + 57 =
  // 168 for column 3. Cell 80 (column 8, row 8) lands at 441, 441.
  const int xs[9] = {3, 57, 111, 168, 222, 276, 333, 387, 441};
  for (int n = 0; n < 81; ++n) {
    platform::TImage& img = tabCase[size_t(n)]->Img();
    EXPECT_EQ(img.Left(), xs[n % 9]) << n;
    EXPECT_EQ(img.Top(), xs[n / 9]) << n;
    EXPECT_EQ(img.Width(), 52);
    EXPECT_EQ(img.Name(), "MyImage_" + std::to_string(n));
  }
  // The label row sits 5 below the panel (13 + 495 + 5 = 513). The counter follows the label's
  // width with a 2-pixel gap, so it moves if the caption's width changes.
  EXPECT_EQ(form->LblSdqi().Top(), 513);
  EXPECT_EQ(form->LblSdqi().Left(), 5);
  EXPECT_EQ(form->CptSdqi().Left(), 5 + form->LblSdqi().Width() + 2);
  EXPECT_EQ(form->LblSdqi().Caption(), "clichés=");
  EXPECT_EQ(form->CptSdqi().Caption(), "0");
}

namespace {

// Varied contents for every cell: placed digits (some given), candidates with
// n-tuple codes and exclusions, and empty cells holding a code left behind.
TTempoCase ContenuDe(int n) {
  // The big digit cycles through '1'..'9' with n, e.g. n = 10 gives "2".
  const std::string d(1, char('1' + n % 9));
  // The shape depends on n % 4. In the first shape the second field is "2" only when n is also a
  // multiple of 3, and the cell is fixed only for multiples of 8. For example, n = 12 gives {"4",
  // "2", "", false}.
  switch (n % 4) {
    case 0: return {d, n % 3 ? "0" : "2", "", n % 8 == 0};
    case 1: return {"1357", "0124", "2" + d, false};
    case 2: return {"", "3", "59", false};
    default: return {"2468" + d, "76540", "", false};
  }
}

// After a rebuild this must be 81. Any more would mean the old images were left on the panel.
int EnfantsDuPanneau(TForm1& f) { return f.Panel1().ControlCount(); }

}  // namespace

// Both values of the modified flag are tried, so a rebuild that reset or forced it would fail one
// pass.
TEST_F(Fenetre, RebuildKeepsEveryCellsContentsAndTheModifiedFlag) {
  StartForm();
  for (bool modifie : {false, true}) {
    for (int n = 0; n < 81; ++n) {
      const TTempoCase k = ContenuDe(n);
      TCase& c = *tabCase[size_t(n)];
      c.SetAfficher(k.Afficher);
      c.SetCouleurs(k.Couleur);
      c.SetIgnorer(k.Ignorer);
      c.SetFixe(k.Fixe);
    }
    // A non-default active cell is set before the rebuild, so that keeping it is actually tested.
    CaseActive = 41;
    ProblemeModifie = modifie;
    form->AfficherGrille();
    Pump(10);
    EXPECT_EQ(ProblemeModifie, modifie);
    EXPECT_EQ(CaseActive, 41);
    // The old images are gone from the panel, the new ones stand in place.
    EXPECT_EQ(EnfantsDuPanneau(*form), 81);
    for (int n = 0; n < 81; ++n) {
      const TTempoCase k = ContenuDe(n);
      TCase& c = *tabCase[size_t(n)];
      EXPECT_EQ(c.GetAfficher(), k.Afficher) << n;
      EXPECT_EQ(c.GetCouleurs(), k.Couleur) << n;
      EXPECT_EQ(c.GetIgnorer(), k.Ignorer) << n;
      EXPECT_EQ(c.GetFixe(), k.Fixe) << n;
      EXPECT_EQ(c.NumeroDeCase(), n);
      EXPECT_EQ(c.Img().Name(), "MyImage_" + std::to_string(n));
    }
    EXPECT_EQ(tabCase[80]->Img().Left(), 441);
    EXPECT_EQ(tabCase[80]->Img().Top(), 441);
  }
  // The new cells answer the mouse.
  tabCase[30]->Img().MouseDown(platform::mbLeft, 0, 30, 20);
  EXPECT_EQ(CaseActive, 30);
}

// The labels' font is loaded while the server maps the window: after the
// window was asked on screen, before its first paint, drawing nothing (the
// pixels of the labels are the drawing tests' concern).
TEST_F(Fenetre, LabelsFontIsLoadedOnceShownBeforeTheFirstPaintWithoutDrawing) {
  StartForm();  // writes the settings: the start below is a later one
  CloseForm();
  // The same checks run with the letters-and-digits setting off and on, since the labels may
  // differ between the two.
  for (bool lettres : {false, true}) {
    form = new TForm1();
    AfficherlettresChiffres = lettres;
    int paints = 0, shown = 0;
    bool visibleWhenShown = false, unpaintedWhenShown = false;
    long drawnByShown = -1;
    // The original paint handler is kept and still called, so the window draws as usual while
    // paints are counted.
    const auto paint = form->OnPaint;
    form->OnPaint = [&] {
      ++paints;
      paint();
    };
    // The original shown handler must exist. The wrapper records the window state at the moment it
    // fires. The difference in texts drawn counts only what the original handler drew.
    const auto onShown = form->OnShown;
    ASSERT_TRUE(onShown);
    form->OnShown = [&] {
      ++shown;
      visibleWhenShown = gtk_widget_get_visible(form->Window()) && gtk_widget_get_realized(form->Window());
      unpaintedWhenShown = paints == 0;
      const long before = form->Canvas().TextsDrawn();
      onShown();
      drawnByShown = form->Canvas().TextsDrawn() - before;
    };
    form->Show();
    // The loop waits up to 200 pumps for the first paint. The extra pump after it gives a second
    // OnShown the chance to run, so that `shown == 1` is meaningful.
    for (int i = 0; i < 200 && paints == 0; ++i) Pump(10);
    Pump(20);
    EXPECT_EQ(shown, 1) << lettres;
    EXPECT_TRUE(visibleWhenShown) << lettres;
    EXPECT_TRUE(unpaintedWhenShown) << lettres;
    EXPECT_EQ(drawnByShown, 0) << lettres;
    EXPECT_GT(paints, 0) << lettres;
    CloseForm();
  }
  // The global setting is restored so later tests start from its default.
  AfficherlettresChiffres = DfltAfficherlettresChiffres;
}

TEST_F(Fenetre, CloseAsksToSaveOnlyWhenChangedAndObeysTheAnswer) {
  // Each row gives whether an edit is made first, the answer to the confirmation, whether the
  // window should end up closed, and whether a close should be left pending.
  const struct {
    const char* nom;
    bool modifie;
    int reponse;
    bool ferme;
    bool fermetureDemandee;
  } cas[] = {
      {"no changes", false, platform::mrCancel, true, false},
      {"Non", true, platform::mrNo, true, false},
      {"Annuler", true, platform::mrCancel, false, false},
      // The save closes the window once it has written a file; until then it stays.
      {"Oui", true, platform::mrYes, false, true},
  };
  for (const auto& k : cas) {
    // Every case runs once through the Quitter menu and once through the close box, so 8 runs in
    // total.
    for (bool parLeMenu : {true, false}) {
      const std::string nom = std::string(k.nom) + (parLeMenu ? " (Quitter)" : " (close box)");
      StartForm();
      responder.shown.clear();
      // Typing 5 into cell 10 is what marks the problem modified. The check at the end shows that
      // an uncancelled close kept that edit.
      if (k.modifie) tabCase[10]->AddChar(IntTouche5);
      EXPECT_EQ(ProblemeModifie, k.modifie) << nom;
      // The responder answers the confirmation with the case's button. In the "Oui" case the save
      // dialog that follows is the cancelled one.
      responder.answers = {k.reponse};
      if (parLeMenu) form->Menu("MenuQuitter").Click();
      else form->Close();
      Pump(10);
      EXPECT_EQ(form->Closed(), k.ferme) << nom;
      EXPECT_EQ(FermetureDemandee, k.fermetureDemandee) << nom;
      if (k.modifie) {
        // "Oui" saves: the save dialog of the first save follows, cancelled.
        const bool oui = k.reponse == platform::mrYes;
        ASSERT_EQ(responder.shown.size(), oui ? 2u : 1u) << nom;
        if (oui) {
          EXPECT_EQ(responder.shown[1].kind, platform::ShownDialog::SaveFile) << nom;
        }
        const platform::ShownDialog& q = responder.shown[0];
        EXPECT_EQ(q.kind, platform::ShownDialog::Confirmation) << nom;
        EXPECT_EQ(q.title, "Fermeture du problème") << nom;
        EXPECT_EQ(q.text, "Voulez-vous sauvegarder ?") << nom;
        EXPECT_EQ(q.buttons, (std::vector<std::string>{"Oui", "Non", "Annuler"})) << nom;
      } else {
        EXPECT_TRUE(responder.shown.empty()) << nom;
      }
      // A window that stays open must still hold the unsaved edit and the modified flag.
      if (!k.ferme) {
        EXPECT_TRUE(ProblemeModifie) << nom;
        EXPECT_EQ(tabCase[10]->GetAfficher(), "5") << nom;
      }
      CloseForm();
    }
  }
}

TEST_F(Fenetre, FirstRunTellsToConfigureTheKeyboardOnceAndNoKeyActsUntilRestart) {
  // As at process start: no key translation table yet.
  TableLocaleTouches.fill(0);
  TableInternTouches.fill(0);
  StartForm(true);
  ASSERT_EQ(responder.shown.size(), 1u);
  EXPECT_EQ(responder.shown[0].kind, platform::ShownDialog::Message);
  EXPECT_EQ(responder.shown[0].text,
            "C'est la première fois que vous utilisez ce programme : \r\n"
            "Lancer la Configuration du clavier dans le menu Aide");
  // On a first run the digit-5 key neither fills the cell nor marks the problem modified.
  form->KeyDown(dfttouche5, 0);
  EXPECT_EQ(tabCase[0]->GetAfficher(), "");
  EXPECT_FALSE(ProblemeModifie);
  CloseForm();

  // The second start shows no message, and the same key now places a 5. The first run left what a
  // later start needs.
  responder.shown.clear();
  StartForm();
  EXPECT_TRUE(responder.shown.empty());
  form->KeyDown(dfttouche5, 0);
  EXPECT_EQ(tabCase[0]->GetAfficher(), "5");
}

TEST_F(Fenetre, MenuBarCaptionsAndTheMenusDisabledAtStart) {
  StartForm();
  // Each pair links a menu id to the caption the user sees. A missing or renamed id fails with
  // that id in the message.
  const std::pair<const char*, const char*> legendes[] = {
      {"MenuFichier", "Fichier"},
      {"MenuNouveau", "Nouveau"},
      {"MenuOuvrir", "Ouvrir"},
      {"MenuImprimer", "Imprimer"},
      {"MenuImpressionTelQuel", "Imprimer le problème tel quel"},
      {"MenuImpressionOrigine", "Imprimer le problème à l'origine"},
      {"MenuImpressionVierge", "Imprimer une grille vierge"},
      {"MenuEnregistrer", "Enregistrer"},
      {"MenuCorriger", "Corriger le problème"},
      {"MenuEnregSous", "Enregistrer sous"},
      {"MenuCommentaire", "Ajouter un commentaire"},
      {"MenuQuitter", "Quitter"},
      {"MenuEdition", "Edition"},
      {"MenuDernModif", "Annuler dernière modification"},
      {"MenuAnnulToutCase", "Annuler toutes les modifications sur la case"},
      {"MenuJeu", "Jeu"},
      {"MenuEvident", "Calculer les chiffres évidents"},
      {"MenuInfoSequentiel", "Cases solubles séquentiellement ?"},
      {"MenuTVP", "Calculer les TVP (petits chiffres)"},
      {"MenuHighLight", "Mettre un chiffre en évidence"},
      {"MenuChiffre1", "1"},
      {"MenuChiffre5", "5"},
      {"MenuChiffre9", "9"},
      {"MenuHighlightPlus", "Mettre plusieurs chiffres en évidence"},
      {"MenuNTuples", "Rechercher les n-Tuples..."},
      {"MenuNtuplesLignes", "en lignes"},
      {"MenuNTuplesColonnes", "en colonnes"},
      {"MenuNTuplesSecteurs", "en secteurs"},
      {"MenuVerifTermine", "Vérifier fin de partie"},
      {"MenuReprise", "Points de reprise"},
      {"MenuCreerInstantane", "Prendre un cliché instantané"},
      {"MenuOuvrirInstantane", "Redémarrer depuis un instantané"},
      {"MenuSupprInstantane", "Supprimer un instantané"},
      {"MenuAide", "Aide"},
      {"MenuModeEmploi", "Mode d'emploi"},
      {"MenuConfigClavier", "Configurer Clavier"},
      {"MenuParametres", "Préférences"},
      {"MenuTelecharger", "Télécharger des grilles"},
      {"MenuApropos", "À propos de Sudoku"},
  };
  for (const auto& [id, legende] : legendes) EXPECT_EQ(form->Menu(id).Caption(), legende) << id;

  EXPECT_EQ(form->Caption(), "Carrelune");
  // Edition, Jeu and Points de reprise start disabled, while Fichier and Aide are usable straight
  // away.
  for (const char* m : {"MenuEdition", "MenuJeu", "MenuReprise"}) EXPECT_FALSE(form->Menu(m).Enabled()) << m;
  for (const char* m : {"MenuFichier", "MenuAide"}) EXPECT_TRUE(form->Menu(m).Enabled()) << m;
}

TEST_F(Fenetre, RecentFilesShowTheirBareNamesAndHideWhenEmpty) {
  // With an empty list all six recent-file items must be hidden.
  MRU.fill("");  // as when the process starts
  StartForm();
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(form->MenuMRU(i).Visible()) << i;
  CloseForm();
  {
    platform::TRegistry reg;
    // The key opens only because an earlier start has already written it. The assertion stops the
    // test if it does not.
    ASSERT_TRUE(reg.OpenKey("Software\\CarreluneLaz", false));
    reg.WriteString("MRU0", "/x/y/Probleme1.sdq");
    reg.WriteString("MRU3", "/home/u/Sudokus/Problemes/grille_du_jour.v2.sdq");
    reg.CloseKey();
  }
  StartForm();
  // Only slots 0 and 3 were written, so only those two items show. A caption drops the folder and
  // just the last extension: "grille_du_jour.v2.sdq" shows as "grille_du_jour.v2".
  const char* legendes[6] = {"Probleme1", nullptr, nullptr, "grille_du_jour.v2", nullptr, nullptr};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(form->MenuMRU(i).Visible(), legendes[i] != nullptr) << i;
    if (legendes[i]) {
      EXPECT_EQ(form->MenuMRU(i).Caption(), legendes[i]) << i;
    }
  }
}
