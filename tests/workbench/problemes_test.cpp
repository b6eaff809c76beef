// The problem commands of the File menu: New, Open, Save, Correct, Save as,
// Comment, the save question and the save dialog, driven through the menus
// with every box and file dialog answered by the responder.
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <map>
#include <functional>
#include <sstream>

#include "platform/files.h"
#include "platform/noms.h"
#include "tests/workbench/harness.h"
#include "workbench/formquestion.h"
#include "workbench/parametrage.h"

using namespace harness;
using parametrage::ProblemeModifie;
using platform::mrCancel;
using platform::mrNo;
using platform::mrYes;
using platform::ShownDialog;

namespace {

void Saisir(size_t n, int chiffre) { tabCase[n]->AddChar(uint16_t(parametrage::IntTouche0 + chiffre)); }

bool MenusProblemeActifs(TForm1& f) {
  return f.Menu("MenuEdition").Enabled() && f.Menu("MenuJeu").Enabled() && f.Menu("MenuReprise").Enabled();
}
bool MenusProblemeInactifs(TForm1& f) {
  return !f.Menu("MenuEdition").Enabled() && !f.Menu("MenuJeu").Enabled() && !f.Menu("MenuReprise").Enabled();
}

// A valid grid of 30 digits, row by row ('.' empty).
const char* const Trente = kGrilleExemple;

}  // namespace

class Problemes : public DossierProblemesTest {
protected:
  // Chooses a menu item as the user does; its handler runs through the dispatch.
  void Cliquer(const char* menu) {
    form->Menu(menu).Click();
    Pump(5);
  }
  void Ouvrir(const std::string& chemin) {
    responder.files = {chemin};
    Cliquer("MenuOuvrir");
  }
  std::vector<ShownDialog> DeType(ShownDialog::Kind k) const {
    std::vector<ShownDialog> r;
    for (const auto& s : responder.shown)
      if (s.kind == k) r.push_back(s);
    return r;
  }
  // Places the digits of a grid text in open cells, as typed.
  void Placer(const std::string& grille) {
    for (size_t n = 0; n < 81; ++n)
      if (grille[n] >= '1' && grille[n] <= '9') Saisir(n, grille[n] - '0');
  }
  // Answers the comment dialog with these lines (Ok), or cancels it; returns
  // the lines it showed.
  std::vector<std::string> Commenter(const std::vector<std::string>* lignes) {
    std::vector<std::string> montrees;
    platform::SetModalFormHook([&](platform::TForm& f) {
      auto& q = dynamic_cast<TForm2&>(f);
      EXPECT_EQ(q.Tag, Commentaire);
      GtkWidget* memo = nullptr;
      GList* enfants = gtk_container_get_children(GTK_CONTAINER(q.ClientArea().Handle()));
      for (GList* l = enfants; l; l = l->next)
        if (std::string("MonMemo") == gtk_widget_get_name(GTK_WIDGET(l->data))) memo = GTK_WIDGET(l->data);
      g_list_free(enfants);
      ASSERT_TRUE(memo);
      platform::TMemo m(memo);
      montrees = m.Lines();
      if (!lignes) {
        q.btAnnul().Click();
        return;
      }
      m.Clear();
      for (const std::string& l : *lignes) m.Append(l);
      q.BtOk().Click();
    });
    Cliquer("MenuCommentaire");
    platform::SetModalFormHook(nullptr);
    return montrees;
  }
};

TEST_F(Problemes, NewAsksOnlyWhenChangedAndGoesOnOnlyWhenTheChangesAreSavedOrDropped) {
  const struct {
    const char* nom;
    bool modifie;
    std::deque<int> reponses;
    std::deque<std::string> fichiers;
    bool efface;
  } cas[] = {
      {"unchanged", false, {}, {}, true},
      {"Annuler", true, {mrCancel}, {}, false},
      {"Non", true, {mrNo}, {}, true},
      // "Oui" then the save dialog cancelled: the changes were asked to be kept.
      {"Oui, save cancelled", true, {mrYes}, {}, false},
      {"Oui, saved", true, {mrYes}, {"nouveau.sdq"}, true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ProblemeModifie = false;
    form->MenuNouveauClick();
    Saisir(10, 5);
    ProblemeModifie = c.modifie;
    form->SetCaption("Sudoku : avant");
    form->CptSdqi().SetCaption("3");
    for (const char* m : {"MenuEdition", "MenuJeu", "MenuReprise"}) form->Menu(m).SetEnabled(true);
    MemoireMemo = "memo\r\n";
    responder.shown.clear();
    responder.answers = c.reponses;
    responder.files.clear();
    for (const auto& f : c.fichiers) responder.files.push_back(dossier + f);

    Cliquer("MenuNouveau");
    const auto questions = DeType(ShownDialog::Confirmation);
    ASSERT_EQ(questions.size(), c.modifie ? 1u : 0u);
    if (c.modifie) {
      EXPECT_EQ(questions[0].title, "Le problème a été modifié");
      EXPECT_EQ(questions[0].text, "Voulez-vous enregistrer les modifications ?");
      EXPECT_EQ(questions[0].buttons, (std::vector<std::string>{"Oui", "Non", "Annuler"}));
    }
    if (c.efface) {
      EXPECT_EQ(tabCase[10]->GetAfficher(), "");
      EXPECT_EQ(form->Caption(), "Carrelune");
      EXPECT_EQ(form->CptSdqi().Caption(), "0");
      EXPECT_TRUE(MenusProblemeInactifs(*form));
      EXPECT_EQ(MemoireMemo, "");
      EXPECT_EQ(NomFichierDeBase, "");
      EXPECT_EQ(nbADefaire, 0);
      EXPECT_EQ(ADefaire[0].TypDefaire, parametrage::DfrRien);
      EXPECT_EQ(CaseActive, 0);
      EXPECT_FALSE(ProblemeModifie);
    } else {
      EXPECT_EQ(tabCase[10]->GetAfficher(), "5");
      EXPECT_EQ(form->Caption(), "Sudoku : avant");
      EXPECT_TRUE(ProblemeModifie);
    }
  }
  // The saved one is on disk, with its digit as a given.
  EXPECT_EQ(Contenu(dossier + "nouveau.sdq"), Probleme({"", "", "", "", "", "", "", "", "", "", "5i"}, "memo\r\n\n"));
}

TEST_F(Problemes, OpenStartsInTheLastFolderAndKeepsTheGridWhenNothingIsOpened) {
  Ecrire(dossier + "a.sdq", Probleme({"5i"}));
  Ecrire(home.Path() + "/ailleurs/b.sdq", Probleme({"", "6i"}));
  Ouvrir(dossier + "a.sdq");
  Ouvrir(home.Path() + "/ailleurs/b.sdq");
  const auto dialogues = DeType(ShownDialog::OpenFile);
  ASSERT_EQ(dialogues.size(), 2u);
  EXPECT_EQ(dialogues[0].initialDir, dossier);  // no problem read yet: the default folder
  EXPECT_EQ(dialogues[0].filter, "Fichiers sudoku|*.sdq");
  EXPECT_EQ(dialogues[1].initialDir, dossier);
  EXPECT_EQ(NomFichierDeBase, home.Path() + "/ailleurs/b.sdq");
  EXPECT_EQ(NomProbleme, "b");
  EXPECT_EQ(tabCase[1]->GetAfficher(), "6");

  // A file gone between the listing and the choice.
  responder.shown.clear();
  Ouvrir(dossier + "parti.sdq");
  EXPECT_EQ(responder.shown.back().text, "Fichier non trouvé");
  EXPECT_EQ(responder.shown.front().initialDir, home.Path() + "/ailleurs/");
  EXPECT_EQ(NomFichierDeBase, home.Path() + "/ailleurs/b.sdq");

  // "Non", then the dialog cancelled: the grid stays, counted as unchanged.
  Saisir(20, 7);
  responder.answers = {mrNo};
  responder.files.clear();
  Cliquer("MenuOuvrir");
  EXPECT_EQ(tabCase[20]->GetAfficher(), "7");
  EXPECT_EQ(tabCase[1]->GetAfficher(), "6");
  EXPECT_FALSE(ProblemeModifie);
}

TEST_F(Problemes, TheCommandLineFileOpensAfterTheFirstPaintOnlyOnce) {
  auto demarrer = [&](const std::string& fichier) {
    CloseForm();
    std::vector<std::string> args = {"carrelune", fichier};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    int argc = int(argv.size());
    char** p = argv.data();
    platform::Application::Initialize(argc, p);
    responder.shown.clear();
    StartForm();
    int un = 1;
    char* seul[] = {args[0].data()};
    char** q = seul;
    platform::Application::Initialize(un, q);
  };
  Ecrire(dossier + "ligne.sdq", Probleme({"5i", "", "7"}));
  demarrer(dossier + "ligne.sdq");
  EXPECT_TRUE(responder.shown.empty());
  EXPECT_EQ(NomFichierDeBase, dossier + "ligne.sdq");
  EXPECT_EQ(form->Caption(), "Sudoku : ligne");
  EXPECT_EQ(tabCase[2]->GetAfficher(), "7");
  EXPECT_EQ(LigneCommande, "");
  Cliquer("MenuOuvrir");
  EXPECT_EQ(DeType(ShownDialog::OpenFile).size(), 1u);

  // A path relative to the folder the program was started in is kept whole.
  char* ici = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dossier.c_str()), 0);
  demarrer("ligne.sdq");
  ASSERT_EQ(chdir(ici), 0);
  free(ici);
  EXPECT_EQ(NomFichierDeBase, dossier + "ligne.sdq");
  EXPECT_EQ(MRU[0], dossier + "ligne.sdq");
  EXPECT_EQ(tabCase[2]->GetAfficher(), "7");

  demarrer(dossier + "absent.sdq");
  ASSERT_EQ(DeType(ShownDialog::Error).size(), 1u);
  EXPECT_NE(DeType(ShownDialog::Error)[0].text.find(dossier + "absent.sdq"), std::string::npos);
  EXPECT_EQ(NomFichierDeBase, "");
  EXPECT_EQ(form->Caption(), "Carrelune");
  EXPECT_EQ(GridOf(), std::string(81, '.'));
}

TEST_F(Problemes, FirstSaveRefusesSeveralDigitsOrDuplicatesAndWritesNothing) {
  const struct {
    const char* nom;
    std::function<void()> grille;
    const char* message;
  } cas[] = {
      {"candidates", [] { Saisir(10, 5), Saisir(10, 6); }, "Case Lig2Col2 contient trop de chiffres"},
      {"duplicate", [] { Saisir(0, 4), Saisir(8, 4); },
       "Il y a des doublons dans les lignes, les secteurs ou les colonnes"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ProblemeModifie = false;
    form->MenuNouveauClick();
    c.grille();
    responder.shown.clear();
    responder.files = {dossier + "refus.sdq"};
    Cliquer("MenuEnregistrer");
    EXPECT_EQ(responder.Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(DeType(ShownDialog::SaveFile).empty());
    EXPECT_TRUE(Fichiers(dossier).empty());
    for (const auto& cell : tabCase) EXPECT_FALSE(cell->GetFixe());
    EXPECT_EQ(NomFichierDeBase, "");
    EXPECT_TRUE(ProblemeModifie);
  }
}

TEST_F(Problemes, FirstSaveMakesTheDigitsGivensAndWritesTheProblem) {
  Placer(Trente);
  ASSERT_EQ(GridOf(), std::string(Trente));
  responder.files = {dossier + "trente"};  // the default extension is added
  Cliquer("MenuEnregistrer");
  const auto dialogues = DeType(ShownDialog::SaveFile);
  ASSERT_EQ(dialogues.size(), 1u);
  EXPECT_EQ(dialogues[0].title, "Enregistrer la grille sous :");
  EXPECT_EQ(dialogues[0].initialDir, dossier);
  EXPECT_EQ(dialogues[0].fileName, "");
  EXPECT_EQ(dialogues[0].filter, "Fichiers sudoku|*.sdq");

  std::vector<std::string> attendu;
  for (size_t n = 0; n < 81; ++n) {
    EXPECT_EQ(tabCase[n]->GetFixe(), Trente[n] != '.') << n;
    attendu.push_back(Trente[n] == '.' ? "" : std::string(1, Trente[n]) + "i");
  }
  EXPECT_EQ(Contenu(dossier + "trente.sdq"), Probleme(attendu));
  EXPECT_EQ(NomFichierDeBase, dossier + "trente.sdq");
  EXPECT_EQ(form->Caption(), "Sudoku : trente");
  EXPECT_EQ(form->CptSdqi().Caption(), "0");
  EXPECT_EQ(MRU[0], dossier + "trente.sdq");
  EXPECT_TRUE(MenusProblemeActifs(*form));
  EXPECT_FALSE(ProblemeModifie);
  EXPECT_EQ(CaseActive, 2);
}

// The digits typed before a save that makes them givens are the problem now:
// undoing one of them would take a given away and leave its cell open.
TEST_F(Problemes, UndoNeverTakesAwayTheGivensASaveHasSet) {
  const struct {
    const char* nom;
    bool correction;
  } cas[] = {{"first save", false}, {"end of a correction", true}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ProblemeModifie = false;
    form->MenuNouveauClick();
    Saisir(0, 5);
    responder.files = {dossier + "donnees.sdq"};
    Cliquer("MenuEnregistrer");
    if (c.correction) {
      Cliquer("MenuCorriger");
      Saisir(1, 7);
      Cliquer("MenuEnregistrer");
    }
    ASSERT_TRUE(tabCase[0]->GetFixe());
    Cliquer("MenuDernModif");
    Cliquer("MenuAnnulToutCase");
    EXPECT_EQ(tabCase[0]->GetAfficher(), "5");
    EXPECT_TRUE(tabCase[0]->GetFixe());
    EXPECT_EQ(tabCase[1]->GetAfficher(), c.correction ? "7" : "");
    EXPECT_EQ(tabCase[1]->GetFixe(), c.correction);
    EXPECT_FALSE(ProblemeModifie);
  }
}

TEST_F(Problemes, TheFirstSaveMakesTheProblemFolderOrSaysItCannot) {
  const std::string documents = home.Path() + "/Documents";
  for (const std::string& d : {dossier, documents + "/Sudokus/", documents + "/"}) ASSERT_EQ(rmdir(d.c_str()), 0) << d;
  // The user's own default mode: group members may write, as this umask says.
  const mode_t masque = umask(002);
  Saisir(0, 1);
  responder.files = {dossier + "premier"};
  Cliquer("MenuEnregistrer");
  umask(masque);
  ASSERT_EQ(DeType(ShownDialog::SaveFile).size(), 1u);
  EXPECT_EQ(DeType(ShownDialog::SaveFile)[0].initialDir, dossier);
  EXPECT_TRUE(DeType(ShownDialog::Error).empty());
  for (const std::string& d : {documents, documents + "/Sudokus", dossier}) {
    struct stat st;
    ASSERT_EQ(stat(d.c_str(), &st), 0) << d;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << d;
    EXPECT_EQ(st.st_mode & 07777, 0775u) << d;
  }
  EXPECT_EQ(Contenu(dossier + "premier.sdq"), Probleme({"1i"}));

  // A file where the documents folder should be: the user is told, and can
  // still save elsewhere.
  ProblemeModifie = false;
  Cliquer("MenuNouveau");
  ASSERT_EQ(system(("rm -r '" + documents + "'").c_str()), 0);
  Ecrire(documents, "pas un dossier");
  Saisir(0, 2);
  responder.shown.clear();
  responder.files = {home.Path() + "/ailleurs.sdq"};
  Cliquer("MenuEnregistrer");
  const auto erreurs = DeType(ShownDialog::Error);
  ASSERT_EQ(erreurs.size(), 1u);
  EXPECT_NE(erreurs[0].text.find("Impossible de créer le dossier « " + dossier + " »"), std::string::npos)
      << erreurs[0].text;
  EXPECT_EQ(DeType(ShownDialog::SaveFile).size(), 1u);
  EXPECT_EQ(Contenu(home.Path() + "/ailleurs.sdq"), Probleme({"2i"}));
  EXPECT_EQ(form->Caption(), "Sudoku : ailleurs");
}

TEST_F(Problemes, SaveDialogOnAnExistingFileAsksAndNoShowsTheDialogAgain) {
  Ecrire(dossier + "deja.sdq", "ancien");
  Saisir(0, 1);
  responder.files = {dossier + "deja.sdq", dossier + "deja.sdq"};
  responder.answers = {mrNo, mrYes};
  Cliquer("MenuEnregistrer");
  EXPECT_EQ(DeType(ShownDialog::SaveFile).size(), 2u);
  const auto questions = DeType(ShownDialog::Confirmation);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0].title, "Un fichier de ce nom existe déjà");
  EXPECT_EQ(questions[0].text, "Voulez-vous l'écraser ?");
  EXPECT_EQ(questions[0].buttons, (std::vector<std::string>{"Oui", "Non"}));
  EXPECT_EQ(Contenu(dossier + "deja.sdq"), Probleme({"1i"}));

  // "Non", then the dialog cancelled: nothing written, no name taken.
  ProblemeModifie = false;
  form->MenuNouveauClick();
  Saisir(0, 2);
  responder.files = {dossier + "deja.sdq"};
  responder.answers = {mrNo};
  Cliquer("MenuEnregistrer");
  EXPECT_EQ(Contenu(dossier + "deja.sdq"), Probleme({"1i"}));
  EXPECT_EQ(NomFichierDeBase, "");
  EXPECT_EQ(form->Caption(), "Carrelune");
}

TEST_F(Problemes, SavesOfASavedProblemAddSnapshotsUpToNine) {
  const std::string p = Probleme({"5i"}, "Commentaire\r\n\n");
  Ecrire(dossier + "p.sdq", p);
  Ouvrir(dossier + "p.sdq");
  std::vector<std::string> lignes = {"5i"};
  for (int i = 1; i <= 3; ++i) {
    Saisir(size_t(i), i);
    lignes.push_back(std::to_string(i));
    Cliquer("MenuEnregistrer");
    // A snapshot holds the cells only, never the comment.
    EXPECT_EQ(Contenu(dossier + "p_" + std::to_string(i) + ".sdqi"), Probleme(lignes));
    EXPECT_EQ(form->CptSdqi().Caption(), std::to_string(i));
    EXPECT_FALSE(ProblemeModifie);
  }
  EXPECT_EQ(Contenu(dossier + "p.sdq"), p);
  for (int i = 4; i <= 9; ++i) Ecrire(dossier + "p_" + std::to_string(i) + ".sdqi", "");
  const auto avant = Fichiers(dossier);
  responder.shown.clear();
  Saisir(20, 4);
  Cliquer("MenuEnregistrer");
  EXPECT_EQ(responder.Texts(), std::vector<std::string>{"Nombre maxi d'instantanés atteint"});
  EXPECT_EQ(Fichiers(dossier), avant);
  EXPECT_TRUE(ProblemeModifie);
}

TEST_F(Problemes, CorrectOpensTheGivensAndTheSaveThatRewritesTheProblemDeletesItsSnapshots) {
  Ecrire(dossier + "c.sdq", Probleme({"5i", "", "6i"}, "Garde-moi\r\n\n"));
  for (const char* f : {"c_1.sdqi", "c_2.sdqi", "c_10.sdqi", "c_1.SDQI"}) Ecrire(dossier + f, "");
  Ouvrir(dossier + "c.sdq");
  Saisir(1, 7);
  Saisir(3, 1), Saisir(3, 2);
  tabCase[4]->SetIgnorer("9");
  ProblemeModifie = false;
  responder.shown.clear();
  Cliquer("MenuCorriger");
  EXPECT_TRUE(responder.shown.empty());
  // Not yet: a correction never saved must cost nothing.
  EXPECT_EQ(Fichiers(dossier), (std::vector<std::string>{"c.sdq", "c_1.SDQI", "c_1.sdqi", "c_10.sdqi", "c_2.sdqi"}));
  EXPECT_EQ(form->CptSdqi().Caption(), "2");
  EXPECT_EQ(tabCase[0]->GetAfficher(), "5");
  EXPECT_FALSE(tabCase[0]->GetFixe());
  EXPECT_EQ(tabCase[1]->GetAfficher(), "");
  EXPECT_EQ(tabCase[3]->GetAfficher(), "");
  EXPECT_EQ(tabCase[4]->GetIgnorer(), "");
  EXPECT_TRUE(MenusProblemeInactifs(*form));
  EXPECT_TRUE(CorrectionDemandee);
  EXPECT_FALSE(ProblemeModifie);
  EXPECT_EQ(nbADefaire, 0);
  EXPECT_EQ(ADefaire[0].TypDefaire, parametrage::DfrRien);

  // A former given changed, a new digit placed: the next save makes givens
  // of them, and the snapshots, which no longer fit, go with that save.
  tabCase[2]->DelChar('6');
  Saisir(2, 8);
  Saisir(9, 3);
  responder.shown.clear();
  Cliquer("MenuEnregistrer");
  EXPECT_TRUE(responder.shown.empty());
  std::vector<std::string> lignes = {"5i", "", "8i"};
  lignes.resize(9);
  lignes.push_back("3i");
  EXPECT_EQ(Contenu(dossier + "c.sdq"), Probleme(lignes, "Garde-moi\r\n\n"));
  EXPECT_EQ(Fichiers(dossier), (std::vector<std::string>{"c.sdq", "c_1.SDQI", "c_10.sdqi"}));
  EXPECT_TRUE(MenusProblemeActifs(*form));
  EXPECT_FALSE(CorrectionDemandee);
  EXPECT_EQ(form->CptSdqi().Caption(), "0");
  // Saving again now adds a snapshot, the problem file stays.
  Saisir(1, 1);
  Cliquer("MenuEnregistrer");
  EXPECT_TRUE(platform::FileExists(dossier + "c_1.sdqi"));
}

TEST_F(Problemes, CorrectWithUnsavedChangesAsksTheSaveQuestionFirst) {
  const std::string probleme = Probleme({"5i", "", "6i"});
  const struct {
    const char* nom;
    int reponse;
    bool corrige;
    std::vector<std::string> fichiers;
  } cas[] = {
      {"Annuler", mrCancel, false, {"c.sdq", "c_1.sdqi", "c_2.sdqi"}},
      {"Non", mrNo, true, {"c.sdq", "c_1.sdqi", "c_2.sdqi"}},
      // The changes are kept as a snapshot before the correction starts.
      {"Oui", mrYes, true, {"c.sdq", "c_1.sdqi", "c_2.sdqi", "c_3.sdqi"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    platform::DeleteFile(dossier + "c_3.sdqi");
    Ecrire(dossier + "c.sdq", probleme);
    for (const char* f : {"c_1.sdqi", "c_2.sdqi"}) Ecrire(dossier + f, "5i\n");
    ProblemeModifie = false;
    Ouvrir(dossier + "c.sdq");
    Saisir(1, 7);
    responder.shown.clear();
    responder.answers = {c.reponse};
    Cliquer("MenuCorriger");
    const auto questions = DeType(ShownDialog::Confirmation);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "Le problème a été modifié");
    EXPECT_EQ(questions[0].text, "Voulez-vous enregistrer les modifications ?");
    EXPECT_EQ(questions[0].buttons, (std::vector<std::string>{"Oui", "Non", "Annuler"}));
    EXPECT_EQ(Fichiers(dossier), c.fichiers);
    EXPECT_EQ(Contenu(dossier + "c.sdq"), probleme);
    if (c.reponse == mrYes) {
      EXPECT_EQ(Contenu(dossier + "c_3.sdqi"), Probleme({"5i", "7", "6i"}));
    }
    EXPECT_EQ(form->Caption(), "Sudoku : c");
    EXPECT_EQ(NomFichierDeBase, dossier + "c.sdq");
    EXPECT_EQ(CorrectionDemandee, c.corrige);
    EXPECT_EQ(tabCase[0]->GetFixe(), !c.corrige);
    EXPECT_EQ(tabCase[1]->GetAfficher(), c.corrige ? "" : "7");
    EXPECT_EQ(ProblemeModifie, !c.corrige);
    EXPECT_EQ(MenusProblemeActifs(*form), !c.corrige);
  }

  // A correction left unsaved costs nothing: the problem and its snapshots
  // are still there when another grid takes its place.
  Saisir(0, 4);
  responder.answers = {mrNo};
  Cliquer("MenuNouveau");
  EXPECT_EQ(Fichiers(dossier), (std::vector<std::string>{"c.sdq", "c_1.sdqi", "c_2.sdqi", "c_3.sdqi"}));
  EXPECT_EQ(Contenu(dossier + "c.sdq"), probleme);
  EXPECT_FALSE(CorrectionDemandee);
}

TEST_F(Problemes, CorrectTwiceKeepsTheGivens) {
  std::vector<std::string> lignes;
  for (size_t n = 0; n < 81; ++n) lignes.push_back(Trente[n] == '.' ? "" : std::string(1, Trente[n]) + "i");
  Ecrire(dossier + "t.sdq", Probleme(lignes));
  Ouvrir(dossier + "t.sdq");
  Cliquer("MenuCorriger");
  ASSERT_FALSE(tabCase[0]->GetFixe()) << "the givens are open cells now";
  Saisir(2, 4);
  responder.shown.clear();
  Cliquer("MenuCorriger");
  EXPECT_TRUE(responder.shown.empty());
  EXPECT_TRUE(CorrectionDemandee);
  EXPECT_TRUE(ProblemeModifie);
  std::string attendu = Trente;
  attendu[2] = '4';
  EXPECT_EQ(GridOf(), attendu);
  for (const auto& c : tabCase) EXPECT_FALSE(c->GetFixe());

  Cliquer("MenuEnregistrer");
  lignes[2] = "4i";
  EXPECT_EQ(Contenu(dossier + "t.sdq"), Probleme(lignes));
  for (size_t n = 0; n < 81; ++n) EXPECT_EQ(tabCase[n]->GetFixe(), attendu[n] != '.') << n;
}

TEST_F(Problemes, AWriteThatFailsLeavesTheOldFileWhole) {
  const std::string ancien = Probleme({"5i", "", "6i"}, "Commentaire\r\n\n");
  Ecrire(dossier + "e.sdq", ancien);
  Ecrire(dossier + "e_1.sdqi", "5i\n");
  Ouvrir(dossier + "e.sdq");
  Cliquer("MenuCorriger");
  Saisir(1, 4);
  responder.shown.clear();
  // The file system refuses anything past a few bytes.
  rlimit avant;
  getrlimit(RLIMIT_FSIZE, &avant);
  rlimit petit = avant;
  petit.rlim_cur = 16;
  signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &petit);
  Cliquer("MenuEnregistrer");
  setrlimit(RLIMIT_FSIZE, &avant);

  const auto erreurs = DeType(ShownDialog::Error);
  ASSERT_EQ(erreurs.size(), 1u);
  EXPECT_NE(erreurs[0].text.find("Impossible d'écrire le fichier « " + dossier + "e.sdq »"), std::string::npos)
      << erreurs[0].text;
  EXPECT_EQ(Contenu(dossier + "e.sdq"), ancien);
  // No temporary file left, and the snapshot kept: the problem was not rewritten.
  EXPECT_EQ(Fichiers(dossier), (std::vector<std::string>{"e.sdq", "e_1.sdqi"}));
  EXPECT_TRUE(CorrectionDemandee);
  EXPECT_FALSE(tabCase[0]->GetFixe());  // still under correction
  EXPECT_TRUE(ProblemeModifie);
  EXPECT_TRUE(MenusProblemeInactifs(*form));

  Cliquer("MenuEnregistrer");
  EXPECT_EQ(Contenu(dossier + "e.sdq"), Probleme({"5i", "4i", "6i"}, "Commentaire\r\n\n"));
  EXPECT_EQ(Fichiers(dossier), std::vector<std::string>{"e.sdq"});
}

TEST_F(Problemes, CloseAnsweredOuiWaitsForASaveThatWritesAFile) {
  Saisir(10, 5);
  responder.answers = {mrYes};
  Cliquer("MenuQuitter");  // the save dialog is cancelled
  EXPECT_FALSE(form->Closed());
  EXPECT_TRUE(FermetureDemandee);
  Saisir(11, 6), Saisir(11, 7);
  Cliquer("MenuEnregistrer");  // refused: a cell holds two digits
  EXPECT_FALSE(form->Closed());
  tabCase[11]->SetAfficher("");
  responder.files = {dossier + "fin.sdq"};
  Cliquer("MenuEnregistrer");
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(Contenu(dossier + "fin.sdq"), Probleme({"", "", "", "", "", "", "", "", "", "", "5i"}));

  // A save that writes at once closes the window within the close request.
  CloseForm();
  StartForm();
  Saisir(0, 8);
  responder.answers = {mrYes};
  responder.files = {dossier + "direct.sdq"};
  form->Close();
  Pump(5);
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(Contenu(dossier + "direct.sdq"), Probleme({"8i"}));
}

TEST_F(Problemes, CloseAnsweredOuiKeepsTheWindowAndTheChangesWhenTheSaveFails) {
  Ecrire(dossier + "p.sdq", Probleme({"5i"}));
  Ouvrir(dossier + "p.sdq");
  Saisir(1, 6);
  // The problem's folder is gone: the snapshot cannot be written.
  const std::string ailleurs = home.Path() + "/ailleurs";
  ASSERT_EQ(rename(dossier.c_str(), ailleurs.c_str()), 0);
  responder.shown.clear();
  responder.answers = {mrYes};
  Cliquer("MenuQuitter");
  ASSERT_EQ(DeType(ShownDialog::Error).size(), 1u);
  EXPECT_FALSE(form->Closed());
  EXPECT_EQ(tabCase[1]->GetAfficher(), "6");
  EXPECT_TRUE(ProblemeModifie);

  // Once the folder is back, the next save that writes a file closes.
  ASSERT_EQ(rename(ailleurs.c_str(), dossier.c_str()), 0);
  Cliquer("MenuEnregistrer");
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(Contenu(dossier + "p_1.sdqi"), Probleme({"5i", "6"}));
}

TEST_F(Problemes, ASettingsStoreThatCannotBeWrittenLeavesReadsAndSavesWithTheirNames) {
  Ecrire(dossier + "a.sdq", Probleme({"1i"}));
  Ecrire(dossier + "b.sdq", Probleme({"", "2i"}));
  Ouvrir(dossier + "b.sdq");
  Ouvrir(dossier + "a.sdq");
  ASSERT_EQ(MRU[1], dossier + "b.sdq");
  ReglagesNonEnregistrables(home);

  // B from the recent files: read, and named B, whatever the store says.
  responder.shown.clear();
  form->Menu("MenuMRU1").Click();
  Pump(5);
  ASSERT_EQ(DeType(ShownDialog::Error).size(), 1u);
  EXPECT_NE(DeType(ShownDialog::Error)[0].text.find("reg.xml"), std::string::npos);
  EXPECT_EQ(NomFichierDeBase, dossier + "b.sdq");
  EXPECT_EQ(NomProbleme, "b");
  EXPECT_EQ(form->Caption(), "Sudoku : b");
  EXPECT_EQ(MRU[0], dossier + "b.sdq");

  // Its snapshot and its correction go to B's files; A is not touched.
  Saisir(2, 3);
  Cliquer("MenuEnregistrer");
  EXPECT_EQ(Contenu(dossier + "b_1.sdqi"), Probleme({"", "2i", "3"}));
  Cliquer("MenuCorriger");
  Saisir(0, 4);
  Cliquer("MenuEnregistrer");
  EXPECT_EQ(Contenu(dossier + "b.sdq"), Probleme({"4i", "2i"}));
  EXPECT_EQ(Contenu(dossier + "a.sdq"), Probleme({"1i"}));

  // A first save: written, named, its digits givens.
  ProblemeModifie = false;
  Cliquer("MenuNouveau");
  Saisir(0, 9);
  responder.shown.clear();
  responder.files = {dossier + "neuf.sdq"};
  Cliquer("MenuEnregistrer");
  EXPECT_EQ(DeType(ShownDialog::Error).size(), 1u);
  EXPECT_EQ(Contenu(dossier + "neuf.sdq"), Probleme({"9i"}));
  EXPECT_EQ(NomFichierDeBase, dossier + "neuf.sdq");
  EXPECT_EQ(form->Caption(), "Sudoku : neuf");
  EXPECT_TRUE(tabCase[0]->GetFixe());
  EXPECT_FALSE(ProblemeModifie);
  EXPECT_TRUE(MenusProblemeActifs(*form));
  // The next save is a snapshot of it, not a second first save.
  Saisir(1, 1);
  responder.files.clear();
  Cliquer("MenuEnregistrer");
  EXPECT_EQ(Contenu(dossier + "neuf_1.sdqi"), Probleme({"9i", "1"}));
}

// Acts as the unprivileged user nobody while it lives when the test runs as
// root (as CI does), so that file permissions apply to what the window does.
class CommeUtilisateur {
public:
  CommeUtilisateur() {
    if (geteuid() != 0) return;
    actif_ = setegid(kNobody) == 0 && seteuid(kNobody) == 0;
    if (!actif_) ADD_FAILURE() << "could not drop root privileges to run the permission case";
  }
  ~CommeUtilisateur() {
    if (actif_ && (seteuid(0) != 0 || setegid(0) != 0)) std::abort();
  }
  static constexpr uid_t kNobody = 65534;

private:
  bool actif_ = false;
};

TEST_F(Problemes, AWriteProtectedProblemFileIsNeitherCommentedNorCorrected) {
  const std::string p = Probleme({"5i"}, "Avant\r\n\n");
  Ecrire(dossier + "ro.sdq", p);
  Ouvrir(dossier + "ro.sdq");
  // The folder may be written by anyone: only the file's own mode protects it.
  for (std::string d = dossier; d.size() > home.Path().size(); d = platform::ExtractFilePath(d.substr(0, d.size() - 1)))
    ASSERT_EQ(chmod(d.c_str(), 0777), 0) << d;
  ASSERT_EQ(chmod(home.Path().c_str(), 0777), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown((dossier + "ro.sdq").c_str(), CommeUtilisateur::kNobody, CommeUtilisateur::kNobody), 0);
  }
  ASSERT_EQ(chmod((dossier + "ro.sdq").c_str(), 0444), 0);
  responder.shown.clear();
  {
    CommeUtilisateur nobody;
    const std::vector<std::string> apres = {"Apres"};
    Commenter(&apres);
    // The comment not written is a change: Correct asks first, "Non" drops it.
    responder.answers = {mrNo};
    Cliquer("MenuCorriger");
    Saisir(1, 6);
    Cliquer("MenuEnregistrer");
  }
  const auto erreurs = DeType(ShownDialog::Error);
  ASSERT_EQ(erreurs.size(), 2u);
  for (const auto& e : erreurs)
    EXPECT_NE(e.text.find("Impossible d'écrire le fichier « " + dossier + "ro.sdq »"), std::string::npos) << e.text;
  EXPECT_EQ(Contenu(dossier + "ro.sdq"), p);
  EXPECT_EQ(Fichiers(dossier), std::vector<std::string>{"ro.sdq"});
  EXPECT_TRUE(CorrectionDemandee);
  EXPECT_TRUE(ProblemeModifie);
}

TEST_F(Problemes, SaveAsOntoAProblemWithMoreSnapshotsLeavesOnlyTheCopies) {
  Ecrire(dossier + "a.sdq", Probleme({"1i"}));
  Ecrire(dossier + "a_1.sdqi", "a1\n");
  Ecrire(dossier + "a_3.sdqi", "a3\n");  // a gap left by hand
  Ecrire(dossier + "b.sdq", Probleme({"2i"}));
  for (const char* f : {"b_1.sdqi", "b_2.sdqi", "b_3.sdqi", "b_4.sdqi"}) Ecrire(dossier + f, "b\n");
  Ecrire(dossier + "b_x.sdqi", "main\n");  // no snapshot: left alone
  Ouvrir(dossier + "a.sdq");
  responder.answers = {mrYes, mrYes};  // delete the old one; overwrite b
  responder.files = {dossier + "b.sdq"};
  Cliquer("MenuEnregSous");
  EXPECT_EQ(Fichiers(dossier), (std::vector<std::string>{"b.sdq", "b_1.sdqi", "b_3.sdqi", "b_x.sdqi"}));
  EXPECT_EQ(Contenu(dossier + "b.sdq"), Probleme({"1i"}));
  EXPECT_EQ(Contenu(dossier + "b_1.sdqi"), "a1\n");
  EXPECT_EQ(Contenu(dossier + "b_3.sdqi"), "a3\n");
  EXPECT_EQ(form->CptSdqi().Caption(), "2");
  // The next snapshot closes the gap and takes the number after them.
  Saisir(1, 5);
  Cliquer("MenuEnregistrer");
  EXPECT_EQ(Contenu(dossier + "b_2.sdqi"), "a3\n");
  EXPECT_EQ(Contenu(dossier + "b_3.sdqi"), Probleme({"1i", "5"}));
  EXPECT_EQ(form->CptSdqi().Caption(), "3");
}

TEST_F(Problemes, OkOnAnUnchangedCommentWritesItBackByteForByte) {
  // Latin-1 and a NUL, in lines as the comment command writes them.
  const std::string p = Probleme({"5i"}, std::string("caf\xE9 ") + '\0' + " fin\r\nL2\r\n\n");
  Ecrire(dossier + "c.sdq", p);
  Ouvrir(dossier + "c.sdq");
  platform::SetModalFormHook([](platform::TForm& f) { dynamic_cast<TForm2&>(f).BtOk().Click(); });
  Cliquer("MenuCommentaire");
  platform::SetModalFormHook(nullptr);
  EXPECT_EQ(Contenu(dossier + "c.sdq"), p);
}

TEST_F(Problemes, SaveAsCopiesTheProblemAndItsSnapshotsAndDeletesTheOldOnOui) {
  for (const int reponse : {mrNo, mrYes}) {
    SCOPED_TRACE(reponse == mrYes ? "Oui" : "Non");
    const std::string d = dossier + (reponse == mrYes ? "oui/" : "non/");
    const std::string a = Probleme({"5i"}, "Commentaire\r\n\n");
    Ecrire(d + "a.sdq", a);
    Ecrire(d + "a_1.sdqi", "1\n");
    Ecrire(d + "a_2.sdqi", "2\n");
    ProblemeModifie = false;
    Ouvrir(d + "a.sdq");
    const auto mru = MRU;
    Saisir(1, 3);  // unsaved, and stays so
    responder.shown.clear();
    responder.answers = {reponse};
    responder.files = {d + "b.sdq"};
    Cliquer("MenuEnregSous");
    const auto questions = DeType(ShownDialog::Confirmation);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "Renommage du problème");
    EXPECT_EQ(questions[0].text, "Renommer avec suppression de l'ancien ?");
    EXPECT_EQ(questions[0].buttons, (std::vector<std::string>{"Oui", "Non"}));
    EXPECT_EQ(Contenu(d + "b.sdq"), a);
    EXPECT_EQ(Contenu(d + "b_1.sdqi"), "1\n");
    EXPECT_EQ(Contenu(d + "b_2.sdqi"), "2\n");
    EXPECT_EQ(platform::FileExists(d + "a.sdq"), reponse == mrNo);
    EXPECT_EQ(platform::FileExists(d + "a_2.sdqi"), reponse == mrNo);
    EXPECT_EQ(form->Caption(), "Sudoku : b");
    EXPECT_EQ(NomFichierDeBase, d + "b.sdq");
    EXPECT_EQ(tabCase[1]->GetAfficher(), "3");
    EXPECT_TRUE(ProblemeModifie);
    EXPECT_EQ(MRU, mru);
  }
}

TEST_F(Problemes, SaveAsOntoItselfChangesNothingAndANeverSavedProblemIsSaved) {
  const std::string a = Probleme({"5i"});
  Ecrire(dossier + "a.sdq", a);
  Ecrire(dossier + "a_1.sdqi", "1\n");
  Ouvrir(dossier + "a.sdq");
  responder.answers = {mrYes, mrYes};  // delete the old one; overwrite it
  responder.files = {dossier + "a.sdq"};
  Cliquer("MenuEnregSous");
  EXPECT_EQ(Contenu(dossier + "a.sdq"), a);
  EXPECT_EQ(Contenu(dossier + "a_1.sdqi"), "1\n");

  // The same file under another path is still the same file.
  NomFichierDeBase = dossier + "../Problemes/a.sdq";
  responder.shown.clear();
  responder.answers = {mrYes, mrYes};
  responder.files = {dossier + "a.sdq"};
  Cliquer("MenuEnregSous");
  EXPECT_EQ(Contenu(dossier + "a.sdq"), a);
  EXPECT_EQ(Contenu(dossier + "a_1.sdqi"), "1\n");
  EXPECT_TRUE(DeType(ShownDialog::Error).empty());

  ProblemeModifie = false;
  form->MenuNouveauClick();
  Saisir(0, 9);
  responder.shown.clear();
  responder.files = {dossier + "neuf.sdq"};
  Cliquer("MenuEnregSous");
  EXPECT_TRUE(DeType(ShownDialog::Confirmation).empty());
  EXPECT_EQ(Contenu(dossier + "neuf.sdq"), Probleme({"9i"}));
  EXPECT_TRUE(tabCase[0]->GetFixe());
  EXPECT_EQ(NomFichierDeBase, dossier + "neuf.sdq");
}

TEST_F(Problemes, SaveAsWhoseCopyFailsKeepsTheOldFilesAndSaysSo) {
  Ecrire(dossier + "a.sdq", Probleme({"5i"}));
  Ecrire(dossier + "a_1.sdqi", "1\n");
  Ouvrir(dossier + "a.sdq");
  responder.shown.clear();
  responder.answers = {mrYes};
  responder.files = {home.Path() + "/absent/b.sdq"};  // a folder that does not exist
  Cliquer("MenuEnregSous");
  const auto erreurs = DeType(ShownDialog::Error);
  ASSERT_EQ(erreurs.size(), 1u);
  EXPECT_NE(erreurs[0].text.find(home.Path() + "/absent/b.sdq"), std::string::npos) << erreurs[0].text;
  EXPECT_NE(erreurs[0].text.find("Rien n'a été copié ni supprimé"), std::string::npos) << erreurs[0].text;
  EXPECT_TRUE(platform::FileExists(dossier + "a.sdq"));
  EXPECT_TRUE(platform::FileExists(dossier + "a_1.sdqi"));
  // Without its file under the new name, the problem is still the old one.
  EXPECT_EQ(NomFichierDeBase, dossier + "a.sdq");
  EXPECT_EQ(NomProbleme, "a");
  EXPECT_EQ(form->Caption(), "Sudoku : a");
}

// Every regular file under these folders, hidden ones included, by path
// relative to `racine`, with its content.
std::map<std::string, std::string> Etat(const std::string& racine, const std::vector<std::string>& dossiers) {
  std::map<std::string, std::string> etat;
  for (const std::string& d : dossiers)
    for (const auto& e : platform::FindFiles(racine + d, "*"))
      if (!e.Directory) etat[d + e.Name] = Contenu(racine + d + e.Name);
  return etat;
}

// A small file system of our own, unmounted when the case ends.
class PetitDisque {
public:
  PetitDisque(const std::string& point, const char* taille) : point_(point) {
    platform::ForceDirectories(point);
    monte_ = mount("carrelune-test", point.c_str(), "tmpfs", 0, taille) == 0;
  }
  ~PetitDisque() {
    if (monte_) umount2(point_.c_str(), MNT_DETACH);
  }
  bool Monte() const { return monte_; }

private:
  std::string point_;
  bool monte_ = false;
};

TEST_F(Problemes, SaveAsLosesNothingWhateverTheTarget) {
  const std::string racine = home.Path() + "/";
  const std::string x = Probleme({"5i"}, "Commentaire\r\n\n");
  // The problem x with three snapshots, and another problem y beside it.
  const std::map<std::string, std::string> depart = {
      {"p/x.sdq", x}, {"p/x_1.sdqi", "x1\n"}, {"p/x_2.sdqi", "x2\n"}, {"p/x_3.sdqi", "x3\n"},
      {"p/y.sdq", Probleme({"7i"})}, {"p/y_1.sdqi", "y1\n"},
      // A problem q that a copy may overwrite, with more snapshots than x.
      {"q/q.sdq", Probleme({"9i"})}, {"q/q_1.sdqi", "q1\n"}, {"q/q_2.sdqi", "q2\n"}, {"q/q_3.sdqi", "q3\n"},
      {"q/q_4.sdqi", "q4\n"}};
  // x copied over q, the old x deleted.
  std::map<std::string, std::string> copie = depart;
  for (const char* f : {"p/x.sdq", "p/x_1.sdqi", "p/x_2.sdqi", "p/x_3.sdqi", "q/q_4.sdqi"}) copie.erase(f);
  copie["q/q.sdq"] = x, copie["q/q_1.sdqi"] = "x1\n", copie["q/q_2.sdqi"] = "x2\n", copie["q/q_3.sdqi"] = "x3\n";

  struct Cas {
    const char* nom;
    std::deque<int> reponses;  // delete the old one?, then overwrite?
    std::string cible;
    bool disquePlein;            // the target folder can hold two files only
    int echecA;                  // the copy that fails (from 0), or -1
    std::map<std::string, std::string> apres;
    const char* titre;
    const char* message;  // part of the one box shown, or nullptr for none
  };
  const Cas cas[] = {
      {"own snapshot, Oui", {mrYes, mrYes}, "p/x_2.sdqi", false, -1, depart, "Sudoku : x", "est le nom d'un cliché"},
      {"own snapshot, Non", {mrNo, mrYes}, "p/x_1.sdqi", false, -1, depart, "Sudoku : x", "est le nom d'un cliché"},
      {"snapshot of another problem", {mrYes, mrYes}, "p/y_1.sdqi", false, -1, depart, "Sudoku : x",
       "est le nom d'un cliché"},
      {"own problem file under another path", {mrYes, mrYes}, "lien/x.sdq", false, -1, depart, "Sudoku : x",
       nullptr},
      {"own problem file under another name", {mrYes, mrYes}, "p/x-bis.sdq", false, -1, depart, "Sudoku : x",
       nullptr},
      {"own snapshots under the same name", {mrYes}, "p/x.txt", false, -1, depart, "Sudoku : x",
       "sa copie écraserait"},
      {"a folder that fills up after two copies", {mrYes}, "plein/z.sdq", true, -1, depart, "Sudoku : x",
       "Rien n'a été copié ni supprimé"},
      {"a copy that fails after two, over another problem", {mrYes, mrYes}, "q/q.sdq", false, 2, depart,
       "Sudoku : x", "Rien n'a été copié ni supprimé"},
      {"killed between copies", {mrYes, mrYes}, "q/q.sdq", false, -1, copie, "Sudoku : q", nullptr},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    for (const char* d : {"p/", "q/", "plein/"}) platform::ForceDirectories(racine + d);
    for (const auto& [f, contenu] : depart) Ecrire(racine + f, contenu);
    ASSERT_EQ(symlink((racine + "p").c_str(), (racine + "lien").c_str()), 0);
    ASSERT_EQ(link((racine + "p/x.sdq").c_str(), (racine + "p/x-bis.sdq").c_str()), 0);
    std::map<std::string, std::string> apres = c.apres;
    apres["p/x-bis.sdq"] = x;  // a second name of x's file, which keeps it when x goes
    PetitDisque disque(racine + "plein", c.disquePlein ? "size=8k" : "size=1m");
    ASSERT_TRUE(disque.Monte()) << "mounting a tmpfs needs root, as the CI runs";
    ProblemeModifie = false;
    Ouvrir(racine + "p/x.sdq");

    // At each copy, the disk as a kill then would leave it: nothing under
    // the new name is visible, only hidden files of the copy's own names.
    int numero = 0;
    AvantCopieEnregSous = [&](const std::string& vers) {
      const int k = numero++;
      for (const auto& [f, contenu] : Etat(racine, {"q/", "plein/"}))
        if (depart.count(f) == 0) {
          const std::string nom = platform::ExtractFileName(f);
          EXPECT_TRUE(nom[0] == '.' && (nom.rfind(".q.sdq.", 0) == 0 || nom.rfind(".q_", 0) == 0 ||
                                        nom.rfind(".z.sdq.", 0) == 0 || nom.rfind(".z_", 0) == 0))
              << "visible before every copy is complete: " << f;
        } else {
          EXPECT_EQ(contenu, depart.at(f)) << "changed before every copy is complete: " << f;
        }
      if (k == c.echecA) throw platform::EInOutError("Impossible d'écrire le fichier « " + vers + " » : essai");
    };
    responder.shown.clear();
    responder.answers = c.reponses;
    responder.files = {racine + c.cible};
    Cliquer("MenuEnregSous");
    AvantCopieEnregSous = nullptr;

    EXPECT_EQ(Etat(racine, {"p/", "q/", "plein/"}), apres);
    EXPECT_EQ(form->Caption(), c.titre);
    EXPECT_EQ(NomProbleme, std::string(c.titre).substr(9));
    EXPECT_EQ(form->CptSdqi().Caption(), "3");
    std::vector<std::string> boites;
    for (const auto& s : responder.shown)
      if (s.kind == ShownDialog::Message || s.kind == ShownDialog::Error) boites.push_back(s.text);
    if (c.message) {
      EXPECT_EQ(boites.size(), 1u);
      if (!boites.empty()) {
        EXPECT_NE(boites[0].find(c.message), std::string::npos) << boites[0];
        // The disk's own reason is told.
        if (c.disquePlein) {
          EXPECT_NE(boites[0].find(g_strerror(ENOSPC)), std::string::npos) << boites[0];
        }
      }
    } else {
      EXPECT_TRUE(boites.empty()) << boites[0];
    }
    // Each copy was looked at before it was written, and the last put in place.
    if (apres == copie) {
      EXPECT_EQ(numero, 4);
    }
    // The problem's own next save still goes to its files.
    Saisir(1, 4);
    Cliquer("MenuEnregistrer");
    EXPECT_TRUE(platform::FileExists(platform::ExtractFilePath(NomFichierDeBase) + NomProbleme + "_4.sdqi"));

    ASSERT_TRUE(platform::DeleteFile(racine + "lien"));
    for (const char* d : {"p/", "q/", "plein/"})
      for (const auto& e : platform::FindFiles(racine + d, "*")) platform::DeleteFile(racine + d + e.Name);
  }
}

TEST_F(Problemes, SaveAsWhoseCopyCannotBePutInPlaceTakesItBackAndSaysWhatIsLost) {
  const std::string p = home.Path() + "/p/", q = home.Path() + "/q/";
  Ecrire(p + "x.sdq", Probleme({"5i"}));
  for (const char* f : {"x_1.sdqi", "x_2.sdqi", "x_3.sdqi"}) Ecrire(p + f, "x\n");
  Ecrire(q + "q.sdq", Probleme({"9i"}));
  for (const char* f : {"q_1.sdqi", "q_2.sdqi", "q_3.sdqi", "q_4.sdqi"}) Ecrire(q + f, "q\n");
  Ouvrir(p + "x.sdq");
  // Once every copy is written, the hidden file of the second one is lost
  // (a disk error, another program): the first is put in place, not the second.
  std::vector<std::string> ordre;
  AvantCopieEnregSous = [&](const std::string& vers) {
    ordre.push_back(vers);
    if (ordre.size() < 4) return;
    for (const std::string& n : Fichiers(q))
      if (n.rfind("." + platform::ExtractFileName(ordre[1]) + ".", 0) == 0) platform::DeleteFile(q + n);
  };
  responder.shown.clear();
  responder.answers = {mrYes, mrYes};
  responder.files = {q + "q.sdq"};
  Cliquer("MenuEnregSous");
  AvantCopieEnregSous = nullptr;
  ASSERT_EQ(ordre.size(), 4u);
  EXPECT_EQ(ordre[3], q + "q.sdq");  // the problem file last

  // The old problem is whole; of q, the snapshot replaced by the first copy
  // and the one beyond the copies are gone, and the box names them.
  EXPECT_EQ(Fichiers(p), (std::vector<std::string>{"x.sdq", "x_1.sdqi", "x_2.sdqi", "x_3.sdqi"}));
  std::vector<std::string> resteQ = {"q.sdq", "q_1.sdqi", "q_2.sdqi", "q_3.sdqi"};
  resteQ.erase(std::find(resteQ.begin(), resteQ.end(), platform::ExtractFileName(ordre[0])));
  EXPECT_EQ(Fichiers(q), resteQ);
  EXPECT_EQ(Contenu(q + "q.sdq"), Probleme({"9i"}));
  const auto erreurs = DeType(ShownDialog::Error);
  ASSERT_EQ(erreurs.size(), 1u);
  const std::string& texte = erreurs[0].text;
  EXPECT_NE(texte.find("Impossible d'écrire le fichier « " + ordre[1] + " »"), std::string::npos) << texte;
  EXPECT_NE(texte.find("Le problème reste « x »"), std::string::npos) << texte;
  EXPECT_NE(texte.find("sont perdus :"), std::string::npos) << texte;
  EXPECT_NE(texte.find("\n" + ordre[0]), std::string::npos) << texte;
  EXPECT_NE(texte.find("\n" + q + "q_4.sdqi"), std::string::npos) << texte;
  EXPECT_EQ(form->Caption(), "Sudoku : x");
  EXPECT_EQ(NomFichierDeBase, p + "x.sdq");
}

TEST_F(Problemes, TheLongestNamesAreSavedSnapshottedAndCorrected) {
  // 252 bytes: the snapshot's name has the 255 the folder allows. 255 bytes:
  // no snapshot name of it can exist, and the box says so.
  for (const size_t longueur : {size_t(252), size_t(255)}) {
    SCOPED_TRACE(longueur);
    std::string nom;
    while (nom.size() + 2 <= longueur - 4) nom += "\xC3\xA9";  // é: names are not cut inside a character
    nom += std::string(longueur - 4 - nom.size(), 'x');
    const std::string probleme = dossier + nom + ".sdq";
    ASSERT_EQ(platform::ExtractFileName(probleme).size(), longueur);
    ProblemeModifie = false;
    Cliquer("MenuNouveau");
    Saisir(0, 5);
    responder.shown.clear();
    responder.files = {probleme};
    Cliquer("MenuEnregistrer");
    EXPECT_EQ(Contenu(probleme), Probleme({"5i"}));
    EXPECT_EQ(form->Caption(), platform::NomAffiche("Sudoku : " + nom));

    Saisir(1, 6);
    Cliquer("MenuEnregistrer");
    if (longueur == 252) {
      EXPECT_EQ(Contenu(dossier + nom + "_1.sdqi"), Probleme({"5i", "6"}));
      EXPECT_EQ(form->CptSdqi().Caption(), "1");
      EXPECT_FALSE(ProblemeModifie);
    } else {
      const auto erreurs = DeType(ShownDialog::Error);
      ASSERT_EQ(erreurs.size(), 1u);
      EXPECT_NE(erreurs[0].text.find(platform::NomAffiche(dossier + nom + "_1.sdqi") + " » : " + g_strerror(ENAMETOOLONG)),
                std::string::npos)
          << erreurs[0].text;
      EXPECT_EQ(form->CptSdqi().Caption(), "0");
      EXPECT_TRUE(ProblemeModifie);
      // The 6 that could not be saved: Correct asks first, and it is dropped.
      responder.answers = {mrNo};
    }

    Cliquer("MenuCorriger");
    Saisir(1, 7);
    Cliquer("MenuEnregistrer");
    EXPECT_EQ(Contenu(probleme), Probleme({"5i", "7i"}));
    EXPECT_FALSE(CorrectionDemandee);
    // Nothing is left beside it: no snapshot after the correction, no temporary.
    EXPECT_EQ(Fichiers(dossier), std::vector<std::string>{nom + ".sdq"});
    platform::DeleteFile(probleme);
  }
}

TEST_F(Problemes, CommentGoesIntoTheSavedFileUnderTheCellsOnDisk) {
  const std::vector<std::string> deux = {"Un", "Deux"};
  const std::vector<std::string> vide;
  // Before the first save it is kept in memory, and the first save writes it.
  Commenter(&deux);
  EXPECT_EQ(MemoireMemo, "Un\r\nDeux\r\n");
  EXPECT_TRUE(Fichiers(dossier).empty());
  Saisir(0, 5);
  responder.files = {dossier + "m.sdq"};
  Cliquer("MenuEnregistrer");
  EXPECT_EQ(Contenu(dossier + "m.sdq"), Probleme({"5i"}, "Un\r\nDeux\r\n\n"));

  // Unsaved changes on screen stay out of the file, and stay unsaved.
  Saisir(1, 6);
  const std::vector<std::string> trois = {"Trois"};
  EXPECT_EQ(Commenter(&trois), deux);
  EXPECT_EQ(Contenu(dossier + "m.sdq"), Probleme({"5i"}, "Trois\r\n\n"));
  EXPECT_TRUE(ProblemeModifie);

  // Read back, the comment shows as it was written, without an added line.
  ProblemeModifie = false;
  Ouvrir(dossier + "m.sdq");
  EXPECT_EQ(MemoireMemo, "Trois\r\n");
  EXPECT_EQ(Commenter(nullptr), trois);
  EXPECT_EQ(Contenu(dossier + "m.sdq"), Probleme({"5i"}, "Trois\r\n\n"));

  // An emptied comment leaves the file too.
  Commenter(&vide);
  EXPECT_EQ(MemoireMemo, "");
  EXPECT_EQ(Contenu(dossier + "m.sdq"), Probleme({"5i"}));
}

TEST(TextesProbleme, SupprEspacesAndExtractNomProbleme) {
  const std::pair<const char*, const char*> espaces[] = {
      {"  Le\tgrand  sudoku\t ", "Legrandsudoku"}, {"   ", ""}, {"", ""}, {"a-b_c", "a-b_c"}};
  for (const auto& [texte, attendu] : espaces) EXPECT_EQ(TForm1::SupprEspaces(texte), attendu) << texte;
  const std::pair<const char*, const char*> noms[] = {
      {"/home/u/grille12.sdq", "grille12"}, {"/x/a.b.sdq", "a.b"}, {"/x.d/sans", "sans"}, {"grille.sdqi", "grille"}};
  for (const auto& [chemin, attendu] : noms) EXPECT_EQ(TForm1::ExtractNomProbleme(chemin), attendu) << chemin;
}

TEST_F(Problemes, ASnapshotTheCorrectionCannotDeleteIsReported) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the snapshot another owner";
  Ecrire(dossier + "s.sdq", Probleme({"5i"}));
  Ecrire(dossier + "s_1.sdqi", "5i\n");
  Ouvrir(dossier + "s.sdq");
  // A shared folder: anyone may add files, only their owner may remove them.
  for (std::string d = dossier; d.size() > home.Path().size(); d = platform::ExtractFilePath(d.substr(0, d.size() - 1)))
    ASSERT_EQ(chmod(d.c_str(), 0777), 0) << d;
  ASSERT_EQ(chmod(home.Path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(dossier.c_str(), 01777), 0);
  ASSERT_EQ(chown((dossier + "s.sdq").c_str(), CommeUtilisateur::kNobody, CommeUtilisateur::kNobody), 0);
  responder.shown.clear();
  {
    CommeUtilisateur nobody;
    Cliquer("MenuCorriger");
    Saisir(1, 6);
    Cliquer("MenuEnregistrer");
  }
  EXPECT_EQ(Contenu(dossier + "s.sdq"), Probleme({"5i", "6i"}));
  EXPECT_FALSE(CorrectionDemandee);
  std::vector<std::string> erreurs;
  for (const auto& e : DeType(ShownDialog::Error))
    if (e.text.find("instantanés") != std::string::npos) erreurs.push_back(e.text);
  ASSERT_EQ(erreurs.size(), 1u);
  EXPECT_EQ(erreurs[0], "Ces instantanés ne correspondent plus au problème corrigé et n'ont pas pu être supprimés :\n" +
                            dossier + "s_1.sdqi");
  EXPECT_EQ(form->CptSdqi().Caption(), "1");
}

// Save as onto a name that already has files: one question names each file
// the copy would replace or remove, before anything is written; only "Oui"
// lets the copy go on.
TEST_F(Problemes, SaveAsNamesEveryFileOfTheNewNameBeforeWritingAny) {
  const struct {
    const char* nom;
    bool problemeCible;  // w.sdq there besides its snapshots
    const char* titre;
  } cas[] = {
      {"snapshots without their problem file", false, "Des clichés de ce nom existent déjà"},
      {"a problem file and its snapshots", true, "Un fichier de ce nom existe déjà"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::string d = dossier + (c.problemeCible ? "avec/" : "sans/");
    Ecrire(d + "p.sdq", Probleme({"5i"}, "Note\r\n\n"));
    Ecrire(d + "p_1.sdqi", "p1\n");
    Ecrire(d + "w_1.sdqi", "w1\n");
    Ecrire(d + "w_2.sdqi", "w2\n");
    if (c.problemeCible) Ecrire(d + "w.sdq", Probleme({"9i"}));
    const auto avant = Fichiers(d);
    std::map<std::string, std::string> contenus;
    for (const auto& f : avant) contenus[f] = Contenu(d + f);
    Ouvrir(d + "p.sdq");

    // "Non" to the names, then the dialog cancelled: every file as it was.
    responder.shown.clear();
    responder.answers = {mrNo, mrNo};
    responder.files = {d + "w.sdq"};
    Cliquer("MenuEnregSous");
    const auto questions = DeType(ShownDialog::Confirmation);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].title, c.titre);
    std::string liste = c.problemeCible ? "\n" + d + "w.sdq" : "";
    for (const char* f : {"w_1.sdqi", "w_2.sdqi"}) liste += "\n" + d + f;
    EXPECT_EQ(questions[1].text, "Ces fichiers seront remplacés ou supprimés :" + liste + "\nVoulez-vous les écraser ?");
    EXPECT_EQ(questions[1].buttons, (std::vector<std::string>{"Oui", "Non"}));
    EXPECT_EQ(DeType(ShownDialog::SaveFile).size(), 2u);  // "Non" shows the dialog again
    EXPECT_EQ(Fichiers(d), avant);
    for (const auto& [f, texte] : contenus) EXPECT_EQ(Contenu(d + f), texte) << f;
    EXPECT_EQ(NomFichierDeBase, d + "p.sdq");
    EXPECT_EQ(form->Caption(), "Sudoku : p");

    // "Oui": the copy, and nothing else, stands under the new name.
    responder.answers = {mrNo, mrYes};
    responder.files = {d + "w.sdq"};
    Cliquer("MenuEnregSous");
    EXPECT_EQ(Fichiers(d), (std::vector<std::string>{"p.sdq", "p_1.sdqi", "w.sdq", "w_1.sdqi"}));
    EXPECT_EQ(Contenu(d + "w.sdq"), contenus["p.sdq"]);
    EXPECT_EQ(Contenu(d + "w_1.sdqi"), "p1\n");
    EXPECT_EQ(form->CptSdqi().Caption(), "1");
  }
}

// A first save and a download under a name whose old snapshots are still
// there: the question names them, they go once the problem file is written,
// and the counter and the next snapshot are those of the new problem alone.
TEST_F(Problemes, AFirstSaveOntoANameWithOldSnapshotsNamesThemAndRemovesThem) {
  Ecrire(dossier + "w_1.sdqi", "vieux1\n");
  Ecrire(dossier + "w_2.sdqi", "vieux2\n");
  Saisir(0, 5);

  // Refused, then cancelled: nothing written, nothing removed, still unsaved.
  responder.answers = {mrNo};
  responder.files = {dossier + "w.sdq"};
  Cliquer("MenuEnregistrer");
  ASSERT_EQ(DeType(ShownDialog::Confirmation).size(), 1u);
  EXPECT_EQ(DeType(ShownDialog::Confirmation)[0].text, "Ces fichiers seront remplacés ou supprimés :\n" + dossier +
                                                           "w_1.sdqi\n" + dossier + "w_2.sdqi\nVoulez-vous les écraser ?");
  EXPECT_EQ(Fichiers(dossier), (std::vector<std::string>{"w_1.sdqi", "w_2.sdqi"}));
  EXPECT_TRUE(NomFichierDeBase.empty());
  EXPECT_TRUE(ProblemeModifie);

  responder.answers = {mrYes};
  responder.files = {dossier + "w.sdq"};
  Cliquer("MenuEnregistrer");
  EXPECT_EQ(Fichiers(dossier), std::vector<std::string>{"w.sdq"});
  EXPECT_EQ(Contenu(dossier + "w.sdq"), Probleme({"5i"}));
  EXPECT_EQ(form->CptSdqi().Caption(), "0");
  Saisir(1, 6);
  Cliquer("MenuEnregistrer");
  EXPECT_EQ(Fichiers(dossier), (std::vector<std::string>{"w.sdq", "w_1.sdqi"}));
  EXPECT_EQ(Contenu(dossier + "w_1.sdqi"), Probleme({"5i", "6"}));
  EXPECT_EQ(form->CptSdqi().Caption(), "1");
}

// Save checks that the problem file is still there: beside a file gone it
// writes nothing, says so, and keeps the change, which Save as can then keep.
TEST_F(Problemes, SaveBesideAProblemFileThatIsGoneWritesNothingAndKeepsTheChange) {
  Ecrire(dossier + "p.sdq", Probleme({"5i"}, "Note\r\n\n"));
  Ouvrir(dossier + "p.sdq");
  Saisir(1, 6);
  ASSERT_TRUE(platform::DeleteFile(dossier + "p.sdq"));
  responder.shown.clear();
  for (const char* menu : {"MenuEnregistrer", "MenuCreerInstantane"}) {
    SCOPED_TRACE(menu);
    Cliquer(menu);
    EXPECT_TRUE(Fichiers(dossier).empty());
    EXPECT_TRUE(ProblemeModifie);
    EXPECT_EQ(tabCase[1]->GetAfficher(), "6");
    EXPECT_EQ(form->CptSdqi().Caption(), "0");
  }
  ASSERT_EQ(responder.shown.size(), 2u);
  for (const auto& s : responder.shown)
    EXPECT_EQ(s.kind == ShownDialog::Error ? s.text : "no error box",  "Le fichier du problème « " + dossier +
                          "p.sdq » n'existe plus : rien n'a été enregistré.\n"
                          "Enregistrez le problème sous un nom (Enregistrer sous) pour garder votre travail.");

  // Quit still asks; "Oui" cannot save either, and the window stays.
  responder.shown.clear();
  responder.answers = {mrYes};
  Cliquer("MenuQuitter");
  ASSERT_EQ(responder.shown.size(), 2u);
  EXPECT_EQ(responder.shown[0].title, "Fermeture du problème");
  EXPECT_EQ(responder.shown[1].kind, ShownDialog::Error);
  EXPECT_FALSE(form->Closed());
  EXPECT_TRUE(Fichiers(dossier).empty());
  FermetureDemandee = false;

  // Save as makes the problem file again from the givens and the comment;
  // the next save keeps the work beside it.
  responder.answers = {mrNo};
  responder.files = {dossier + "q.sdq"};
  Cliquer("MenuEnregSous");
  EXPECT_EQ(Contenu(dossier + "q.sdq"), Probleme({"5i"}, "Note\r\n\n"));
  EXPECT_TRUE(ProblemeModifie);
  Cliquer("MenuEnregistrer");
  EXPECT_EQ(Contenu(dossier + "q_1.sdqi"), Probleme({"5i", "6"}));
  EXPECT_EQ(Fichiers(dossier), (std::vector<std::string>{"q.sdq", "q_1.sdqi"}));
  EXPECT_FALSE(ProblemeModifie);
}

// The comment belongs to the problem file whatever its extension's spelling,
// and the Comment box shows the comment of the problem open, no other.
TEST_F(Problemes, TheCommentIsTheOpenProblemsWhateverItsExtension) {
  Ecrire(dossier + "a.sdq", Probleme({"1i"}, "De a\r\n\n"));
  Ecrire(dossier + "b.SDQ", Probleme({"2i"}, "De b\r\n\n"));
  Ouvrir(dossier + "a.sdq");
  Ouvrir(dossier + "b.SDQ");
  const std::vector<std::string> deB = {"De b"};
  EXPECT_EQ(Commenter(nullptr), deB);
  const std::vector<std::string> autre = {"Autre de b"};
  Commenter(&autre);
  EXPECT_EQ(Contenu(dossier + "b.SDQ"), Probleme({"2i"}, "Autre de b\r\n\n"));
  EXPECT_EQ(Contenu(dossier + "a.sdq"), Probleme({"1i"}, "De a\r\n\n"));

  // Saved as q.txt, corrected and saved again: the file keeps its comment.
  responder.answers = {mrNo};
  responder.files = {dossier + "q.txt"};
  Cliquer("MenuEnregSous");
  Cliquer("MenuCorriger");
  Saisir(1, 7);
  Cliquer("MenuEnregistrer");
  EXPECT_EQ(Contenu(dossier + "q.txt"), Probleme({"2i", "7i"}, "Autre de b\r\n\n"));
  EXPECT_EQ(Commenter(nullptr), autre);
}

// A comment that could not be written keeps the problem modified: a close
// asks, and the save it leads to writes the comment with the snapshot.
TEST_F(Problemes, ACommentNotWrittenKeepsTheProblemModifiedUntilASaveWritesIt) {
  const std::string p = Probleme({"5i"}, "Avant\r\n\n");
  Ecrire(dossier + "c.sdq", p);
  Ouvrir(dossier + "c.sdq");
  for (std::string d = dossier; d.size() > home.Path().size(); d = platform::ExtractFilePath(d.substr(0, d.size() - 1)))
    ASSERT_EQ(chmod(d.c_str(), 0777), 0) << d;
  ASSERT_EQ(chmod(home.Path().c_str(), 0777), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown((dossier + "c.sdq").c_str(), CommeUtilisateur::kNobody, CommeUtilisateur::kNobody), 0);
  }
  ASSERT_EQ(chmod((dossier + "c.sdq").c_str(), 0444), 0);
  responder.shown.clear();
  const std::vector<std::string> apres = {"Apres"};
  {
    CommeUtilisateur nobody;
    Commenter(&apres);
  }
  ASSERT_EQ(DeType(ShownDialog::Error).size(), 1u);
  EXPECT_EQ(Contenu(dossier + "c.sdq"), p);
  EXPECT_TRUE(ProblemeModifie);

  // The close asks; once the file can be written again, the save writes
  // the comment with the snapshot.
  responder.shown.clear();
  responder.answers = {mrCancel};
  EXPECT_FALSE(form->FormCloseQuery());
  ASSERT_EQ(responder.shown.size(), 1u);
  EXPECT_EQ(responder.shown[0].title, "Fermeture du problème");
  ASSERT_EQ(chmod((dossier + "c.sdq").c_str(), 0644), 0);
  {
    CommeUtilisateur nobody;
    Cliquer("MenuEnregistrer");
  }
  EXPECT_EQ(Contenu(dossier + "c.sdq"), Probleme({"5i"}, "Apres\r\n\n"));
  EXPECT_EQ(Contenu(dossier + "c_1.sdqi"), Probleme({"5i"}));
  EXPECT_FALSE(ProblemeModifie);
}
