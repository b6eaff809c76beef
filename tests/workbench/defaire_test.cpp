// Undo: the ring of the last twenty changes, the Edit menu's captions, undo
// of one change, of every change of the current cell, and of a group command.
#include <string>
#include <vector>

#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"

using namespace harness;
using namespace parametrage;
using platform::TColor;

namespace {

// The bar of an empty or one-digit cell: a black column of HauteurGrandCurs pixels.
bool GrandeBarre(int n, int x) {
  const platform::TPicture& p = Case(n).Img().Picture();
  for (int y = PosYGrandCurs; y < PosYGrandCurs + HauteurGrandCurs; ++y)
    if (p.Pixel(x, y) != platform::clBlack) return false;
  return Compter(n, platform::clBlack) == HauteurGrandCurs;
}

bool AnneauVide() {
  for (const TDefaire& d : ADefaire)
    if (d.TypDefaire != DfrRien || d.nbCasesADefaire != 0 || !d.CasesADefaire.empty()) return false;
  return true;
}

}  // namespace

class Defaire : public WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    StartForm();
  }
  void TearDown() override {
    EXPECT_FALSE(EnTrainDeDefaire);
    for (const auto& s : responder.shown)
      EXPECT_NE(s.kind, platform::ShownDialog::Error) << "error box: " << s.text;
    WorkbenchTest::TearDown();
  }
  void Taper(uint16_t code, platform::TShiftState shift = 0) { form->KeyDown(code, shift); }
  void Cliquer(int n, int x = 0, int y = 0) { Case(n).Img().MouseDown(platform::mbLeft, 0, x, y); }
  void Annuler() { form->Menu("MenuDernModif").Click(); }
  void AnnulerTout() { form->Menu("MenuAnnulToutCase").Click(); }
  // Opens the Edit menu as the user would, and reads what it offers.
  std::string Propose() {
    form->MenuEditionClick();
    platform::TMenuItem dern = form->Menu("MenuDernModif");
    return dern.Visible() ? dern.Caption() : std::string("(hidden)");
  }
  bool ProposeToutLaCase() {
    platform::TMenuItem tout = form->Menu("MenuAnnulToutCase");
    if (tout.Visible()) {
      EXPECT_EQ(tout.Caption(), "Annuler toutes les modifs sur la case");
    }
    return tout.Visible();
  }
};

TEST_F(Defaire, AuDemarrageRienAAnnuler) {
  EXPECT_TRUE(AnneauVide());
  EXPECT_EQ(nbADefaire, 0);
  EXPECT_EQ(Propose(), "(hidden)");
  EXPECT_FALSE(ProposeToutLaCase());
  EXPECT_FALSE(form->Menu("MenuEdition").Enabled()) << "no problem file read or written yet";
  Remplir(0, "5");
  ProblemeModifie = false;
  Annuler();
  AnnulerTout();
  EXPECT_EQ(Case(0).GetAfficher(), "5");
  EXPECT_EQ(nbADefaire, 0);
  EXPECT_FALSE(ProblemeModifie);
}

TEST_F(Defaire, VingtCinqChangementsPuisVingtCinqAnnulations) {
  LoadGivens("");
  Cliquer(0);
  std::string attendu(81, '.');
  // Change c (1 to 25) places digit 1 + (c - 1) mod 9 in cell c - 1.
  auto chiffre = [](int c) { return char('1' + (c - 1) % 9); };
  for (int c = 1; c <= 25; ++c) {
    Taper(Chiffre(chiffre(c) - '0'));
    Taper(kTab);
    attendu[size_t(c - 1)] = chiffre(c);
  }
  ASSERT_EQ(GridOf(), attendu);
  EXPECT_EQ(nbADefaire, 5);
  for (int u = 1; u <= 25; ++u) {
    const int c = 26 - u;  // the change this undo replays, while the ring holds it
    const int cell = c - 1;
    if (u <= 20) {
      const std::string lieu = " à Lig" + std::to_string(cell / 9 + 1) + "Col" + std::to_string(cell % 9 + 1);
      EXPECT_EQ(Propose(), "Annuler Ajout de " + std::string(1, chiffre(c)) + lieu) << "undo " << u;
      EXPECT_TRUE(ProposeToutLaCase());
      attendu[size_t(cell)] = '.';
    } else {
      EXPECT_EQ(Propose(), "(hidden)") << "undo " << u;
      EXPECT_FALSE(ProposeToutLaCase());
    }
    const int avant = CaseActive;
    Annuler();
    ASSERT_EQ(GridOf(), attendu) << "after undo " << u;
    if (u <= 20) {
      // The cursor follows the undone change.
      EXPECT_EQ(CaseActive, cell);
      EXPECT_TRUE(GrandeBarre(cell, CntrXGrandChiffre)) << u;
      if (avant != cell) {
        EXPECT_EQ(Compter(avant, platform::clBlack), 0) << u;
      }
    } else {
      EXPECT_EQ(CaseActive, avant);
    }
  }
  EXPECT_EQ(GridOf().substr(0, 5), "12345");
  EXPECT_TRUE(AnneauVide());
  // The ring works on after it was emptied.
  Cliquer(60);
  Taper(Chiffre(8));
  EXPECT_EQ(Propose(), "Annuler Ajout de 8 à Lig7Col7");
  Annuler();
  EXPECT_EQ(Case(60).GetAfficher(), "");
}

TEST_F(Defaire, LibellesDuMenuEditionSelonLeGenre) {
  EXPECT_EQ(Propose(), "(hidden)");
  EXPECT_FALSE(ProposeToutLaCase());

  Cliquer(8);
  Taper(Chiffre(7));
  EXPECT_EQ(Propose(), "Annuler Ajout de 7 à Lig1Col9");
  EXPECT_TRUE(ProposeToutLaCase());

  Remplir(80, "39");
  Cliquer(80);
  Taper(kX);
  Taper(Chiffre(3));
  EXPECT_EQ(Propose(), "Annuler Invalidation de 3 à Lig9Col9");
  EXPECT_TRUE(ProposeToutLaCase());

  Remplir(72, "1", "6");
  Cliquer(72);
  Taper(kPlus);
  Taper(Chiffre(6));
  EXPECT_EQ(Propose(), "Annuler Revalidation de 6 à Lig9Col1");
  EXPECT_TRUE(ProposeToutLaCase());

  Remplir(40, "23");
  Cliquer(40, 50, 0);  // the bar after 3
  Taper(kBksp);
  EXPECT_EQ(Case(40).GetAfficher(), "2");
  EXPECT_EQ(Propose(), "Annuler Suppr de 3 à Lig5Col5");
  EXPECT_TRUE(ProposeToutLaCase()) << "offered for every single-cell entry";
  Cliquer(0);
  EXPECT_EQ(Propose(), "Annuler Suppr de 3 à Lig5Col5");
  EXPECT_TRUE(ProposeToutLaCase()) << "whatever its cell";

  const std::vector<uint8_t> liste = {40, '2'};
  struct Cas {
    uint8_t genre;
    const char* libelle;
  };
  for (const Cas& c : {Cas{DfrEvident, "Annuler Rech des évidents"}, Cas{DfrTVP, "Annuler Afficher les TVP"},
                       Cas{DfrNtuples, "Annuler Rech des n-tuples"}}) {
    form->FillDefaire(c.genre, 0, 0, liste);
    EXPECT_EQ(Propose(), c.libelle);
    EXPECT_FALSE(ProposeToutLaCase());
  }
  // Undoing walks back through the captions.
  Annuler();
  EXPECT_EQ(Propose(), "Annuler Afficher les TVP");
  Annuler();
  Annuler();
  EXPECT_EQ(Propose(), "Annuler Suppr de 3 à Lig5Col5");
  EXPECT_TRUE(ProposeToutLaCase());
}

TEST_F(Defaire, ChaqueGenreSeDefait) {
  // Removing a candidate, excluding, readmitting: each undone, in reverse.
  Remplir(30, "2468", "9");
  Cliquer(30, 30, 0);  // slot 2 of row 0: the bar after the place of 2
  ProblemeModifie = false;
  Taper(kBksp);  // removes 2
  Taper(kX);
  Taper(Chiffre(6));  // excludes 6
  Taper(kPlus);
  Taper(Chiffre(9));  // readmits 9
  ASSERT_EQ(Case(30).GetAfficher(), "489");
  ASSERT_EQ(Case(30).GetIgnorer(), "6");
  ProblemeModifie = false;
  Annuler();
  EXPECT_EQ(Case(30).GetAfficher(), "48");
  EXPECT_EQ(Case(30).GetIgnorer(), "69");
  EXPECT_TRUE(ProblemeModifie);
  Annuler();
  EXPECT_EQ(Case(30).GetAfficher(), "468");
  EXPECT_EQ(Case(30).GetIgnorer(), "9");
  Annuler();
  EXPECT_EQ(Case(30).GetAfficher(), "2468");
  EXPECT_EQ(Case(30).GetCouleurs(), "0000");
  EXPECT_TRUE(AnneauVide()) << "replays record nothing";
}

TEST_F(Defaire, AnnulerToutSArreteALaCaseVoisine) {
  Cliquer(5);
  Taper(Chiffre(1));
  Cliquer(3);
  Taper(Chiffre(2));
  Taper(Chiffre(4));
  Taper(kX);
  Taper(Chiffre(4));
  ASSERT_EQ(Case(3).GetAfficher(), "2");
  ASSERT_EQ(Case(3).GetIgnorer(), "4");
  EXPECT_EQ(Propose(), "Annuler Invalidation de 4 à Lig1Col4");
  ASSERT_TRUE(ProposeToutLaCase());
  AnnulerTout();
  EXPECT_EQ(Case(3).GetAfficher(), "");
  EXPECT_EQ(Case(3).GetIgnorer(), "");
  EXPECT_EQ(Case(5).GetAfficher(), "1");
  EXPECT_EQ(CaseActive, 3);
  EXPECT_TRUE(GrandeBarre(3, CntrXGrandChiffre));
  EXPECT_EQ(nbADefaire, 1);
  EXPECT_EQ(Propose(), "Annuler Ajout de 1 à Lig1Col6");
  // The next change reuses the slot after the one that stopped the walk.
  Taper(Chiffre(9));
  EXPECT_EQ(nbADefaire, 2);
  EXPECT_EQ(Propose(), "Annuler Ajout de 9 à Lig1Col4");
  Annuler();
  Annuler();
  EXPECT_EQ(Case(3).GetAfficher(), "");
  EXPECT_EQ(Case(5).GetAfficher(), "");
  EXPECT_TRUE(AnneauVide());
}

TEST_F(Defaire, AnnulerToutSArreteALaCaseVideDeLAnneau) {
  Cliquer(0);
  Taper(Chiffre(1));
  Taper(Chiffre(2));
  Taper(Chiffre(3));
  Taper(kX);
  Taper(Chiffre(1));
  ASSERT_EQ(Case(0).GetAfficher(), "23");
  AnnulerTout();
  EXPECT_EQ(Case(0).GetAfficher(), "");
  EXPECT_EQ(Case(0).GetIgnorer(), "");
  EXPECT_EQ(nbADefaire, 0);
  EXPECT_TRUE(AnneauVide());
  EXPECT_EQ(Propose(), "(hidden)");

  // 22 changes of one cell: the ring holds the last 20, all undone at once.
  for (int d = 1; d <= 9; ++d) Taper(Chiffre(d));
  for (int d = 1; d <= 9; ++d) {
    Taper(kX);
    Taper(Chiffre(d));
  }
  for (int d = 1; d <= 4; ++d) {
    Taper(kPlus);
    Taper(Chiffre(d));
  }
  ASSERT_EQ(Case(0).GetAfficher(), "1234");
  ASSERT_EQ(nbADefaire, 2);
  AnnulerTout();
  EXPECT_EQ(Case(0).GetAfficher(), "12") << "the state after the first two changes";
  EXPECT_EQ(Case(0).GetIgnorer(), "");
  EXPECT_TRUE(AnneauVide());
  EXPECT_EQ(nbADefaire, 2);
  Annuler();
  EXPECT_EQ(Case(0).GetAfficher(), "12");
}

TEST_F(Defaire, AnnulerToutNeFaitRienQuandLaDerniereEstDUneAutreCase) {
  Cliquer(0);
  Taper(Chiffre(5));
  Remplir(80, "39");
  Cliquer(80);
  Taper(kX);
  Taper(Chiffre(3));
  Cliquer(0);
  ProblemeModifie = false;
  EXPECT_EQ(Propose(), "Annuler Invalidation de 3 à Lig9Col9");
  EXPECT_TRUE(ProposeToutLaCase());
  AnnulerTout();
  EXPECT_EQ(Case(0).GetAfficher(), "5");
  EXPECT_EQ(Case(80).GetAfficher(), "9");
  EXPECT_EQ(Case(80).GetIgnorer(), "3");
  EXPECT_EQ(nbADefaire, 2);
  EXPECT_EQ(CaseActive, 0);
  EXPECT_FALSE(ProblemeModifie);
  EXPECT_EQ(Propose(), "Annuler Invalidation de 3 à Lig9Col9");
  // A group entry on top stops it as well.
  form->FillDefaire(DfrEvident, 0, 0, {0, '5'});
  AnnulerTout();
  EXPECT_EQ(nbADefaire, 3);
  EXPECT_EQ(Case(0).GetAfficher(), "5");
}

TEST_F(Defaire, RestaurationDUnGroupe) {
  LoadGivens("7" + std::string(59, '.') + "4");  // givens in cells 0 and 60
  Remplir(10, "5", "8");
  Remplir(11, "6", "2");
  Remplir(30, "123", "4", "210");
  Remplir(40, "9");
  Remplir(50, "67", "8");
  Cliquer(20, 0, 0);
  form->FillDefaire(DfrEvident, 0, 0, {10, '3', 20, '7', 61, '8'});
  EXPECT_EQ(Propose(), "Annuler Rech des évidents");
  ProblemeModifie = false;
  Annuler();
  const std::vector<std::pair<int, std::string>> apres = {
      {0, "7"}, {10, "3"}, {11, ""}, {20, "7"}, {30, ""}, {40, ""}, {50, ""}, {60, "4"}, {61, "8"}, {62, ""}};
  for (const auto& [n, af] : apres) EXPECT_EQ(Case(n).GetAfficher(), af) << n;
  for (int n = 0; n < 81; ++n) {
    EXPECT_EQ(Case(n).GetIgnorer(), "") << n;
    EXPECT_EQ(Case(n).GetCouleurs(), std::string(Case(n).GetAfficher().size(), '0')) << n;
  }
  EXPECT_TRUE(Case(0).GetFixe() && Case(60).GetFixe());
  EXPECT_FALSE(Case(10).GetFixe());
  EXPECT_TRUE(ProblemeModifie);
  // On screen: the restored digits in green, the wiped cells white, and the
  // cursor drawn again on the current cell.
  EXPECT_GT(Compter(20, TColor(CouleurGrand)), 10);
  EXPECT_GT(Compter(61, TColor(CouleurGrand)), 10);
  EXPECT_EQ(Compter(30, platform::clWhite), 52 * 52);
  EXPECT_EQ(Compter(50, platform::clWhite), 52 * 52);
  EXPECT_GT(Compter(0, TColor(CouleurFixe)), 10);
  EXPECT_EQ(CaseActive, 20);
  EXPECT_TRUE(GrandeBarre(20, PosXGrandCurs0));
  EXPECT_TRUE(AnneauVide());
  EXPECT_EQ(nbADefaire, 0);
  EXPECT_EQ(Propose(), "(hidden)");
  // After a group undo the next digit is recorded and named.
  Taper(Chiffre(9));
  EXPECT_EQ(Case(20).GetAfficher(), "79");
  EXPECT_EQ(Propose(), "Annuler Ajout de 9 à Lig3Col3");
}

TEST_F(Defaire, LesCommandesDeGroupeSontAnnulables) {
  const std::string ligne = "12345678.";  // cell 8 can only hold 9
  struct Cas {
    const char* quoi;
    void (*commande)(TForm1&);
    bool verif;
    const char* libelle;
  };
  const Cas cas[] = {
      {"evident digits", [](TForm1& f) { f.MenuEvidentClick(); }, true, "Annuler Rech des évidents"},
      {"candidates", [](TForm1& f) { f.MenuTVPClick(); }, false, "Annuler Afficher les TVP"},
      {"n-tuples by rows", [](TForm1& f) { f.MenuNtuplesLignesClick(); }, false, "Annuler Rech des n-tuples"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    LoadGivens(ligne);
    Remplir(40, "12");  // candidates typed by the user
    Remplir(50, "3");   // a digit placed by the user
    Cliquer(40);
    Taper(Chiffre(5));  // a single-cell entry below the group entry
    VerifSequentiels = c.verif;
    c.commande(*form);
    VerifSequentiels = true;
    ASSERT_EQ(Case(8).GetAfficher(), "9");
    EXPECT_EQ(Propose(), c.libelle);
    EXPECT_FALSE(ProposeToutLaCase());
    AnnulerTout();
    EXPECT_EQ(Case(8).GetAfficher(), "9") << "undo all stops at a group entry";
    Annuler();
    EXPECT_EQ(Case(8).GetAfficher(), "");
    EXPECT_EQ(Case(50).GetAfficher(), "3");
    EXPECT_EQ(Case(40).GetAfficher(), "") << "candidates are wiped by the restore";
    EXPECT_EQ(GridOf().substr(0, 9), ligne);
    EXPECT_EQ(Propose(), "Annuler Ajout de 5 à Lig5Col5");
    Annuler();
    EXPECT_EQ(Propose(), "(hidden)");
  }
  // Candidates that make no one-digit cell record nothing: the menu still
  // names the previous change.
  LoadGivens("");
  Cliquer(3);
  Taper(Chiffre(2));
  Taper(Chiffre(6));
  form->MenuTVPClick();
  EXPECT_EQ(Case(3).GetAfficher(), "123456789");
  EXPECT_EQ(Propose(), "Annuler Ajout de 6 à Lig1Col4");
}

TEST_F(Defaire, SuppressionDejaRevenueEstConsommeeSansEffet) {
  struct Cas {
    const char* quoi;
    const char* item;
  };
  for (const Cas& c : {Cas{"undo the last change", "MenuDernModif"}, Cas{"undo all of the cell", "MenuAnnulToutCase"}}) {
    SCOPED_TRACE(c.quoi);
    LoadGivens("");
    Remplir(0, "123");
    Cliquer(0, 40, 2);  // the bar after 3
    Taper(kBksp);
    ASSERT_EQ(Case(0).GetAfficher(), "12");
    ASSERT_EQ(Propose(), "Annuler Suppr de 3 à Lig1Col1");
    // The candidates command brings 3 back and records nothing.
    form->MenuTVPClick();
    ASSERT_EQ(Case(0).GetAfficher(), "123456789");
    ASSERT_EQ(nbADefaire, 1);
    ProblemeModifie = false;
    form->Menu(c.item).Click();
    EXPECT_EQ(Case(0).GetAfficher(), "123456789");
    EXPECT_FALSE(ProblemeModifie);
    EXPECT_FALSE(EnTrainDeDefaire);
    EXPECT_TRUE(AnneauVide()) << "the entry is consumed";
    EXPECT_EQ(nbADefaire, 0);
    EXPECT_EQ(Propose(), "(hidden)");
    // The next typed digit is recorded as usual.
    Remplir(1, "");
    Cliquer(1);
    Taper(Chiffre(4));
    EXPECT_EQ(Propose(), "Annuler Ajout de 4 à Lig1Col2");
    Annuler();
    EXPECT_EQ(Case(1).GetAfficher(), "");
    EXPECT_TRUE(AnneauVide());
  }
}

TEST_F(Defaire, EffacerUnChiffrePlaceSeDefaitCommeUnCandidat) {
  LoadGivens("");
  Remplir(10, "1246");  // as the candidates command leaves it: no entry of this cell
  Cliquer(10, 30, 5);   // the bar after 2
  Taper(kBksp);
  Taper(kBksp);
  Cliquer(10, 10, 20);  // the bar before 5's place, after 4
  Taper(kBksp);
  ASSERT_EQ(Case(10).GetAfficher(), "6");
  ProblemeModifie = false;
  Cliquer(10, 7, 2);  // the bar before the placed 6
  Taper(dfttouchesuppr);
  EXPECT_EQ(Case(10).GetAfficher(), "");
  EXPECT_TRUE(ProblemeModifie) << "the erasure is a change to save";
  EXPECT_EQ(Propose(), "Annuler Suppr de 6 à Lig2Col2");

  // Quitting now asks first; "Annuler" keeps the window and the erasure.
  responder.answers = {platform::mrCancel};
  form->Close();
  Pump(5);
  EXPECT_FALSE(form->Closed());
  ASSERT_EQ(responder.shown.size(), 1u);
  EXPECT_EQ(responder.shown[0].text, "Voulez-vous sauvegarder ?");

  ASSERT_TRUE(ProposeToutLaCase());
  AnnulerTout();
  EXPECT_EQ(Case(10).GetAfficher(), "1246");
  EXPECT_TRUE(AnneauVide());
}
