// The solving aids over the whole grid: candidates, evident digits, the
// sequential guard, highlighting, the end-of-game and save-time checks.
#include <functional>
#include <set>

#include "platform/errors.h"
#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"

using namespace harness;
using namespace parametrage;

namespace {

const char* const kResteSequ = "Il reste des cases solubles séquentiellement";
const char* const kTermine = "Jeu terminé, c'est gagné !";
const char* const kPasTermine = "Le problème n'est pas terminé";
const char* const kPasBonne = "Ce n'est pas la bonne solution";
const char* const kDoublons = "Il y a des doublons dans les lignes, les secteurs ou les colonnes";

// The example puzzle of the Wikipedia article "Sudoku" (image by Tim
// Stellmach, public domain) and its solution. The puzzle is checked below to
// fall to naked singles alone.
const std::string kProbleme = kGrilleExemple;
const std::string kSolution =
    "534678912"
    "672195348"
    "198342567"
    "859761423"
    "426853791"
    "713924856"
    "961537284"
    "287419635"
    "345286179";

// Sets an open cell's digits, colour codes and exclusions as a user may have
// left them.
void Ouverte(int n, const std::string& afficher, const std::string& couleurs = "",
             const std::string& ignorer = "") {
  TCase& c = *tabCase[size_t(n)];
  c.SetAfficher(afficher);
  if (!couleurs.empty()) c.SetCouleurs(couleurs);
  c.SetIgnorer(ignorer);
  c.fonctionAfficher();
}

// Everything a refused or failed command must leave as it was.
std::string Etat() {
  std::string s;
  for (int n = 0; n < 81; ++n) {
    const TCase& c = *tabCase[size_t(n)];
    s += std::to_string(n) + ":" + c.GetAfficher() + "/" + c.GetIgnorer() + "/" + c.GetCouleurs() +
         (c.GetFixe() ? "F" : "") + " ";
  }
  s += "| ring " + std::to_string(nbADefaire) + ":";
  for (const TDefaire& d : ADefaire)
    s += " " + std::to_string(d.TypDefaire) + "," + std::to_string(d.CaseDefaire) + "," +
         std::to_string(d.nbCasesADefaire);
  s += ProblemeModifie ? " | modified" : " | unmodified";
  return s;
}

// Exactly one box was shown, a message with this text.
void UnMessage(const RecordingResponder& r, const std::string& texte) {
  ASSERT_EQ(r.shown.size(), 1u) << ::testing::PrintToString(r.Texts());
  EXPECT_EQ(r.shown[0].kind, platform::ShownDialog::Message);
  EXPECT_EQ(r.shown[0].text, texte);
}

// Is the cursor bar drawn in the current cell? Its cursor point is taken to
// be 0, 0, where the tests leave it.
bool CurseurVisible() {
  TCase& c = *tabCase[size_t(CaseActive)];
  const size_t taille = c.GetAfficher().size();
  const int x = taille == 0 ? CntrXGrandChiffre : taille == 1 ? PosXGrandCurs0 : PosXPetitCurs[0];
  const int y = (taille <= 1 ? PosYGrandCurs : PosYPetitCurs[0]) + 5;
  return c.CoordX() == 0 && c.CoordY() == 0 && c.Img().Picture().Pixel(x, y) == platform::clBlack;
}

class Aides : public AidesTest {
protected:
  void Cliquer(const char* item) { form->Menu(item).Click(); }
};

// --- Candidates of a cell ---------------------------------------------------

TEST_F(Aides, CandidatesOfACellWithAndWithoutExclusions) {
  // 1, 2 given in row 0; 4 given in column 0; 9 given in sector 0; 5 placed
  // by the user in row 1; two cells holding "0" in row 8.
  Charger(
      "12......."
      "....e...."
      "..9......"
      "4........"
      "........."
      "........."
      "........."
      "........."
      "......00.");
  struct Cas {
    int n;
    std::string afficher, ignorer, nonVisibles, excl;
  };
  const Cas cas[] = {
      // The cell's own digits are not consulted, its exclusions only by Excl.
      {10, "12", "", "34678", "34678"},
      {10, "", "38", "34678", "467"},
      {9, "", "", "3678", "3678"},
      {9, "", "3678", "3678", ""},
      // A one-digit cell, given or placed, has no candidates.
      {0, "1", "", "", ""},
      {13, "5", "", "", ""},
      // "0" strikes nothing.
      {80, "", "", "123456789", "123456789"},
      {80, "", "123456789", "123456789", ""},
      {71, "", "9", "123456789", "12345678"},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.n);
    if (k.afficher.size() != 1) Ouverte(k.n, k.afficher, "", k.ignorer);
    EXPECT_EQ(form->ChiffresNonVisibles(k.n), k.nonVisibles);
    EXPECT_EQ(form->ChiffresNonVisiblesExcl(k.n), k.excl);
  }
}

// --- The sequential guard ---------------------------------------------------

// Row 0 leaves cell 8 the single digit 9.
const std::string kUnSeul =
    "12345678."
    "........."
    "........."
    "........."
    "........."
    "........."
    "........."
    "........."
    ".........";

TEST_F(Aides, TheGuardRefusesAndChangesNothing) {
  struct Cas {
    const char* nom;
    std::function<void(TForm1*)> commande;
  };
  const Cas cas[] = {
      {"candidates", [](TForm1* f) { f->Menu("MenuTVP").Click(); }},
      {"highlight 5 (menu)", [](TForm1* f) { f->Menu("MenuChiffre5").Click(); }},
      {"n-tuples in rows", [](TForm1* f) { f->Menu("MenuNtuplesLignes").Click(); }},
      {"n-tuples in columns", [](TForm1* f) { f->Menu("MenuNTuplesColonnes").Click(); }},
      {"n-tuples in sectors", [](TForm1* f) { f->Menu("MenuNTuplesSecteurs").Click(); }},
      {"highlight 5 (keys)", [](TForm1* f) { f->KeyDown(148, 0), f->KeyDown(53, 0); }},
      {"n-tuples in rows (keys)", [](TForm1* f) { f->KeyDown(186, 0), f->KeyDown(49, 0); }},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    Charger(kUnSeul);
    Ouverte(20, "456", "120");
    Ouverte(40, "19", "00", "5");
    form->FillDefaire(DfrAddChar, '9', 40, {0});
    ProblemeModifie = false;
    responder.shown.clear();
    const std::string avant = Etat();
    k.commande(form);
    UnMessage(responder, kResteSequ);
    EXPECT_EQ(Etat(), avant);
    // The refusal spent the armed mode: the next digit types.
    EXPECT_FALSE(Exclamation);
    EXPECT_FALSE(GererNTuples);
    form->ViderDefaire();
  }
}

TEST_F(Aides, WithoutTheSequentialCheckNothingIsRefused) {
  VerifSequentiels = false;
  Charger(kUnSeul);
  Ouverte(20, "456", "120");
  form->Menu("MenuChiffre5").Click();
  EXPECT_TRUE(responder.shown.empty());
  EXPECT_EQ(tabCase[20]->GetCouleurs(), "010");
  form->Menu("MenuTVP").Click();
  EXPECT_TRUE(responder.shown.empty());
  EXPECT_EQ(tabCase[8]->GetAfficher(), "9");
  EXPECT_EQ(Derniere().TypDefaire, DfrTVP);
}

TEST_F(Aides, EvidentDigitsAndClearingTheHighlightAreNeverRefused) {
  Charger(kUnSeul);
  Ouverte(20, "456", "120");
  form->KeyDown(148, 0);
  form->KeyDown(48, 0);
  EXPECT_EQ(tabCase[20]->GetCouleurs(), "000");
  Ouverte(20, "456", "120");
  form->KeyDown(186, 0);
  form->KeyDown(222, 0);  // the default code of the key 4
  EXPECT_EQ(tabCase[20]->GetCouleurs(), "000");
  EXPECT_EQ(tabCase[20]->GetAfficher(), "456") << "the n-tuple key and 4 must search nothing";
  EXPECT_TRUE(responder.shown.empty());
  form->Menu("MenuEvident").Click();
  EXPECT_EQ(tabCase[8]->GetAfficher(), "9");
  EXPECT_TRUE(responder.shown.empty());
}

TEST_F(Aides, SequentiallySolvableCellsTellsWhetherThereAreAny) {
  for (bool verif : {true, false}) {
    SCOPED_TRACE(verif);
    VerifSequentiels = verif;
    Charger(kUnSeul);
    responder.shown.clear();
    form->Menu("MenuInfoSequentiel").Click();
    UnMessage(responder, kResteSequ);
    // Excluded, the single digit leaves no candidate: nothing to solve.
    Ouverte(8, "", "", "9");
    responder.shown.clear();
    form->Menu("MenuInfoSequentiel").Click();
    EXPECT_TRUE(responder.shown.empty());
  }
}

// --- Evident digits ---------------------------------------------------------

TEST_F(Aides, EvidentDigitsInSeveralPassesUntilTheWin) {
  // The solution less cells 0, 1 and 72, with 5 (cell 40) and 9 (cell 80)
  // placed by the user. Cell 0 keeps 3 and 5 until cell 1 (3) is placed
  // after it: the second pass places it.
  std::string g = kSolution;
  g[0] = g[1] = g[72] = '.';
  g[40] = 'e';
  g[80] = 'i';
  Charger(g);
  form->Menu("MenuEvident").Click();
  EXPECT_EQ(GridOf(), kSolution);
  UnMessage(responder, kTermine);
  EXPECT_TRUE(ProblemeModifie);
  ASSERT_EQ(NombreEntrees(), 1);
  const TDefaire& d = Derniere();
  EXPECT_EQ(d.TypDefaire, DfrEvident);
  EXPECT_EQ(d.nbCasesADefaire, 4);
  EXPECT_EQ(d.CasesADefaire, (std::vector<uint8_t>{40, '5', 80, '9'}));
  for (int n : {0, 1, 72}) {
    EXPECT_FALSE(tabCase[size_t(n)]->GetFixe());
    EXPECT_EQ(tabCase[size_t(n)]->GetCouleurs(), "0");
  }
  EXPECT_TRUE(CurseurVisible());
}

TEST_F(Aides, EvidentDigitsThatChangeNothingRecordNothing) {
  struct Cas {
    const char* nom;
    std::string grille;
    std::vector<std::string> messages;
  };
  const Cas cas[] = {
      {"empty grid", std::string(81, '.'), {}},
      {"complete grid", kSolution, {kTermine}},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    Charger(k.grille);
    responder.shown.clear();
    form->Menu("MenuEvident").Click();
    EXPECT_EQ(responder.Texts(), k.messages);
    EXPECT_EQ(GridOf(), k.grille);
    EXPECT_EQ(NombreEntrees(), 0);
    EXPECT_FALSE(ProblemeModifie);
  }
}

TEST_F(Aides, EvidentDigitsPlaceAnExcludedDigitTheGuardIgnores) {
  Charger(kUnSeul);
  Ouverte(8, "", "", "9");
  EXPECT_EQ(form->ChiffresNonVisiblesExcl(8), "");
  EXPECT_FALSE(form->RechercherSiYaDesSequentiels());
  form->Menu("MenuEvident").Click();
  EXPECT_EQ(tabCase[8]->GetAfficher(), "9");
  EXPECT_EQ(Derniere().TypDefaire, DfrEvident);
}

// The puzzle falls to naked singles: a plain solver of our own says so
// before the command is trusted to solve it.
std::string SingletonsNus(std::string g) {
  for (bool place = true; place;) {
    place = false;
    for (int n = 0; n < 81; ++n) {
      if (g[size_t(n)] != '.') continue;
      std::set<char> vus;
      for (int m = 0; m < 81; ++m) {
        const bool pair = m / 9 == n / 9 || m % 9 == n % 9 ||
                          (m / 27 == n / 27 && (m % 9) / 3 == (n % 9) / 3);
        if (m != n && pair && g[size_t(m)] != '.') vus.insert(g[size_t(m)]);
      }
      if (vus.size() == 8)
        for (char d = '1'; d <= '9'; ++d)
          if (!vus.count(d)) g[size_t(n)] = d, place = true;
    }
  }
  return g;
}

TEST_F(Aides, APublishedProblemSolvedByEvidentDigitsThenUndone) {
  ASSERT_EQ(SingletonsNus(kProbleme), kSolution);
  // The puzzle, plus the 4 of cell 2 placed by the user.
  std::string g = kProbleme;
  g[2] = 'd';
  Charger(g);
  const std::string avant = Etat();
  form->Menu("MenuEvident").Click();
  EXPECT_EQ(GridOf(), kSolution);
  UnMessage(responder, kTermine);
  EXPECT_EQ(Derniere().TypDefaire, DfrEvident);
  form->Menu("MenuEdition").Click();
  EXPECT_EQ(form->Menu("MenuDernModif").Caption(), "Annuler Rech des évidents");
  form->Menu("MenuDernModif").Click();
  // The grid as it was, though the undo marks it modified.
  ProblemeModifie = false;
  EXPECT_EQ(Etat(), avant);
  EXPECT_EQ(tabCase[2]->GetAfficher(), "4");
  EXPECT_EQ(NombreEntrees(), 0);
}

// --- End of game --------------------------------------------------------------

TEST_F(Aides, CheckFinishedVisitsTheRegionsInOrder) {
  // Column 0 full with 1 twice; column 1 has an empty cell: the digit test of
  // column 0 comes before the fill test of column 1.
  std::string colonne0(81, '.');
  const char* chiffres = "123456781";
  for (int i = 0; i < 9; ++i) colonne0[size_t(9 * i)] = chiffres[i];
  std::string permute = kSolution;
  std::swap(permute[0], permute[1]);  // row 0 still holds 1 to 9
  std::string zero = kSolution;
  zero[40] = '0';
  std::string vide = kSolution;
  vide[80] = '.';
  // Within one region the fill test comes first: 1 twice above a hole.
  std::string trouEtDouble = colonne0;
  trouEtDouble[9] = '1';
  trouEtDouble[72] = '.';
  struct Cas {
    const char* nom;
    std::string grille;
    int32_t attendu;
    const char* message;
  };
  const Cas cas[] = {
      {"column 0 twice 1", colonne0, ErreurPasLaSolution, kPasBonne},
      {"column 0 twice 1, then empty", trouEtDouble, ErreurNonTermine, kPasTermine},
      {"solved", kSolution, TermineOui, kTermine},
      {"one empty cell", vide, ErreurNonTermine, kPasTermine},
      {"two digits swapped in a row", permute, ErreurPasLaSolution, kPasBonne},
      {"a cell holding 0", zero, ErreurPasLaSolution, kPasBonne},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    Charger(k.grille);
    EXPECT_EQ(form->VerifierTermine(), k.attendu);
    responder.shown.clear();
    const std::string avant = Etat();
    form->Menu("MenuVerifTermine").Click();
    UnMessage(responder, k.message);
    EXPECT_EQ(Etat(), avant);
  }
}

// --- Save-time checks --------------------------------------------------------

TEST_F(Aides, OnlyOneOverfullCellIsReported) {
  Charger(std::string(81, '.'));
  Ouverte(5, "7");
  Ouverte(13, "12");
  Ouverte(40, "345");
  EXPECT_FALSE(form->CntlCasesOntUnSeulChiffre());
  UnMessage(responder, "Case Lig2Col5 contient trop de chiffres");
  Ouverte(13, "");
  responder.shown.clear();
  EXPECT_FALSE(form->CntlCasesOntUnSeulChiffre());
  UnMessage(responder, "Case Lig5Col5 contient trop de chiffres");
  Ouverte(40, "x");  // read as no number
  responder.shown.clear();
  EXPECT_TRUE(form->CntlCasesOntUnSeulChiffre());
  EXPECT_TRUE(responder.shown.empty());
}

TEST_F(Aides, DuplicatesAreReportedOnce) {
  auto avec = [](std::initializer_list<std::pair<int, char>> cases) {
    std::string g(81, '.');
    for (auto [n, c] : cases) g[size_t(n)] = c;
    return g;
  };
  struct Cas {
    const char* nom;
    std::string grille;
    bool bon;
  };
  const Cas cas[] = {
      {"solved", kSolution, true},
      {"empty", std::string(81, '.'), true},
      {"a row and a sector", avec({{0, '3'}, {8, 'c'}, {30, '7'}, {50, '7'}}), false},
      {"the last sector only", avec({{60, '4'}, {80, 'd'}}), false},
      {"the last column only", avec({{8, '2'}, {80, '2'}}), false},
      {"two cells holding 0", avec({{0, '0'}, {1, '0'}}), true},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    Charger(k.grille);
    responder.shown.clear();
    EXPECT_EQ(form->CntlPasDoublonsChiffres(), k.bon);
    if (k.bon) {
      EXPECT_TRUE(responder.shown.empty());
    } else {
      UnMessage(responder, kDoublons);
    }
  }
  // Candidates are not digits of the grid.
  Charger(avec({{0, '1'}}));
  Ouverte(1, "12");
  Ouverte(9, "1");
  EXPECT_FALSE(form->CntlPasDoublonsChiffres());
  Ouverte(9, "13");
  EXPECT_TRUE(form->CntlPasDoublonsChiffres());
}

// --- Highlighting -------------------------------------------------------------

TEST_F(Aides, HighlightOfADigitFromTheMenu) {
  Charger(std::string(81, '.'));
  Ouverte(10, "1235", "2470");
  Ouverte(11, "46", "00");
  Ouverte(12, "5");
  tabCase[12]->SetCouleurs("3");
  Ouverte(0, "5");
  tabCase[0]->SetFixe(true);
  tabCase[0]->SetCouleurs("7");
  ProblemeModifie = false;
  form->Menu("MenuChiffre5").Click();
  EXPECT_TRUE(responder.shown.empty());
  EXPECT_EQ(tabCase[10]->GetCouleurs(), "0001");
  EXPECT_EQ(tabCase[11]->GetCouleurs(), "00");
  EXPECT_EQ(tabCase[12]->GetCouleurs(), "3");
  EXPECT_EQ(tabCase[0]->GetCouleurs(), "7");
  EXPECT_EQ(tabCase[10]->GetAfficher(), "1235");
  EXPECT_FALSE(ProblemeModifie);
  EXPECT_EQ(NombreEntrees(), 0);
  EXPECT_TRUE(CouleurDuCandidat(*tabCase[10], 5, platform::TColor(CouleurSurbrillance)));
  EXPECT_FALSE(CouleurDuCandidat(*tabCase[10], 3, platform::TColor(CouleurSurbrillance)));
  // The same by the keys, and 0 puts every code back.
  form->KeyDown(148, 0);
  form->KeyDown(49, 0);
  EXPECT_EQ(tabCase[10]->GetCouleurs(), "1000");
  form->KeyDown(148, 0);
  form->KeyDown(48, 0);
  EXPECT_EQ(tabCase[10]->GetCouleurs(), "0000");
  EXPECT_EQ(tabCase[12]->GetCouleurs(), "3");
}

// --- Candidates command ---------------------------------------------------------

TEST_F(Aides, CandidatesOnAnEmptyGrid) {
  Charger(std::string(81, '.'));
  Ouverte(40, "", "", "27");
  Ouverte(41, "19", "12");  // deleted candidates and colours
  ProblemeModifie = false;
  form->Menu("MenuTVP").Click();
  for (int n = 0; n < 81; ++n) {
    SCOPED_TRACE(n);
    const std::string attendu = n == 40 ? "1345689" : "123456789";
    EXPECT_EQ(tabCase[size_t(n)]->GetAfficher(), attendu);
    EXPECT_EQ(tabCase[size_t(n)]->GetCouleurs(), std::string(attendu.size(), '0'));
  }
  EXPECT_TRUE(ProblemeModifie);
  EXPECT_EQ(NombreEntrees(), 0);
  EXPECT_TRUE(responder.shown.empty());
  EXPECT_TRUE(CouleurDuCandidat(*tabCase[40], 1, platform::TColor(CouleurPetit)));
  EXPECT_FALSE(CouleurDuCandidat(*tabCase[40], 2, platform::TColor(CouleurPetit)));
}

TEST_F(Aides, CandidatesWithoutTheSequentialCheckPlaceAndRecord) {
  VerifSequentiels = false;
  Charger(kUnSeul);
  Ouverte(80, "1");  // placed by the user
  Ouverte(9, "45", "", "456789");  // left with no digit at all
  form->Menu("MenuTVP").Click();
  EXPECT_EQ(tabCase[8]->GetAfficher(), "9");
  EXPECT_FALSE(tabCase[8]->GetFixe());
  // Cells after it count the new 9; cell 9 is left empty.
  EXPECT_EQ(tabCase[17]->GetAfficher(), "23456");
  EXPECT_EQ(tabCase[9]->GetAfficher(), "");
  EXPECT_EQ(tabCase[15]->GetAfficher(), "123456");
  ASSERT_EQ(NombreEntrees(), 1);
  EXPECT_EQ(Derniere().TypDefaire, DfrTVP);
  EXPECT_EQ(Derniere().CasesADefaire, (std::vector<uint8_t>{80, '1'}));
  // Once more: no cell becomes one-digit, nothing more is recorded.
  form->Menu("MenuTVP").Click();
  EXPECT_EQ(NombreEntrees(), 1);
}

// --- Cells that hold no digit ----------------------------------------------------

TEST_F(Aides, ANonDigitCellStopsTheCommand) {
  // "x" in cell 80, read where a digit is expected.
  std::string g(81, '.');
  g[80] = 'x';
  struct Cas {
    const char* nom;
    std::string grille;
    bool verif;
    std::function<void(TForm1*)> commande;
  };
  std::string complete = kSolution;
  complete[80] = 'x';
  const Cas cas[] = {
      {"candidates (guard)", g, true, [](TForm1* f) { f->Menu("MenuTVP").Click(); }},
      {"highlight 1 (guard)", g, true, [](TForm1* f) { f->Menu("MenuChiffre1").Click(); }},
      {"evident digits", g, true, [](TForm1* f) { f->Menu("MenuEvident").Click(); }},
      {"n-tuples (keys)", g, false, [](TForm1* f) { f->KeyDown(186, 0), f->KeyDown(49, 0); }},
      {"end of game", complete, true, [](TForm1* f) { f->Menu("MenuVerifTermine").Click(); }},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    VerifSequentiels = k.verif;
    Charger(k.grille);
    responder.shown.clear();
    const std::string avant = Etat();
    k.commande(form);
    ASSERT_EQ(responder.shown.size(), 1u);
    EXPECT_EQ(responder.shown[0].kind, platform::ShownDialog::Error);
    EXPECT_NE(responder.shown[0].text.find("« x »"), std::string::npos) << responder.shown[0].text;
    if (k.verif) {
      EXPECT_EQ(Etat(), avant);
    }
    EXPECT_EQ(NombreEntrees(), 0);
    EXPECT_FALSE(GererNTuples);
    EXPECT_TRUE(CurseurVisible());
  }
  Charger(g);
  EXPECT_THROW(form->CntlPasDoublonsChiffres(), platform::EConvertError);
}

TEST_F(Aides, InterruptedCandidatesKeepWhatIsDone) {
  // Cells 0 to 7 share no region with cell 80; cell 8 does. Cell 3, all but
  // 9 excluded, becomes one-digit before the stop (and the cells after it
  // count its 9): still no undo entry.
  VerifSequentiels = false;
  std::string g(81, '.');
  g[80] = 'x';
  Charger(g);
  Ouverte(3, "", "", "12345678");
  Ouverte(8, "12", "10");
  form->Menu("MenuTVP").Click();
  ASSERT_EQ(responder.shown.size(), 1u);
  EXPECT_EQ(responder.shown[0].kind, platform::ShownDialog::Error);
  for (int n = 0; n < 8; ++n)
    EXPECT_EQ(tabCase[size_t(n)]->GetAfficher(), n < 3 ? "123456789" : n == 3 ? "9" : "12345678") << n;
  EXPECT_EQ(tabCase[8]->GetAfficher(), "12");
  EXPECT_EQ(tabCase[8]->GetCouleurs(), "10");
  EXPECT_EQ(NombreEntrees(), 0);
  // The current cell, rewritten before the stop, shows its cursor again.
  EXPECT_TRUE(CurseurVisible());
}

}  // namespace
