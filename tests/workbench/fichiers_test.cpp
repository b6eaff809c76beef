// Problem and snapshot files: the format read and written, line ends, short
// and bad files, the snapshot rule, and the recent-files list.
#include <gtk/gtk.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/registry.h"
#include "tests/workbench/harness.h"
#include "workbench/instantanes.h"
#include "workbench/parametrage.h"
#include "workbench/tableau_fichiers_lignes.h"

using namespace harness;
using parametrage::ProblemeModifie;

namespace {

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

bool Actif(TForm1& f, const char* menu) { return f.Menu(menu).Enabled(); }

}  // namespace

class Fichiers : public DossierProblemesTest {
protected:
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
};

TEST_F(Fichiers, RoundTripKeepsTheFileByteForByte) {
  const std::string source = dossier + "grille.sdq";
  Ecrire(source, Joindre(LignesFixture(), "\n"));
  Ecrire(dossier + "grille_1.sdqi", "");
  Ecrire(dossier + "grille_2.sdqi", "");
  tabCase[40]->AddChar(parametrage::IntTouche7);  // unsaved changes that the read replaces
  ASSERT_EQ(nbADefaire, 1);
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
  // Nothing recorded on the former grid can be undone on this one.
  EXPECT_EQ(nbADefaire, 0);
  EXPECT_EQ(ADefaire[0].TypDefaire, parametrage::DfrRien);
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

TEST_F(Fichiers, MissingFileChangesNothing) {
  Ecrire(dossier + "bon.sdq", Probleme({"5i", "", "3"}, "Commentaire\n"));
  Ouvrir(dossier + "bon.sdq");
  tabCase[1]->AddChar(parametrage::IntTouche2);
  const std::string avant = GridOf();
  responder.shown.clear();
  Ouvrir(dossier + "absent.sdq");
  ASSERT_EQ(Erreurs().size(), 1u);
  EXPECT_NE(Erreurs()[0].find("Impossible de lire le fichier"), std::string::npos) << Erreurs()[0];
  EXPECT_NE(Erreurs()[0].find(dossier + "absent.sdq"), std::string::npos) << Erreurs()[0];
  EXPECT_EQ(GridOf(), avant);
  EXPECT_EQ(tabCase[1]->GetAfficher(), "2");
  EXPECT_TRUE(ProblemeModifie);
  EXPECT_EQ(NomFichierDeBase, dossier + "bon.sdq");
  EXPECT_EQ(NomProbleme, "bon");
  EXPECT_EQ(MemoireMemo, "Commentaire\r\n");
  EXPECT_EQ(MRU[0], dossier + "bon.sdq");
  EXPECT_EQ(form->Caption(), "Sudoku : bon");
}

// A file far larger than any the program writes is refused before a byte of
// it is read, in the box that names it and the limit; the problem on screen
// stays. Its bytes need not be on the disk: a sparse file is as large.
TEST_F(Fichiers, AnOversizedFileIsRefusedBeforeItIsRead) {
  Ecrire(dossier + "bon.sdq", Probleme({"5i", "", "3"}, "Commentaire\n"));
  Ouvrir(dossier + "bon.sdq");
  tabCase[1]->AddChar(parametrage::IntTouche2);
  const std::string avant = GridOf();
  const auto creux = [&](const std::string& nom, off_t taille) {
    Ecrire(dossier + nom, "5i\n");
    EXPECT_EQ(truncate((dossier + nom).c_str(), taille), 0) << nom;
    return nom;
  };
  std::string grand = Probleme({"5i"}, "");
  grand += std::string(TailleMaxiProbleme + 1 - grand.size(), '\n');
  Ecrire(dossier + "grand.sdq", grand);
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  const long picAvant = u.ru_maxrss;
  for (const std::string& nom : {std::string("grand.sdq"), creux("giga.sdq", off_t(1) << 30),
                                 creux("tera.sdq", off_t(2) << 40)}) {
    SCOPED_TRACE(nom);
    responder.shown.clear();
    Ouvrir(dossier + nom);
    ASSERT_EQ(Erreurs().size(), 1u);
    EXPECT_EQ(Erreurs()[0], "Impossible de lire le fichier « " + dossier + nom +
                                " » : il dépasse 1 Mio, la plus grande taille admise pour ce fichier");
    EXPECT_EQ(GridOf(), avant);
    EXPECT_TRUE(ProblemeModifie);
    EXPECT_EQ(NomFichierDeBase, dossier + "bon.sdq");
    EXPECT_EQ(MRU[0], dossier + "bon.sdq");
    EXPECT_EQ(form->Caption(), "Sudoku : bon");
  }
  getrusage(RUSAGE_SELF, &u);
  EXPECT_LT(u.ru_maxrss - picAvant, 64 * 1024) << "KiB of memory taken by files that were refused";

  // Nor is a problem file written larger than it could be read back: a
  // comment of that size is refused, and the file stays as it was.
  const std::string fichier = Contenu(dossier + "bon.sdq");
  MemoireMemo = std::string(TailleMaxiProbleme, 'c') + "\r\n";
  NomFichierATraiter = dossier + "bon.sdq";
  responder.shown.clear();
  platform::Dispatch([&] { form->EnregistrerFichier(); });
  ASSERT_EQ(Erreurs().size(), 1u);
  EXPECT_EQ(Erreurs()[0], "Impossible d'écrire le fichier « " + dossier +
                              "bon.sdq » : il dépasserait 1 Mio, la plus grande taille admise pour un problème. "
                              "Raccourcissez son commentaire.");
  EXPECT_EQ(Contenu(dossier + "bon.sdq"), fichier);
}

// Files written by other means may hold other characters: they are kept as
// shown characters; a cell whose candidates cannot be drawn is reported once,
// after the whole grid has been read.
TEST_F(Fichiers, UnexpectedCharactersAreKeptAsShownCharacters) {
  const struct {
    const char* nom;
    std::string contenu;
    size_t cellule;
    const char* afficher;
    bool erreur;
  } cas[] = {
      {"lettre", "5i\n1a\n4\n", 1, "1a", true},
      {"blanc", "5i\n\n\n 4\n", 3, " 4", true},
      {"zero", "0\n", 0, "0", false},
      {"point", "5i\n.\n", 1, ".", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    responder.shown.clear();
    const std::string chemin = dossier + c.nom + ".sdq";
    Ecrire(chemin, c.contenu);
    Ouvrir(chemin);
    EXPECT_EQ(Erreurs().size(), c.erreur ? 1u : 0u);
    EXPECT_EQ(tabCase[c.cellule]->GetAfficher(), c.afficher);
    EXPECT_EQ(tabCase[80]->GetAfficher(), "");  // the whole grid was read
    EXPECT_FALSE(ProblemeModifie);
    EXPECT_EQ(NomProbleme, c.nom);
    EXPECT_EQ(MRU[0], chemin);
    EXPECT_EQ(form->Caption(), std::string("Sudoku : ") + c.nom);
  }
  EXPECT_EQ(tabCase[2]->GetAfficher(), "");

  // A NUL or a control byte of the file is quoted readably, not cut.
  for (const auto& [octet, vu] : {std::pair<char, std::string>{'\0', "\\0"}, {'\x1b', "\\x1B"}}) {
    SCOPED_TRACE(vu);
    responder.shown.clear();
    Ecrire(dossier + "octet.sdq", std::string("5i\n1") + octet + "2\n");
    Ouvrir(dossier + "octet.sdq");
    ASSERT_EQ(Erreurs().size(), 1u);
    EXPECT_NE(Erreurs()[0].find("« " + vu + " »"), std::string::npos) << Erreurs()[0];
    EXPECT_EQ(tabCase[1]->GetAfficher(), std::string("1") + octet + "2");
  }
}

TEST_F(Fichiers, SnapshotRuleCountsExactlyNameUnderscoreOneDigit) {
  const struct {
    const char* nom;
    bool compte;
  } cas[] = {
      {"grille_1.sdqi", true},   {"grille_9.sdqi", true},    {"grille_0.sdqi", true},
      {"grille_a.sdqi", false},  {"grille_\xC3.sdqi", false},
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

TEST_F(Fichiers, SnapshotReadsWithoutCommentAndCapitalExtensionWithoutRecentFile) {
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

  // A problem file in capitals has its comment like any, and stays out of
  // the recent files.
  Ecrire(dossier + "MAJ.SDQ", Probleme({"5i"}, "Le sien\n"));
  Ouvrir(dossier + "MAJ.SDQ");
  EXPECT_EQ(tabCase[0]->GetAfficher(), "5");
  EXPECT_EQ(MemoireMemo, "Le sien\r\n");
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

TEST_F(Fichiers, RecentFileWithUnsavedChangesAsksTheSaveQuestionFirst) {
  const struct {
    const char* nom;
    int reponse;
    bool ouvert;
    std::vector<std::string> fichiers;
  } cas[] = {
      {"Annuler", platform::mrCancel, false, {"a.sdq", "b.sdq"}},
      {"Non", platform::mrNo, true, {"a.sdq", "b.sdq"}},
      // The change is kept as a snapshot of the problem left.
      {"Oui", platform::mrYes, true, {"a.sdq", "a_1.sdqi", "b.sdq"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    platform::DeleteFile(dossier + "a_1.sdqi");
    Ecrire(dossier + "b.sdq", Probleme({"", "2i"}));
    Ecrire(dossier + "a.sdq", Probleme({"1i"}));
    Ouvrir(dossier + "b.sdq");
    Ouvrir(dossier + "a.sdq");
    tabCase[40]->AddChar(parametrage::IntTouche9);
    responder.shown.clear();
    responder.answers = {c.reponse};
    form->MenuMRU(1).Click();
    Pump(5);
    ASSERT_EQ(responder.shown.size(), 1u);
    EXPECT_EQ(responder.shown[0].title, "Le problème a été modifié");
    EXPECT_EQ(responder.shown[0].text, "Voulez-vous enregistrer les modifications ?");
    EXPECT_EQ(responder.shown[0].buttons, (std::vector<std::string>{"Oui", "Non", "Annuler"}));
    EXPECT_EQ(harness::Fichiers(dossier), c.fichiers);
    if (c.reponse == platform::mrYes) {
      std::vector<std::string> lignes(41);
      lignes[0] = "1i", lignes[40] = "9";
      EXPECT_EQ(Contenu(dossier + "a_1.sdqi"), Probleme(lignes));
    }
    EXPECT_EQ(Contenu(dossier + "a.sdq"), Probleme({"1i"}));
    const std::string nom = c.ouvert ? "b" : "a";
    EXPECT_EQ(NomFichierDeBase, dossier + nom + ".sdq");
    EXPECT_EQ(form->Caption(), "Sudoku : " + nom);
    EXPECT_EQ(MRU[0], dossier + nom + ".sdq");
    EXPECT_EQ(tabCase[40]->GetAfficher(), c.ouvert ? "" : "9");
    EXPECT_EQ(tabCase[1]->GetAfficher(), c.ouvert ? "2" : "");
    EXPECT_EQ(ProblemeModifie, !c.ouvert);
  }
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

namespace {

// The file chooser shown by the program, once it is on screen.
GtkWidget* SelecteurAffiche() {
  GtkWidget* trouve = nullptr;
  GList* fenetres = gtk_window_list_toplevels();
  for (GList* l = fenetres; l; l = l->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      trouve = GTK_WIDGET(l->data);
  g_list_free(fenetres);
  return trouve;
}

// The name field of a save chooser: its first visible entry.
GtkWidget* PremiereSaisie(GtkWidget* w) {
  if (GTK_IS_ENTRY(w) && gtk_widget_get_visible(w)) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GtkWidget* trouve = nullptr;
  GList* enfants = gtk_container_get_children(GTK_CONTAINER(w));
  for (GList* l = enfants; l && !trouve; l = l->next) trouve = PremiereSaisie(GTK_WIDGET(l->data));
  g_list_free(enfants);
  return trouve;
}

std::vector<std::string> Boutons(GtkWidget* dlg) {
  std::vector<std::string> b;
  GList* enfants = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(dlg))));
  for (GList* l = enfants; l; l = l->next)
    if (GTK_IS_BUTTON(l->data)) b.push_back(gtk_button_get_label(GTK_BUTTON(l->data)));
  g_list_free(enfants);
  std::sort(b.begin(), b.end());
  return b;
}

// What the user sees in the chooser, and what is typed or picked in it.
struct Seance {
  std::string nomSaisi;        // save: the name typed
  std::string fichierChoisi;   // open: the file picked
  bool annuler = false;
  std::string titre, dossier, nomPropose, filtre;
  std::vector<std::string> boutons;
  int tours = 0;
};

gboolean Agir(gpointer data) {
  auto* s = static_cast<Seance*>(data);
  GtkWidget* dlg = SelecteurAffiche();
  if (!dlg) return ++s->tours < 400;
  GtkFileChooser* fc = GTK_FILE_CHOOSER(dlg);
  if (s->titre.empty()) {
    s->titre = gtk_window_get_title(GTK_WINDOW(dlg));
    s->boutons = Boutons(dlg);
    if (GtkFileFilter* f = gtk_file_chooser_get_filter(fc)) s->filtre = gtk_file_filter_get_name(f);
    if (GtkWidget* e = PremiereSaisie(dlg)) s->nomPropose = gtk_entry_get_text(GTK_ENTRY(e));
    if (s->annuler) {
      gtk_dialog_response(GTK_DIALOG(dlg), GTK_RESPONSE_CANCEL);
      return FALSE;
    }
    if (!s->nomSaisi.empty()) gtk_file_chooser_set_current_name(fc, s->nomSaisi.c_str());
    if (!s->fichierChoisi.empty()) gtk_file_chooser_select_filename(fc, s->fichierChoisi.c_str());
  }
  // The chooser loads its folder in the background: the pick shows once loaded.
  gchar* choisi = gtk_file_chooser_get_filename(fc);
  const bool pret = choisi != nullptr;
  g_free(choisi);
  if (!pret && ++s->tours < 400) return TRUE;
  gchar* d = gtk_file_chooser_get_current_folder(fc);
  s->dossier = d ? d : "";
  g_free(d);
  gtk_dialog_response(GTK_DIALOG(dlg), GTK_RESPONSE_ACCEPT);
  return FALSE;
}

}  // namespace

TEST_F(Fichiers, TheRealFileDialogsStartWhereAskedWithFrenchButtons) {
  platform::SetDialogResponder(nullptr);  // the real GTK dialogs, as the user gets them
  Ecrire(dossier + "existant.sdq", "5i\n");

  Seance enregistrer;
  enregistrer.nomSaisi = "choisi";
  g_timeout_add(10, Agir, &enregistrer);
  platform::TSaveDialog sd;
  sd.Title = "Enregistrer la grille sous :";
  sd.Filter = "Fichiers sudoku|*.sdq";
  sd.DefaultExt = ".sdq";
  sd.InitialDir = dossier;
  sd.FileName = "propose";
  ASSERT_TRUE(sd.Execute());
  EXPECT_EQ(sd.FileName, dossier + "choisi.sdq");  // the default extension added
  EXPECT_EQ(enregistrer.titre, "Enregistrer la grille sous :");
  EXPECT_EQ(enregistrer.boutons, (std::vector<std::string>{"Annuler", "Enregistrer"}));
  EXPECT_EQ(enregistrer.dossier + "/", dossier);
  EXPECT_EQ(enregistrer.nomPropose, "propose");
  EXPECT_EQ(enregistrer.filtre, "Fichiers sudoku");

  Seance ouvrir;
  ouvrir.fichierChoisi = dossier + "existant.sdq";
  g_timeout_add(10, Agir, &ouvrir);
  platform::TOpenDialog od;
  od.Filter = "Fichiers sudoku|*.sdq";
  od.DefaultExt = "*.sdq";
  od.InitialDir = dossier;
  ASSERT_TRUE(od.Execute());
  EXPECT_EQ(od.FileName, dossier + "existant.sdq");
  EXPECT_EQ(ouvrir.boutons, (std::vector<std::string>{"Annuler", "Ouvrir"}));
  EXPECT_EQ(ouvrir.dossier + "/", dossier);

  Seance annuler;
  annuler.annuler = true;
  g_timeout_add(10, Agir, &annuler);
  od.FileName = "";
  EXPECT_FALSE(od.Execute());
  EXPECT_EQ(od.FileName, "");
  platform::SetDialogResponder(&responder);
}
