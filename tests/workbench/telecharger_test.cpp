// The download-grids command, chosen from its menu item as the user does: the
// real grid loader reads saved pages through the site table of the test's
// home, and the responder answers every box and file dialog.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/files.h"
#include "platform/noms.h"
#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"

using namespace harness;
using parametrage::ProblemeModifie;
using platform::mrCancel;
using platform::mrNo;
using platform::mrYes;
using platform::ShownDialog;

namespace {

// The grid of the three page fixtures.
const std::string kGrille = "530070000600195000098000060800060003400803001700020006060000280000419005000080079";

std::string Fixture(const std::string& nom) { return std::string(LIRENOT_FIXTURES) + "/" + nom; }

// Is the library still mapped in this process?
bool Charge(const std::string& chemin) {
  void* h = dlopen(chemin.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// The problem file of a grid of givens ('0' empty), without comment.
std::string FichierDeGivens(const std::string& cases) {
  std::string t;
  for (const char c : cases) t += (c == '0' ? std::string() : std::string(1, c) + "i") + "\n";
  return t;
}

// A reply for the echo loader: the 81 cells, each with its comma, then the name.
std::string Reponse(const std::string& cases, const std::string& nom) {
  std::string r;
  for (const char c : cases) (r += c) += ',';
  return r + nom;
}

std::string Site(const std::string& signature, const std::string& titre, const std::string& lib) {
  return "signature=" + signature + "\ntitre=" + titre + "\nlib=" + lib + "\n";
}

// The three sites, as a user would list them.
std::string SitesReels() {
  return "[e-sudoku]\n" + Site("- e-sudoku</title>", "e-sudoku", LIRENOT_MODULE) + "\n[obs]\r\n" +
         Site("<title>Le sudoku du Nouvel Obs", "lesudokulobs", LIRENOT_MODULE) + "\n[tv]\n" +
         "Lib = " + LIRENOT_MODULE + "\nSignature = Sudoku - Programme TV\nTITRE=programmetv\n";
}

// The grid of the problem on screen before each download: digits placed by
// hand on a problem of givens; the 5 in the first cell is a given of the
// pages' grid.
const char* const kAvant =
    "5........"
    "........."
    "........."
    "........."
    "....7...."
    "........."
    "........."
    "........."
    "........8";

bool CurseurVisible() {
  TCase& c = *tabCase[size_t(CaseActive)];
  const size_t taille = c.GetAfficher().size();
  const int x = taille == 0 ? parametrage::CntrXGrandChiffre : parametrage::PosXGrandCurs0;
  const int y = parametrage::PosYGrandCurs + 5;
  return c.CoordX() == 0 && c.CoordY() == 0 && c.Img().Picture().Pixel(x, y) == platform::clBlack;
}

}  // namespace

class Telecharger : public DossierProblemesTest {
protected:
  void SetUp() override {
    DossierProblemesTest::SetUp();
    // The program's folder of the test binary is shared: the special
    // browser, when a test wants one, lives in a folder of the test's own.
    DossierApplication = home.Path() + "/mes programmes/";
    platform::ForceDirectories(DossierApplication);
    transfert = home.Path() + "/Documents/StockeSource.ini";
    Table(SitesReels());
  }

  void Table(const std::string& texte) { home.WriteFile(".carrelune/carrelune.ini", texte); }

  // A saved problem with a comment on screen, a digit typed in it since.
  void ProblemeAncien() {
    Ecrire(dossier + "ancien.sdq", FichierDeGivens(std::string(80, '0') + "8") + "vieux commentaire\r\n\n");
    form->OuvrirProbleme(dossier + "ancien.sdq");
    tabCase[40]->AddChar(uint16_t(parametrage::IntTouche0 + 7));
    tabCase[0]->AddChar(uint16_t(parametrage::IntTouche0 + 5));
    ASSERT_EQ(GridOf(), std::string(kAvant));
    ASSERT_EQ(nbADefaire, 2);
    ASSERT_TRUE(CouleurDans(*tabCase[40], platform::TColor(parametrage::CouleurGrand)));
    ASSERT_TRUE(ProblemeModifie);
    responder.shown.clear();
  }

  void Lancer() {
    form->Menu("MenuTelecharger").Click();
    Pump(5);
  }

  std::vector<ShownDialog> DeType(ShownDialog::Kind k) const {
    std::vector<ShownDialog> r;
    for (const auto& s : responder.shown)
      if (s.kind == k) r.push_back(s);
    return r;
  }
  // The texts of the message boxes and error boxes, in order.
  std::vector<std::string> Messages() const {
    std::vector<std::string> r;
    for (const auto& s : responder.shown)
      if (s.kind == ShownDialog::Message || s.kind == ShownDialog::Error) r.push_back(s.text);
    return r;
  }

  // A special browser that saves `page` in the transfer file (none when
  // empty) and notes how many arguments it was given.
  void Navigateur(const std::string& page, bool executable = true) {
    const std::string chemin = DossierApplication + "Navigateur.exe";
    std::string script = "#!/bin/sh\necho \"$#\" > \"$HOME/navigateur-lance\"\n";
    if (!page.empty()) script += "printf '%s\\r\\n' '" + page + "' > \"$HOME/Documents/StockeSource.ini\"\n";
    Ecrire(chemin, script);
    chmod(chemin.c_str(), executable ? 0755 : 0644);
  }

  std::string transfert;
};

TEST_F(Telecharger, EachSiteOfTheTableGivesItsGridSavedAsANewProblem) {
  const struct {
    const char* page;
    const char* nom;  // the name proposed, blanks and tabs removed
  } cas[] = {
      {"esudoku.html", "e-sudoku-4521"},
      {"lesudokulobs.html", "SudokuNouvelObs-No1234-difficile"},
      {"programmetv.html", "ProgrammeTv_Grilledu12-03-2024_Niveau3-4"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.page);
    ProblemeAncien();
    responder.answers = {mrNo};
    responder.files = {Fixture(c.page), dossier + c.nom + ".sdq"};

    Lancer();

    const auto question = DeType(ShownDialog::Confirmation);
    ASSERT_EQ(question.size(), 1u);
    EXPECT_EQ(question[0].text, "Voulez-vous enregistrer les modifications ?");
    const auto ouvrir = DeType(ShownDialog::OpenFile);
    ASSERT_EQ(ouvrir.size(), 1u);
    EXPECT_EQ(ouvrir[0].title, "Ouvrir le fichier code source de la page");
    EXPECT_EQ(ouvrir[0].filter, "Fichiers texte|*.txt|Pages web|*.htm;*.html");
    // Nothing had set the dialog's folder: it opens on the documents.
    EXPECT_EQ(ouvrir[0].initialDir, DossierDocuments);
    EXPECT_EQ(Contenu(transfert), Fixture(c.page) + "\n");
    const auto enregistrer = DeType(ShownDialog::SaveFile);
    ASSERT_EQ(enregistrer.size(), 1u);
    EXPECT_EQ(enregistrer[0].fileName, c.nom);
    EXPECT_EQ(enregistrer[0].initialDir, dossier);
    EXPECT_EQ(Messages(), std::vector<std::string>{});

    std::string grille = kGrille;
    for (char& ch : grille)
      if (ch == '0') ch = '.';
    EXPECT_EQ(GridOf(), grille);
    for (size_t n = 0; n < 81; ++n) {
      EXPECT_EQ(tabCase[n]->GetFixe(), kGrille[n] != '0') << n;
      EXPECT_EQ(tabCase[n]->GetIgnorer(), "") << n;
    }
    // The former problem's comment stays with it.
    EXPECT_EQ(Contenu(dossier + c.nom + ".sdq"), FichierDeGivens(kGrille));
    EXPECT_EQ(MemoireMemo, "");
    EXPECT_EQ(NomFichierDeBase, dossier + c.nom + ".sdq");
    EXPECT_EQ(NomProbleme, c.nom);
    EXPECT_EQ(form->Caption(), std::string("Sudoku : ") + c.nom);
    EXPECT_EQ(form->CptSdqi().Caption(), "0");
    EXPECT_EQ(MRU[0], dossier + c.nom + ".sdq");
    EXPECT_FALSE(ProblemeModifie);
    EXPECT_TRUE(form->Menu("MenuJeu").Enabled());
    EXPECT_EQ(CaseActive, 2);
    EXPECT_TRUE(CurseurVisible());
    // Drawn as givens, and nothing left of the digit typed in cell 40.
    EXPECT_TRUE(CouleurDans(*tabCase[0], platform::TColor(parametrage::CouleurFixe)));
    EXPECT_FALSE(CouleurDans(*tabCase[0], platform::TColor(parametrage::CouleurGrand)));
    EXPECT_FALSE(CouleurDans(*tabCase[40], platform::TColor(parametrage::CouleurGrand)));
    EXPECT_FALSE(Charge(LIRENOT_MODULE)) << "the loader outlived the command";

    // What was typed on the former problem cannot be undone onto this one:
    // undoing the 5 typed in the first cell would take the given away.
    form->MenuDernModifClick();
    form->MenuAnnulToutCaseClick();
    EXPECT_EQ(GridOf(), grille);
    EXPECT_TRUE(tabCase[0]->GetFixe());
    EXPECT_FALSE(ProblemeModifie);
    responder.shown.clear();
  }
}

TEST_F(Telecharger, AFailureEndsTheCommandWithItsMessageAndLeavesTheGridAsItWas) {
  const std::string vide = home.Path() + "/pages/vide.txt";
  Ecrire(vide, "");
  const std::string absente = home.Path() + "/pages/absente.txt";
  const std::string horsTable = home.Path() + "/pages/autre.txt";
  Ecrire(horsTable, "<html><title>Sudoku du jour</title></html>");
  const std::string inconnue = "Page inconnue --> pas de scanner pour ce site";
  // Named by a site table, none of these is a library; the FIFO, opened,
  // would block the program for good.
  const std::string tube = home.Path() + "/tube.so";
  ASSERT_EQ(mkfifo(tube.c_str(), 0644), 0);
  const std::string dossierLib = home.Path() + "/pages";
  // Pages of more than the largest a page may be, their bytes not written:
  // refused before they are read.
  const auto creuse = [&](const char* nom, off_t taille) {
    const std::string chemin = home.Path() + "/pages/" + nom;
    Ecrire(chemin, "<title>");
    EXPECT_EQ(truncate(chemin.c_str(), taille), 0) << nom;
    return chemin;
  };
  const std::string grande = creuse("grande.html", (off_t(64) << 20) + 1), enorme = creuse("enorme.html", off_t(2) << 40);
  const std::string tropGrande = " : il dépasse 64 Mio, la plus grande taille admise pour ce fichier";
  const struct {
    const char* nom;
    std::string table;  // "-" : no site table
    std::deque<std::string> fichiers;
    std::vector<std::string> messages;
  } cas[] = {
      {"open dialog cancelled", SitesReels(), {}, {}},
      {"page file missing", SitesReels(), {absente}, {absente + " : Fichier non trouvé"}},
      {"no signature in the page", SitesReels(), {horsTable}, {inconnue}},
      {"page of zero bytes", SitesReels(), {vide}, {inconnue}},
      {"page a byte over 64 Mio", SitesReels(), {grande}, {"Impossible de lire le fichier « " + grande + " »" + tropGrande}},
      {"page of 2 Tio", SitesReels(), {enorme}, {"Impossible de lire le fichier « " + enorme + " »" + tropGrande}},
      {"site table missing, here and installed",
       "-",
       {Fixture("esudoku.html")},
       {home.Path() + "/share/carrelune/carrelune.ini : Fichier non trouvé", inconnue}},
      {"site table malformed", Site("- e-sudoku</title>", "e-sudoku", LIRENOT_MODULE) + "url=x\n",
       {Fixture("lesudokulobs.html")}, {"Unknown Field name", inconnue}},
      {"matching record without library", Site("- e-sudoku</title>", "e-sudoku", ""),
       {Fixture("esudoku.html")}, {inconnue}},
      {"library missing", Site("- e-sudoku</title>", "e-sudoku", "/nulle/part/liblirenot.so"),
       {Fixture("esudoku.html")}, {"/nulle/part/liblirenot.so : Fichier Library non trouvée"}},
      {"library name with a control byte", Site("- e-sudoku</title>", "e-sudoku", "/nulle/pa\x01rt.so"),
       {Fixture("esudoku.html")}, {"/nulle/pa\\x01rt.so : Fichier Library non trouvée"}},
      {"library that is a FIFO", Site("- e-sudoku</title>", "e-sudoku", tube),
       {Fixture("esudoku.html")}, {tube + " : Fichier Library non trouvée"}},
      {"library that is a folder", Site("- e-sudoku</title>", "e-sudoku", dossierLib),
       {Fixture("esudoku.html")}, {dossierLib + " : Fichier Library non trouvée"}},
      {"library that is a device", Site("- e-sudoku</title>", "e-sudoku", "/dev/zero"),
       {Fixture("esudoku.html")}, {"/dev/zero : Fichier Library non trouvée"}},
      {"library without gridLoading", Site("- e-sudoku</title>", "e-sudoku", SANS_GRILLE_MODULE),
       {Fixture("esudoku.html")}, {"gridLoading non trouvée dans le fichier Library"}},
      // A bare name is looked for where the system's loader looks.
      {"bare name the loader finds", Site("- e-sudoku</title>", "e-sudoku", "libm.so.6"),
       {Fixture("esudoku.html")}, {"gridLoading non trouvée dans le fichier Library"}},
      {"bare name the loader does not find", Site("- e-sudoku</title>", "e-sudoku", "liblirenot.so"),
       {Fixture("esudoku.html")}, {"liblirenot.so : Fichier Library non trouvée"}},
      {"title the loader does not know", Site("- e-sudoku</title>", "E-sudoku", LIRENOT_MODULE),
       {Fixture("esudoku.html")}, {"La grille est vide : abandon"}},
      {"page the loader cannot read", Site("<title>", "programmetv", LIRENOT_MODULE),
       {Fixture("esudoku.html")}, {"La grille est vide : abandon"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ProblemeAncien();
    if (c.table == "-") platform::DeleteFile(home.Path() + "/.carrelune/carrelune.ini");
    else Table(c.table);
    responder.answers = {mrNo};
    responder.files = c.fichiers;

    Lancer();

    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(DeType(ShownDialog::SaveFile).size(), 0u);
    EXPECT_EQ(GridOf(), std::string(kAvant));
    EXPECT_EQ(NomFichierDeBase, dossier + "ancien.sdq");
    EXPECT_EQ(MemoireMemo, "vieux commentaire\r\n");
    // The changes were dropped at the question, though still on screen.
    EXPECT_FALSE(ProblemeModifie);
    EXPECT_FALSE(Charge(LIRENOT_MODULE));
    EXPECT_FALSE(Charge(SANS_GRILLE_MODULE));
  }
}

TEST_F(Telecharger, TheSaveQuestionComesFirst) {
  // "Annuler": nothing else is asked.
  ProblemeAncien();
  responder.answers = {mrCancel};
  Lancer();
  EXPECT_EQ(responder.shown.size(), 1u);
  EXPECT_TRUE(ProblemeModifie);

  // "Oui": the changes become a snapshot, then the page is asked for.
  responder.shown.clear();
  responder.answers = {mrYes};
  responder.files = {Fixture("esudoku.html"), dossier + "nouveau.sdq"};
  Lancer();
  std::string cliche;
  for (size_t n = 0; n < 81; ++n) cliche += std::string(n == 0 ? "5" : n == 40 ? "7" : n == 80 ? "8i" : "") + "\n";
  EXPECT_EQ(Contenu(dossier + "ancien_1.sdqi"), cliche);
  EXPECT_EQ(NomProbleme, "nouveau");

  // "Oui" on a problem never saved, whose save is cancelled: the changes are
  // still only on screen, and the command does not drop them.
  form->MenuNouveauClick();
  tabCase[5]->AddChar(uint16_t(parametrage::IntTouche0 + 4));
  responder.shown.clear();
  responder.answers = {mrYes};
  responder.files.clear();
  Lancer();
  EXPECT_EQ(DeType(ShownDialog::OpenFile).size(), 0u);
  EXPECT_EQ(tabCase[5]->GetAfficher(), "4");
  EXPECT_TRUE(ProblemeModifie);

  // "Non", then no page: the changes are dropped though still shown.
  responder.shown.clear();
  responder.answers = {mrNo};
  Lancer();
  EXPECT_EQ(DeType(ShownDialog::OpenFile).size(), 1u);
  EXPECT_EQ(tabCase[5]->GetAfficher(), "4");
  EXPECT_FALSE(ProblemeModifie);
}

TEST_F(Telecharger, ADownloadNotSavedLeavesANewProblemWhoseNextSaveIsAFirstSave) {
  // The name chosen lies in a "folder" that is a file: nothing can be written.
  home.WriteFile("bouche", "x");
  const struct {
    const char* nom;
    bool correction;
    std::deque<std::string> nomChoisi;  // empty: the save dialog cancelled
  } cas[] = {
      {"save dialog cancelled", false, {}},
      {"save dialog cancelled during a correction", true, {}},
      {"write failed", false, {home.Path() + "/bouche/nouveau.sdq"}},
      {"write failed during a correction", true, {home.Path() + "/bouche/nouveau.sdq"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    for (const auto& f : Fichiers(dossier)) platform::DeleteFile(dossier + f);
    ProblemeAncien();
    const std::string ancien = Contenu(dossier + "ancien.sdq");
    if (c.correction) form->MenuCorrigerClick();
    responder.answers = {mrNo};
    responder.files = c.nomChoisi;
    responder.files.push_front(Fixture("esudoku.html"));
    Lancer();
    EXPECT_EQ(DeType(ShownDialog::Error).size(), c.nomChoisi.size());
    EXPECT_EQ(GridOf().substr(0, 9), "53..7....");  // the new grid stays, unsaved
    EXPECT_TRUE(ProblemeModifie);
    EXPECT_EQ(NomFichierDeBase, "");
    EXPECT_EQ(NomFichierATraiter, "");
    EXPECT_EQ(NomProbleme, "");
    EXPECT_FALSE(CorrectionDemandee);
    EXPECT_EQ(MemoireMemo, "");
    EXPECT_EQ(form->Caption(), "Carrelune");
    EXPECT_EQ(form->CptSdqi().Caption(), "0");
    EXPECT_EQ(CheminProblemes, dossier);

    // The next Save names the new problem; the former one is not touched.
    responder.shown.clear();
    responder.answers.clear();
    responder.files = {dossier + "neuf.sdq"};
    form->Menu("MenuEnregistrer").Click();
    Pump(5);
    EXPECT_EQ(DeType(ShownDialog::SaveFile).size(), 1u);
    EXPECT_EQ(Contenu(dossier + "ancien.sdq"), ancien);
    EXPECT_EQ(Fichiers(dossier), (std::vector<std::string>{"ancien.sdq", "neuf.sdq"}));
    EXPECT_EQ(Contenu(dossier + "neuf.sdq"), FichierDeGivens(kGrille));
    EXPECT_EQ(form->Caption(), "Sudoku : neuf");
  }

  // The open dialog the page was chosen in starts in the problems' folder
  // again, with neither the page's name nor its title.
  responder.shown.clear();
  responder.answers = {mrNo};
  form->Menu("MenuOuvrir").Click();
  Pump(5);
  const auto d = DeType(ShownDialog::OpenFile);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].initialDir, dossier);
  EXPECT_EQ(d[0].fileName, "");
  EXPECT_NE(d[0].title, "Ouvrir le fichier code source de la page");
}

TEST_F(Telecharger, ASettingsStoreThatCannotBeWrittenLeavesTheDownloadSavedUnderItsName) {
  ProblemeAncien();
  ReglagesNonEnregistrables(home);
  responder.answers = {mrNo};
  responder.files = {Fixture("esudoku.html"), dossier + "nouveau.sdq"};
  Lancer();
  const auto erreurs = DeType(ShownDialog::Error);
  ASSERT_EQ(erreurs.size(), 1u);
  EXPECT_NE(erreurs[0].text.find("reg.xml"), std::string::npos) << erreurs[0].text;
  EXPECT_EQ(Contenu(dossier + "nouveau.sdq"), FichierDeGivens(kGrille));
  EXPECT_EQ(NomFichierDeBase, dossier + "nouveau.sdq");
  EXPECT_EQ(NomProbleme, "nouveau");
  EXPECT_EQ(form->Caption(), "Sudoku : nouveau");
  EXPECT_EQ(MRU[0], dossier + "nouveau.sdq");
  EXPECT_FALSE(ProblemeModifie);

  // A save goes to the new problem's snapshot, not to the former problem.
  tabCase[2]->AddChar(uint16_t(parametrage::IntTouche0 + 1));
  form->Menu("MenuEnregistrer").Click();
  Pump(5);
  EXPECT_TRUE(platform::FileExists(dossier + "nouveau_1.sdqi"));
  EXPECT_FALSE(platform::FileExists(dossier + "ancien_1.sdqi"));
}

TEST_F(Telecharger, AReplyCellThatAProblemFileCannotHoldStopsTheDownload) {
  // A page whose markup puts a line end before each given, as indented
  // pages do: the loader returns that line end as the cell's character.
  const std::string page = Contenu(Fixture("programmetv.html"));
  auto indentee = [&](const std::string& fin) {
    std::string t = page;
    const std::string marque = "gridGame-start\">";
    for (size_t at = t.find(marque); at != std::string::npos; at = t.find(marque, at + 1))
      t.insert(at + marque.size(), fin);
    return t;
  };
  Ecrire(home.Path() + "/pages/lf.txt", indentee("\n"));
  Ecrire(home.Path() + "/pages/cr.txt", indentee("\r"));
  const std::string sitesTv = Site("Sudoku - Programme TV", "programmetv", LIRENOT_MODULE);
  auto echo = [&](size_t n, char c) {
    std::string cases = kGrille;
    cases[n] = c;
    return Site("- e-sudoku</title>", Reponse(cases, "x"), ECHO_MODULE);
  };
  const std::string fin = " », qu'un fichier de problème ne peut pas garder : abandon";
  const struct {
    const char* nom;
    std::string table, page, message;
  } cas[] = {
      {"line feed", sitesTv, home.Path() + "/pages/lf.txt", "La case Lig1Col1 de la grille reçue contient « \\n" + fin},
      {"carriage return", sitesTv, home.Path() + "/pages/cr.txt",
       "La case Lig1Col1 de la grille reçue contient « \\r" + fin},
      {"i", echo(3, 'i'), Fixture("esudoku.html"), "La case Lig1Col4 de la grille reçue contient « i" + fin},
      {"-", echo(10, '-'), Fixture("esudoku.html"), "La case Lig2Col2 de la grille reçue contient « -" + fin},
      {"control", echo(80, '\x01'), Fixture("esudoku.html"),
       "La case Lig9Col9 de la grille reçue contient « \\x01" + fin},
      {"delete", echo(79, '\x7f'), Fixture("esudoku.html"),
       "La case Lig9Col8 de la grille reçue contient « \\x7F" + fin},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ProblemeAncien();
    Table(c.table);
    responder.answers = {mrNo};
    responder.files = {c.page, dossier + "jamais.sdq"};
    Lancer();
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(DeType(ShownDialog::SaveFile).size(), 0u);
    EXPECT_EQ(Fichiers(dossier), std::vector<std::string>{"ancien.sdq"});
    EXPECT_EQ(GridOf(), std::string(kAvant));
    EXPECT_EQ(NomFichierDeBase, dossier + "ancien.sdq");
    EXPECT_FALSE(Charge(LIRENOT_MODULE));
  }
}

TEST_F(Telecharger, ALoaderThatThrowsIsReportedAndUnloaded) {
  const std::string lib = EXCEPTION_MODULE;
  const struct {
    const char* titre;
    std::string message;
  } cas[] = {
      {"bo\x01um", lib + " : gridLoading a échoué (bo\\x01um) : abandon"},
      {"entier", lib + " : gridLoading a échoué : abandon"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.titre);
    ProblemeAncien();
    Table(Site("- e-sudoku</title>", c.titre, lib));
    responder.answers = {mrNo};
    responder.files = {Fixture("esudoku.html")};
    Lancer();
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(GridOf(), std::string(kAvant));
    EXPECT_EQ(NomFichierDeBase, dossier + "ancien.sdq");
    EXPECT_FALSE(Charge(lib)) << "the loader outlived the command";
  }
}

// The echo loader answers with the site title: each title below is the very
// reply the command receives.
TEST_F(Telecharger, EveryCellOfTheReplyIsTakenAsItStands) {
  const std::string seul80 = std::string(80, '0') + "9";
  const std::string lettre = "530x70000" + kGrille.substr(9);
  const std::string plein(81, '5');
  const std::string longNom(300, 'n');
  const struct {
    const char* nom;
    std::string reponse;
    std::string grille;          // the cells afterwards, '.' empty
    std::string propose;         // the name offered
    int32_t caseActive;
  } cas[] = {
      {"only cell 80", Reponse(seul80, "fin"), std::string(80, '.') + "9", "fin", 0},
      {"a cell that is no digit", Reponse(lettre, "x"), "53.x7...." , "x", 2},
      {"blanks, tabs and a folder in the name", Reponse(kGrille, "Ma grille\tdu 3/4 ../x"), "53..7....",
       "Magrilledu3-4---x", 2},
      {"control characters in the name", Reponse(kGrille, "a\x01" "b\x7f" "c\x1f" "d"), "53..7....", "a-b-c-d", 2},
      {"every cell a given", Reponse(plein, "plein"), std::string(81, '5'), "plein", 0},
      // The reply fills the buffer to its last character with no NUL.
      {"a name up to the end of the buffer", Reponse(kGrille, longNom), "53..7....", std::string(238, 'n'), 2},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Table(Site("- e-sudoku</title>", c.reponse, ECHO_MODULE));
    ProblemeModifie = false;
    responder.shown.clear();
    responder.files = {Fixture("esudoku.html"), dossier + "echo.sdq"};
    responder.answers = {mrYes};  // replace the file of the previous round
    Lancer();
    const auto enregistrer = DeType(ShownDialog::SaveFile);
    ASSERT_EQ(enregistrer.size(), 1u);
    EXPECT_EQ(enregistrer[0].fileName, c.propose);
    EXPECT_EQ(GridOf().substr(0, c.grille.size()), c.grille);
    for (size_t n = 0; n < 81; ++n) EXPECT_EQ(tabCase[n]->GetFixe(), c.reponse[2 * n] != '0') << n;
    EXPECT_EQ(CaseActive, c.caseActive);
    std::string cases;
    for (size_t n = 0; n < 81; ++n) cases += c.reponse[2 * n];
    EXPECT_EQ(Contenu(dossier + "echo.sdq"), FichierDeGivens(cases));
    EXPECT_EQ(Messages(), std::vector<std::string>{});
  }
}

// What the save dialog proposes is what is written: a problem file, with
// nothing hidden in its name.
TEST_F(Telecharger, TheProposedNameHidesNothingAndTheFileIsAProblemFile) {
  const struct {
    const char* nom;
    std::string depuisLaPage, propose;
  } cas[] = {
      {"a dot", "e-sudoku-112.5", "e-sudoku-112-5"},
      {"a folder", "du 3/4", "du3-4"},
      {"right-to-left override", "grille\xE2\x80\xAEqds.sdq", "grille-qds-sdq"},
      {"byte order mark", "\xEF\xBB\xBFgrille", "-grille"},
      {"zero width space", "a\xE2\x80\x8B" "b", "a-b"},
      {"accents stay", "Grille d\xC3\xA9""butant", "Grilled\xC3\xA9""butant"},
      // A page in Latin-1: its soft hyphen is invisible too, its letters stay.
      {"latin-1", "caf\xE9\xAD" "x", "caf\xE9-x"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Table(Site("- e-sudoku</title>", Reponse(kGrille, c.depuisLaPage), ECHO_MODULE));
    ProblemeModifie = false;
    responder.shown.clear();
    // The user takes the name proposed.
    responder.files = {Fixture("esudoku.html"), dossier + c.propose};
    Lancer();
    const auto enregistrer = DeType(ShownDialog::SaveFile);
    ASSERT_EQ(enregistrer.size(), 1u);
    EXPECT_EQ(enregistrer[0].fileName, c.propose);
    EXPECT_EQ(Contenu(dossier + c.propose + ".sdq"), FichierDeGivens(kGrille));
    EXPECT_EQ(NomFichierDeBase, dossier + c.propose + ".sdq");
    EXPECT_EQ(NomProbleme, c.propose);
    // The caption shows a name that is not UTF-8 by the program's one rule.
    EXPECT_EQ(form->Caption(), "Sudoku : " + platform::NomAffiche(c.propose));
    EXPECT_EQ(MRU[0], dossier + c.propose + ".sdq");
    EXPECT_EQ(Messages(), std::vector<std::string>{});
  }
}

TEST_F(Telecharger, TheDocumentsFolderIsMadeForTheTransferFileOrTheCommandSaysItCannot) {
  const std::string documents = home.Path() + "/Documents/";
  ASSERT_EQ(system(("rm -r '" + documents + "'").c_str()), 0);
  ProblemeModifie = false;
  responder.files = {Fixture("esudoku.html"), dossier + "neuf.sdq"};
  Lancer();
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_EQ(Contenu(transfert), Fixture("esudoku.html") + "\n");
  EXPECT_EQ(Contenu(dossier + "neuf.sdq"), FichierDeGivens(kGrille));

  ProblemeAncien();
  ASSERT_EQ(system(("rm -r '" + documents + "'").c_str()), 0);
  Ecrire(home.Path() + "/Documents", "pas un dossier");
  responder.answers = {mrNo};
  responder.files = {Fixture("esudoku.html"), dossier + "jamais.sdq"};
  Lancer();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("Impossible de créer le dossier « " + documents + " »"), std::string::npos)
      << Messages()[0];
  EXPECT_TRUE(DeType(ShownDialog::OpenFile).empty());
  EXPECT_EQ(GridOf(), std::string(kAvant));
  EXPECT_EQ(NomFichierDeBase, dossier + "ancien.sdq");
}

TEST_F(Telecharger, AnEmptyReplyOrAllEmptyCellsIsRefused) {
  for (const std::string& reponse : {std::string(), Reponse(std::string(81, '0'), "nom")}) {
    SCOPED_TRACE(reponse);
    ProblemeAncien();
    Table(Site("- e-sudoku</title>", reponse, ECHO_MODULE));
    responder.answers = {mrNo};
    responder.files = {Fixture("esudoku.html")};
    Lancer();
    EXPECT_EQ(Messages(), std::vector<std::string>{"La grille est vide : abandon"});
    EXPECT_EQ(GridOf(), std::string(kAvant));
    EXPECT_FALSE(Charge(ECHO_MODULE));
  }
}

TEST_F(Telecharger, TheFirstRecordWhoseSignatureOccursWins) {
  Table(Site("absent de la page", Reponse(std::string(81, '1'), "a"), ECHO_MODULE) +
        Site("e-sudoku", Reponse(std::string(81, '2'), "b"), ECHO_MODULE) +
        Site("<html>", Reponse(std::string(81, '3'), "c"), ECHO_MODULE) + "bad line\n");
  responder.files = {Fixture("esudoku.html"), dossier + "b.sdq"};
  Lancer();
  EXPECT_EQ(GridOf(), std::string(81, '2'));
  // The reading stopped at the match: the bad line after it was never read.
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(Telecharger, TheUsersSiteTableComesFirstElseTheOneInstalledWithTheProgram) {
  // Installed beside the program's folder, as an install lays it out.
  home.WriteFile("share/carrelune/carrelune.ini", Site("e-sudoku", Reponse(std::string(81, '3'), "i"), ECHO_MODULE));
  Table(Site("e-sudoku", Reponse(std::string(81, '2'), "u"), ECHO_MODULE));
  responder.files = {Fixture("esudoku.html"), dossier + "u.sdq"};
  Lancer();
  EXPECT_EQ(GridOf(), std::string(81, '2'));
  platform::DeleteFile(home.Path() + "/.carrelune/carrelune.ini");
  responder.files = {Fixture("esudoku.html"), dossier + "i.sdq"};
  Lancer();
  EXPECT_EQ(GridOf(), std::string(81, '3'));
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(Telecharger, AnEarlierOpenLeavesItsFolderToThePagesDialog) {
  Ecrire(dossier + "ancien.sdq", FichierDeGivens(std::string(80, '0') + "8"));
  responder.files = {dossier + "ancien.sdq"};
  form->Menu("MenuOuvrir").Click();
  Pump(5);
  responder.files = {};
  Lancer();
  const auto ouvrir = DeType(ShownDialog::OpenFile);
  ASSERT_EQ(ouvrir.size(), 2u);
  EXPECT_NE(ouvrir[0].initialDir, DossierDocuments);
  EXPECT_EQ(ouvrir[1].initialDir, ouvrir[0].initialDir);
}

TEST_F(Telecharger, TheSpecialBrowserHandsThePageOverThroughTheTransferFile) {
  const std::string lance = home.Path() + "/navigateur-lance";
  const struct {
    const char* nom;
    std::string ecrit;      // what the browser saves as the page ("" nothing)
    bool executable;
    std::string avant;      // the transfer file before ("" none)
    int reponse;
    bool demarre;
    bool ouvreDialogue;
    std::vector<std::string> messages;
    bool telecharge;
  } cas[] = {
      {"Oui", Fixture("esudoku.html"), true, "", mrYes, true, false, {}, true},
      {"Annulez", Fixture("esudoku.html"), true, "", mrCancel, false, false, {}, false},
      {"Non: the open dialog", "", true, "", mrNo, false, true, {}, true},
      {"browser left without a page", "Annulation", true, "", mrYes, true, false, {}, false},
      {"browser saved a page that is not there", home.Path() + "/absente.txt", true, "", mrYes, true, false, {},
       false},
      {"no transfer file", "", true, "", mrYes, true, false,
       {home.Path() + "/Documents/StockeSource.ini : Fichier non trouvé"}, false},
      {"the page of an earlier download", "", true, Fixture("lesudokulobs.html") + "\r\n", mrYes, true, false, {},
       true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ProblemeAncien();
    platform::DeleteFile(lance);
    platform::DeleteFile(transfert);
    if (!c.avant.empty()) Ecrire(transfert, c.avant);
    Navigateur(c.ecrit, c.executable);
    responder.answers = {mrNo, c.reponse};
    responder.files = {dossier + "navigue.sdq"};
    if (c.ouvreDialogue) responder.files.push_front(Fixture("programmetv.html"));
    platform::DeleteFile(dossier + "navigue.sdq");

    Lancer();

    const auto questions = DeType(ShownDialog::Confirmation);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].title, "Utilisation du navigateur spécial");
    EXPECT_EQ(questions[1].text,
              "OUI=Vous voulez utiliser le navigateur spécial\n\rNON=Le code source de la page web est déjà "
              "enregistré\n\r(Voir le Mode d'emploi)");
    EXPECT_EQ(questions[1].buttons, (std::vector<std::string>{"Oui", "Non", "Annulez"}));
    EXPECT_EQ(platform::FileExists(lance), c.demarre);
    if (c.demarre) {
      EXPECT_EQ(Contenu(lance), "0\n") << "the browser takes no argument";
    }
    EXPECT_EQ(DeType(ShownDialog::OpenFile).size(), c.ouvreDialogue ? 1u : 0u);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(platform::FileExists(dossier + "navigue.sdq"), c.telecharge);
    EXPECT_EQ(GridOf(), c.telecharge ? std::string("53..7....") + GridOf().substr(9) : std::string(kAvant));
  }
}

TEST_F(Telecharger, ABrowserThatCannotBeStartedEndsInTheErrorBox) {
  ProblemeAncien();
  Navigateur(Fixture("esudoku.html"), false);
  responder.answers = {mrNo, mrYes};
  Lancer();
  const auto erreurs = DeType(ShownDialog::Error);
  ASSERT_EQ(erreurs.size(), 1u);
  EXPECT_NE(erreurs[0].text.find(DossierApplication + "Navigateur.exe"), std::string::npos) << erreurs[0].text;
  EXPECT_EQ(GridOf(), std::string(kAvant));
  EXPECT_FALSE(platform::FileExists(home.Path() + "/navigateur-lance"));
}

// A download saved over a problem that has snapshots: the question names
// them with its file, and once the new problem file is written they are
// gone, so that the counter and the next save are the new problem's.
TEST_F(Telecharger, ADownloadOverAProblemWithSnapshotsNamesThemAndRemovesThem) {
  Ecrire(dossier + "w.sdq", FichierDeGivens(std::string(80, '0') + "8"));
  Ecrire(dossier + "w_1.sdqi", "1\n");
  Ecrire(dossier + "w_2.sdqi", "2\n");
  responder.answers = {mrYes};
  responder.files = {Fixture("esudoku.html"), dossier + "w.sdq"};
  Lancer();
  const auto question = DeType(ShownDialog::Confirmation);
  ASSERT_EQ(question.size(), 1u);
  EXPECT_EQ(question[0].title, "Un fichier de ce nom existe déjà");
  EXPECT_EQ(question[0].text, "Ces fichiers seront remplacés ou supprimés :\n" + dossier + "w.sdq\n" + dossier +
                                  "w_1.sdqi\n" + dossier + "w_2.sdqi\nVoulez-vous les écraser ?");
  EXPECT_EQ(Fichiers(dossier), std::vector<std::string>{"w.sdq"});
  EXPECT_EQ(Contenu(dossier + "w.sdq"), FichierDeGivens(kGrille));
  EXPECT_EQ(form->CptSdqi().Caption(), "0");

  tabCase[2]->AddChar(uint16_t(parametrage::IntTouche0 + 4));
  form->Menu("MenuEnregistrer").Click();
  Pump(5);
  EXPECT_EQ(Fichiers(dossier), (std::vector<std::string>{"w.sdq", "w_1.sdqi"}));
  EXPECT_EQ(form->CptSdqi().Caption(), "1");
}
