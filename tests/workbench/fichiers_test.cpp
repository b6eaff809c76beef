// Problem and snapshot files: the format read and written, line ends, short
// and bad files, the snapshot rule, and the recent-files list.
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/registry.h"
#include "tests/workbench/harness.h"
#include "workbench/instantanes.h"
#include "workbench/parametrage.h"

using namespace harness;
using parametrage::ProblemeModifie;

namespace {

std::string Contenu(const std::string& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Ecrire(const std::string& chemin, const std::string& texte) {
  platform::ForceDirectories(platform::ExtractFilePath(chemin));
  std::ofstream(chemin, std::ios::binary) << texte;
}

// The logical lines of the fixture: a given, a placed digit, candidates with
// exclusions, an empty cell with an exclusion, empty cells, and a comment in
// the form the comment command writes it (lines ended by CR LF, then LF).
std::vector<std::string> LignesFixture() {
  std::vector<std::string> l(81);
  l[0] = "5i";
  l[1] = "4";
  l[2] = "137-2-9";
  l[3] = "-6";
  l[80] = "9i";
  l.push_back("Première ligne\r");
  l.push_back("Deuxième\r");
  l.push_back("");
  return l;
}

std::string Joindre(const std::vector<std::string>& lignes, const std::string& fin) {
  std::string t;
  for (const std::string& l : lignes) t += l + fin;
  return t;
}

// The comment lines' own CR belong to the CR LF of the format: with other
// line ends the file carries the same lines.
std::string FixtureAvecFins(const std::string& fin) {
  std::vector<std::string> l = LignesFixture();
  for (std::string& x : l)
    if (!x.empty() && x.back() == '\r') x.pop_back();
  std::string t = Joindre(l, fin);
  return t;
}

// A problem file: the first cell lines given, the others empty, then the comment.
std::string Probleme(std::vector<std::string> debut, const std::string& commentaire = "") {
  debut.resize(81);
  return Joindre(debut, "\n") + commentaire;
}

bool Actif(TForm1& f, const char* menu) { return f.Menu(menu).Enabled(); }

}  // namespace

class Fichiers : public WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    StartForm();
    dossier = home.Path() + "/Documents/Sudokus/Problemes/";
    platform::ForceDirectories(dossier);
  }
  // Reads a problem file as Open does, through the handler dispatch.
  void Ouvrir(const std::string& chemin) {
    platform::Dispatch([&] { form->OuvrirProbleme(chemin); });
  }
  std::vector<std::string> Erreurs() const {
    std::vector<std::string> e;
    for (const auto& s : responder.shown)
      if (s.kind == platform::ShownDialog::Error) e.push_back(s.text);
    return e;
  }
  std::string dossier;
};

TEST_F(Fichiers, RoundTripKeepsTheFileByteForByte) {
  const std::string source = dossier + "grille.sdq";
  Ecrire(source, Joindre(LignesFixture(), "\n"));
  Ecrire(dossier + "grille_1.sdqi", "");
  Ecrire(dossier + "grille_2.sdqi", "");
  tabCase[40]->SetAfficher("7");  // unsaved changes that the read replaces
  Ouvrir(source);
  ASSERT_TRUE(Erreurs().empty()) << Erreurs()[0];

  const struct {
    size_t n;
    const char* afficher;
    const char* ignorer;
    bool fixe;
  } cases[] = {{0, "5", "", true}, {1, "4", "", false}, {2, "137", "29", false},
               {3, "", "6", false}, {4, "", "", false}, {40, "", "", false}, {80, "9", "", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(tabCase[c.n]->GetAfficher(), c.afficher);
    EXPECT_EQ(tabCase[c.n]->GetIgnorer(), c.ignorer);
    EXPECT_EQ(tabCase[c.n]->GetFixe(), c.fixe);
  }
  EXPECT_EQ(MemoireMemo, "Première ligne\r\nDeuxième\r\n");
  EXPECT_FALSE(ProblemeModifie);
  EXPECT_EQ(form->Caption(), "Sudoku : grille");
  EXPECT_EQ(CheminProblemes, dossier);
  EXPECT_EQ(CaseActive, 1);  // the first cell that is not a given
  EXPECT_EQ(form->CptSdqi().Caption(), "2");
  for (const char* m : {"MenuEdition", "MenuJeu", "MenuReprise"}) EXPECT_TRUE(Actif(*form, m)) << m;

  // Written back under another name: the same bytes, comment included.
  NomFichierATraiter = NomFichierDeBase = dossier + "copie.sdq";
  form->EnregistrerFichier();
  EXPECT_EQ(Contenu(dossier + "copie.sdq"), Contenu(source));
  EXPECT_FALSE(ProblemeModifie);
}

TEST_F(Fichiers, LfCrLfAndCrReadAlike) {
  for (const char* fin : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(fin)));
    MemoireMemo = "";
    form->MenuNouveauClick();
    const std::string chemin = dossier + "fins.sdq";
    Ecrire(chemin, FixtureAvecFins(fin));
    Ouvrir(chemin);
    ASSERT_TRUE(Erreurs().empty());
    EXPECT_EQ(tabCase[0]->GetAfficher(), "5");
    EXPECT_TRUE(tabCase[0]->GetFixe());
    EXPECT_EQ(tabCase[2]->GetAfficher(), "137");
    EXPECT_EQ(tabCase[2]->GetIgnorer(), "29");
    EXPECT_EQ(tabCase[3]->GetIgnorer(), "6");
    EXPECT_EQ(tabCase[80]->GetAfficher(), "9");
    EXPECT_EQ(MemoireMemo, "Première ligne\r\nDeuxième\r\n");
  }
}

TEST_F(Fichiers, ShortFileReadsItsMissingCellsEmpty) {
  for (auto& c : tabCase) {
    c->SetAfficher("3");
    c->SetIgnorer("1");
    c->SetFixe(true);
  }
  MemoireMemo = "ancien\r\n";
  Ecrire(dossier + "court.sdq", "5i\n4");  // the last line without its end
  Ouvrir(dossier + "court.sdq");
  EXPECT_EQ(tabCase[0]->GetAfficher(), "5");
  EXPECT_EQ(tabCase[1]->GetAfficher(), "4");
  for (size_t n = 2; n < 81; ++n) {
    EXPECT_EQ(tabCase[n]->GetAfficher(), "") << n;
    EXPECT_EQ(tabCase[n]->GetIgnorer(), "") << n;
    EXPECT_FALSE(tabCase[n]->GetFixe()) << n;
  }
  EXPECT_EQ(MemoireMemo, "");
  EXPECT_EQ(CaseActive, 1);
}

TEST_F(Fichiers, OddCellLinesReadAsTheFormatSaysAndWriteBackClean) {
  const struct {
    const char* ligne;
    const char* afficher;
    const char* ignorer;
    bool fixe;
    const char* reecrite;
  } cas[] = {
      {"12i-3", "12", "3", true, "12i"},  // a given loses its exclusions
      {"-i5", "", "5", true, "i"},
      {"7-", "7", "", false, "7"},  // a trailing "-" excludes nothing
      {"--5-8", "", "58", false, "-5-8"},
      {"31", "31", "", false, "31"},  // the order of the file is kept
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.ligne);
    Ecrire(dossier + "ligne.sdq", std::string(c.ligne) + "\n");
    Ouvrir(dossier + "ligne.sdq");
    ASSERT_TRUE(Erreurs().empty());
    EXPECT_EQ(tabCase[0]->GetAfficher(), c.afficher);
    EXPECT_EQ(tabCase[0]->GetIgnorer(), c.ignorer);
    EXPECT_EQ(tabCase[0]->GetFixe(), c.fixe);
    NomFichierATraiter = dossier + "ligne.sdqi";
    form->EnregistrerFichier();
    EXPECT_EQ(Contenu(dossier + "ligne.sdqi").substr(0, Contenu(dossier + "ligne.sdqi").find('\n')), c.reecrite);
  }
}

TEST_F(Fichiers, BadOrMissingFileChangesNothing) {
  Ecrire(dossier + "bon.sdq", Probleme({"5i", "", "3"}, "Commentaire\n"));
  Ouvrir(dossier + "bon.sdq");
  tabCase[1]->AddChar(parametrage::IntTouche2);
  const std::string avant = GridOf();
  const struct {
    const char* nom;
    std::string contenu;  // empty: no file at all
    const char* erreur;
  } cas[] = {
      {"lettre.sdq", "5i\n1a\n", "ligne 2, caractère inattendu « a »"},
      {"blanc.sdq", "5i\n\n\n 4\n", "ligne 4"},
      {"zero.sdq", "0\n", "ligne 1"},
      {"absent.sdq", "", "Impossible de lire le fichier"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    responder.shown.clear();
    if (!c.contenu.empty()) Ecrire(dossier + c.nom, c.contenu);
    Ouvrir(dossier + c.nom);
    ASSERT_EQ(Erreurs().size(), 1u);
    EXPECT_NE(Erreurs()[0].find(c.erreur), std::string::npos) << Erreurs()[0];
    EXPECT_NE(Erreurs()[0].find(dossier + c.nom), std::string::npos) << Erreurs()[0];
    EXPECT_EQ(GridOf(), avant);
    EXPECT_EQ(tabCase[1]->GetAfficher(), "2");
    EXPECT_TRUE(ProblemeModifie);
    EXPECT_EQ(NomFichierDeBase, dossier + "bon.sdq");
    EXPECT_EQ(NomProbleme, "bon");
    EXPECT_EQ(MemoireMemo, "Commentaire\r\n");
    EXPECT_EQ(MRU[0], dossier + "bon.sdq");
    EXPECT_EQ(form->Caption(), "Sudoku : bon");
  }
}

TEST_F(Fichiers, SnapshotRuleCountsExactlyNameUnderscoreOneCharacter) {
  const struct {
    const char* nom;
    bool compte;
  } cas[] = {
      {"grille_1.sdqi", true},   {"grille_9.sdqi", true},    {"grille_a.sdqi", true},
      {"grille_1.SDQI", false},  {"grille_10.sdqi", false},  {"grille1.sdqi", false},
      {"Grille_1.sdqi", false},  {"grille_.sdqi", false},    {"grille_1.sdqi.bak", false},
      {"grille_1.sdq", false},   {"autre_1.sdqi", false},    {"grille.sdqi", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::string d = dossier + "regle/";
    platform::ForceDirectories(d);
    Ecrire(d + c.nom, "");
    EXPECT_EQ(CompterInstantanes(d, "grille", "grille_*.*"), c.compte ? 1 : 0);
    EXPECT_EQ(CompterInstantanes(d, "grille", "grille_*.sdqi"), c.compte ? 1 : 0);
    platform::DeleteFile(d + c.nom);
  }
  // A folder is no snapshot, whatever its name.
  platform::ForceDirectories(dossier + "regle/grille_2.sdqi");
  EXPECT_EQ(CompterInstantanes(dossier + "regle/", "grille", "grille_*.*"), 0);
}

TEST_F(Fichiers, SnapshotAndCapitalExtensionReadWithoutCommentOrRecentFile) {
  Ecrire(dossier + "grille.sdq", Probleme({"5i"}, "Commentaire\n"));
  Ouvrir(dossier + "grille.sdq");
  Ecrire(dossier + "grille_1.sdqi", "5i\n4\n");
  Ecrire(dossier + "grille_2.sdqi", "");
  const auto mruAvant = MRU;

  tabCase[5]->AddChar(parametrage::IntTouche6);
  NomFichierATraiter = dossier + "grille_1.sdqi";
  platform::Dispatch([&] { form->OuvrirFichier(); });
  EXPECT_EQ(tabCase[1]->GetAfficher(), "4");
  EXPECT_EQ(tabCase[5]->GetAfficher(), "");
  EXPECT_EQ(MemoireMemo, "Commentaire\r\n");
  EXPECT_EQ(MRU, mruAvant);
  EXPECT_EQ(form->Caption(), "Sudoku : grille");
  EXPECT_EQ(form->CptSdqi().Caption(), "2");
  EXPECT_FALSE(ProblemeModifie);

  Ecrire(dossier + "MAJ.SDQ", Probleme({"5i"}, "Commentaire perdu\n"));
  Ouvrir(dossier + "MAJ.SDQ");
  EXPECT_EQ(tabCase[0]->GetAfficher(), "5");
  EXPECT_EQ(MemoireMemo, "Commentaire\r\n");  // not read from a file that is no .sdq
  EXPECT_EQ(MRU, mruAvant);
}

TEST_F(Fichiers, RecentFilesListOrderDuplicatesItemsAndStore) {
  auto chemin = [&](int i) { return dossier + "p" + std::to_string(i) + ".sdq"; };
  for (int i = 1; i <= 7; ++i) Ecrire(chemin(i), "");
  for (int i = 1; i <= 2; ++i) Ouvrir(chemin(i));
  EXPECT_TRUE(form->MenuMRU(1).Visible());
  EXPECT_FALSE(form->MenuMRU(2).Visible());
  for (int i = 3; i <= 7; ++i) Ouvrir(chemin(i));
  // Seven opened: the oldest fell off the end.
  EXPECT_EQ(MRU, (std::array<std::string, 6>{chemin(7), chemin(6), chemin(5), chemin(4), chemin(3), chemin(2)}));

  // Opening the third moves it first; the two before it shift down, the rest stay.
  form->MenuMRU(2).Click();
  Pump(5);
  EXPECT_EQ(NomFichierDeBase, chemin(5));
  EXPECT_EQ(MRU, (std::array<std::string, 6>{chemin(5), chemin(7), chemin(6), chemin(4), chemin(3), chemin(2)}));
  // Writing the first again makes no duplicate.
  NomFichierATraiter = chemin(5);
  form->EnregistrerFichier();
  EXPECT_EQ(MRU[0], chemin(5));
  EXPECT_EQ(MRU[1], chemin(7));

  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(form->MenuMRU(i).Visible()) << i;
    EXPECT_EQ(form->MenuMRU(i).Caption(), TForm1::ExtractNomProbleme(MRU[size_t(i)])) << i;
  }
  EXPECT_EQ(form->MenuMRU(0).Caption(), "p5");

  platform::TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\CarreluneLaz", false));
  EXPECT_EQ(reg.ReadString("CheminDefaut").value_or("?"), dossier);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(reg.ReadString("MRU" + std::to_string(i)).value_or("?"), MRU[size_t(i)]) << i;
}

TEST_F(Fichiers, RecentFileGoneSaysNotFoundAndStaysListed) {
  Ecrire(dossier + "parti.sdq", "5i\n");
  Ouvrir(dossier + "parti.sdq");
  Ecrire(dossier + "reste.sdq", "4i\n");
  Ouvrir(dossier + "reste.sdq");
  platform::DeleteFile(dossier + "parti.sdq");
  responder.shown.clear();
  form->MenuMRU(1).Click();
  Pump(5);
  EXPECT_EQ(responder.Texts(), std::vector<std::string>{"Fichier non trouvé"});
  EXPECT_EQ(MRU[1], dossier + "parti.sdq");
  EXPECT_EQ(NomFichierDeBase, dossier + "reste.sdq");
  EXPECT_EQ(tabCase[0]->GetAfficher(), "4");
}

namespace {
// Whether the empty cell n shows its cursor bar: a black line down its middle.
bool BarreCurseur(size_t n) {
  const platform::TPicture& p = tabCase[n]->Img().Picture();
  for (int y = parametrage::PosYGrandCurs; y < parametrage::PosYGrandCurs + parametrage::HauteurGrandCurs; ++y)
    if ((p.Pixel(parametrage::CntrXGrandChiffre, y) & 0xFFFFFF) != 0) return false;
  return true;
}
}  // namespace

TEST_F(Fichiers, SavingASnapshotLeavesOneCursorInTheFirstOpenCell) {
  Ecrire(dossier + "curseur.sdq", "5i\n6i\n");
  Ouvrir(dossier + "curseur.sdq");
  EXPECT_EQ(CaseActive, 2);
  // The user walks to another cell.
  tabCase[2]->Set_Cursor(TCaseOff);
  CaseActive = 50;
  tabCase[50]->Set_Cursor(TCaseOn);
  NomFichierATraiter = dossier + "curseur_1.sdqi";
  form->EnregistrerFichier();
  EXPECT_EQ(CaseActive, 2);
  std::vector<size_t> barres;
  for (size_t n = 0; n < 81; ++n)
    if (tabCase[n]->GetAfficher().empty() && BarreCurseur(n)) barres.push_back(n);
  EXPECT_EQ(barres, std::vector<size_t>{2});
}

TEST_F(Fichiers, AGridOfGivensOnlyPutsTheCursorInTheFirstCell) {
  std::string tout;
  for (int n = 0; n < 81; ++n) tout += std::string(1, char('1' + (n * 4 + n / 9 + n / 27) % 9)) + "i\n";
  Ecrire(dossier + "plein.sdq", tout);
  CaseActive = 40;
  Ouvrir(dossier + "plein.sdq");
  ASSERT_TRUE(Erreurs().empty());
  EXPECT_EQ(CaseActive, 0);
}
