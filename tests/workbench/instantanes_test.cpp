// Snapshots: taken, reopened through the question dialog, deleted with the
// survivors renumbered; the dialog is worked in as the user would.
#include <gtk/gtk.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/noms.h"
#include "tests/workbench/harness.h"
#include "workbench/formquestion.h"
#include "workbench/parametrage.h"

using namespace harness;
using parametrage::ProblemeModifie;
using platform::ShownDialog;

namespace {

// Snapshot i of the fixtures holds the digit i in cell 1: its content tells
// which snapshot a file was.
std::string Cliche(int i) { return "5i\n" + std::to_string(i) + "\n"; }

}  // namespace

// Each test starts with grille.sdq in the problem folder, with no digit in cell 1 and the same
// first line as the snapshot fixtures of Cliche, so a reloaded snapshot shows in cell 1 while the
// problem file leaves it empty.
class Instantanes : public DossierProblemesTest {
protected:
  void SetUp() override {
    DossierProblemesTest::SetUp();
    Ecrire(dossier + "grille.sdq", "5i\n\n");
  }
  // The problem opened, with snapshots of these numbers on disk.
  void Preparer(const std::vector<int>& numeros) {
    // Numbers need not follow on: a list such as {1, 3} stands for a snapshot the user removed by
    // hand, which the tests use to reach the renumbering.
    for (int i : numeros) Ecrire(dossier + "grille_" + std::to_string(i) + ".sdqi", Cliche(i));
    // Cleared so that the open starts from an unmodified problem: a modified one makes the program
    // ask the save question, and the responder answers it with mrCancel when no answer is queued.
    ProblemeModifie = false;
    responder.files = {dossier + "grille.sdq"};
    Cliquer("MenuOuvrir");
    // Emptied after the open so that each test sees only the boxes shown by what it does itself.
    responder.shown.clear();
  }
  void Cliquer(const char* menu) {
    form->Menu(menu).Click();
    // Handles the events the click left pending before the test asserts on them.
    Pump(5);
  }
  // Works in the question dialog: ticks or chooses the captions given, then
  // Ok (or Annuler); returns the mode it was shown in and the captions offered.
  std::vector<std::string> Choisir(const char* menu, const std::vector<std::string>& choix, bool ok,
                                   int32_t* mode = nullptr) {
    // Captions are gathered by index 0 to 8, the radio button before the check box of the same
    // index, so a test can compare the whole list in order.
    std::vector<std::string> offerts;
    // The hook runs while the dialog is modal, inside the menu click below; it ends the dialog
    // itself with Ok or Annuler.
    platform::SetModalFormHook([&](platform::TForm& f) {
      auto& q = dynamic_cast<TForm2&>(f);
      // Tag holds the mode the dialog was built in, compared by the tests with ChoixInstantane or
      // SupprInstantane.
      if (mode) *mode = q.Tag;
      for (int i = 0; i < 9; ++i) {
        const std::string suffixe = std::to_string(i);
        // Trouver gives null for a name no control has, so an index with no control adds nothing.
        if (GtkWidget* r = Trouver(q, "BtRadio_" + suffixe)) {
          platform::TRadioButton b(r);
          offerts.push_back(b.Caption());
          if (std::find(choix.begin(), choix.end(), b.Caption()) != choix.end()) b.SetChecked(true);
        }
        if (GtkWidget* c = Trouver(q, "BtCase_" + suffixe)) {
          platform::TCheckBox b(c);
          offerts.push_back(b.Caption());
          if (std::find(choix.begin(), choix.end(), b.Caption()) != choix.end()) b.SetChecked(true);
        }
      }
      if (ok) q.BtOk().Click();
      else q.btAnnul().Click();
    });
    Cliquer(menu);
    // Taken down before returning: the hook captures `offerts`, `choix` and `mode` by reference,
    // and these end with this call.
    platform::SetModalFormHook(nullptr);
    return offerts;
  }
};

// Preparer({}) leaves no snapshot on disk, so the one taken gets number 1 and holds the 4 typed in
// cell 1; the problem file stays as written and the problem is not marked modified.
TEST_F(Instantanes, TakingOneWritesTheNextNumberAndTellsIt) {
  Preparer({});
  tabCase[1]->AddChar(parametrage::IntTouche4);
  Cliquer("MenuCreerInstantane");
  EXPECT_EQ(responder.Texts(), std::vector<std::string>{"Le cliché a pris le n° 1"});
  EXPECT_EQ(Contenu(dossier + "grille_1.sdqi").substr(0, 5), "5i\n4\n");
  EXPECT_EQ(form->CptSdqi().Caption(), "1");
  EXPECT_FALSE(ProblemeModifie);
  EXPECT_EQ(Contenu(dossier + "grille.sdq"), "5i\n\n");

  // Nine already: nothing written.
  for (int i = 2; i <= 9; ++i) Ecrire(dossier + "grille_" + std::to_string(i) + ".sdqi", Cliche(i));
  const auto avant = Fichiers(dossier);
  responder.shown.clear();
  Cliquer("MenuCreerInstantane");
  EXPECT_EQ(responder.Texts(), std::vector<std::string>{"Nombre maxi d'instantanés atteint"});
  EXPECT_EQ(Fichiers(dossier), avant);
}

// With 1 and 3 on disk, the save closes the gap first (3 becomes 2, keeping its content) and then
// writes the new snapshot as 3, so no existing file is overwritten.
TEST_F(Instantanes, TakingOneNeverReplacesASnapshotLeftAfterAGap) {
  Preparer({1, 3});  // snapshot 2 removed by hand
  tabCase[1]->AddChar(parametrage::IntTouche7);
  Cliquer("MenuCreerInstantane");
  EXPECT_EQ(responder.Texts(), std::vector<std::string>{"Le cliché a pris le n° 3"});
  EXPECT_EQ(Contenu(dossier + "grille_1.sdqi"), Cliche(1));
  EXPECT_EQ(Contenu(dossier + "grille_2.sdqi"), Cliche(3));
  EXPECT_EQ(Contenu(dossier + "grille_3.sdqi").substr(0, 5), "5i\n7\n");
  EXPECT_EQ(form->CptSdqi().Caption(), "3");
}

// No problem was opened here, so the command has no problem name to build snapshot names from and
// stops with a message.
TEST_F(Instantanes, AProblemNeverSavedHasNoSnapshot) {
  Cliquer("MenuCreerInstantane");
  EXPECT_EQ(responder.Texts(), std::vector<std::string>{"Le problème n'a pas été enregistré"});
  EXPECT_EQ(Fichiers(dossier), std::vector<std::string>{"grille.sdq"});
  EXPECT_FALSE(platform::FileExists("_1.sdqi"));
}

// Reopening changes the cells alone: name, base file, caption, comment memo and recent list stay,
// and the counter keeps 3 because the snapshot file is not removed.
TEST_F(Instantanes, ReopeningOneReplacesTheGrid) {
  Preparer({1, 2, 3});
  MemoireMemo = "Commentaire\r\n";
  const auto mru = MRU;
  int32_t mode = 0;
  EXPECT_EQ(Choisir("MenuOuvrirInstantane", {"grille_2"}, true, &mode),
            (std::vector<std::string>{"grille_1", "grille_2", "grille_3"}));
  EXPECT_EQ(mode, ChoixInstantane);
  EXPECT_TRUE(responder.shown.empty());  // nothing unsaved: no question
  EXPECT_EQ(tabCase[1]->GetAfficher(), "2");
  EXPECT_FALSE(ProblemeModifie);
  EXPECT_EQ(NomProbleme, "grille");
  EXPECT_EQ(NomFichierDeBase, dossier + "grille.sdq");
  EXPECT_EQ(form->Caption(), "Sudoku : grille");
  EXPECT_EQ(MemoireMemo, "Commentaire\r\n");
  EXPECT_EQ(MRU, mru);
  EXPECT_EQ(form->CptSdqi().Caption(), "3");

  // Cancelled, or Ok with nothing chosen: the grid stays.
  Choisir("MenuOuvrirInstantane", {"grille_3"}, false);
  Choisir("MenuOuvrirInstantane", {}, true);
  EXPECT_EQ(tabCase[1]->GetAfficher(), "2");
}

// The save question comes before the chooser: Annuler shows no chooser and keeps the 9 in cell 40;
// Non discards it and loads snapshot 2; Oui first saves the changes as snapshot 3.
TEST_F(Instantanes, ReopeningOneWithUnsavedChangesAsksTheSaveQuestionFirst) {
  const struct {
    const char* nom;
    int reponse;
    std::vector<std::string> offerts;  // empty: the chooser is not shown
    std::vector<std::string> fichiers;
    bool repris;
  } cas[] = {
      {"Annuler", platform::mrCancel, {}, {"grille.sdq", "grille_1.sdqi", "grille_2.sdqi"}, false},
      {"Non", platform::mrNo, {"grille_1", "grille_2"}, {"grille.sdq", "grille_1.sdqi", "grille_2.sdqi"}, true},
      // Saved first: the changes are a third snapshot, offered with the others.
      {"Oui",
       platform::mrYes,
       {"grille_1", "grille_2", "grille_3"},
       {"grille.sdq", "grille_1.sdqi", "grille_2.sdqi", "grille_3.sdqi"},
       true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Removed before each round because the Oui case creates it; Preparer then rewrites snapshots
    // 1 and 2 and reopens the problem.
    platform::DeleteFile(dossier + "grille_3.sdqi");
    Preparer({1, 2});
    tabCase[40]->AddChar(parametrage::IntTouche9);
    // One answer only, for the save question; the modal chooser is answered by the hook, not the
    // responder.
    responder.answers = {c.reponse};
    EXPECT_EQ(Choisir("MenuOuvrirInstantane", {"grille_2"}, true), c.offerts);
    ASSERT_FALSE(responder.shown.empty());
    EXPECT_EQ(responder.shown[0].title, "Le problème a été modifié");
    EXPECT_EQ(responder.shown[0].text, "Voulez-vous enregistrer les modifications ?");
    EXPECT_EQ(responder.shown[0].buttons, (std::vector<std::string>{"Oui", "Non", "Annuler"}));
    EXPECT_EQ(Fichiers(dossier), c.fichiers);
    EXPECT_EQ(form->Caption(), "Sudoku : grille");
    EXPECT_EQ(NomFichierDeBase, dossier + "grille.sdq");
    EXPECT_EQ(tabCase[1]->GetAfficher(), c.repris ? "2" : "");
    EXPECT_EQ(tabCase[40]->GetAfficher(), c.repris ? "" : "9");
    EXPECT_EQ(ProblemeModifie, !c.repris);
    if (c.reponse == platform::mrYes) {
      // Index 0 is the first line shared by every fixture and index n the line of cell n, so this
      // is a file with only cell 40 set to 9.
      std::vector<std::string> lignes(41);
      lignes[0] = "5i", lignes[40] = "9";
      EXPECT_EQ(Contenu(dossier + "grille_3.sdqi"), Probleme(lignes));
    }
  }
}

// Deleting 2 and 4 of five leaves 1, 3 and 5, which are renamed 1, 2 and 3 in their former order;
// the list of files shows grille_10.sdqi and the upper-case grille_1.SDQI kept untouched.
TEST_F(Instantanes, DeletingRenumbersTheRestInOrder) {
  Preparer({1, 2, 3, 4, 5});
  EXPECT_EQ(form->CptSdqi().Caption(), "5");
  Ecrire(dossier + "grille_10.sdqi", "x");  // no snapshots: never touched
  Ecrire(dossier + "grille_1.SDQI", "x");
  int32_t mode = 0;
  Choisir("MenuSupprInstantane", {"grille_2", "grille_4"}, true, &mode);
  EXPECT_EQ(mode, SupprInstantane);
  EXPECT_EQ(Fichiers(dossier), (std::vector<std::string>{"grille.sdq", "grille_1.SDQI", "grille_1.sdqi",
                                                         "grille_10.sdqi", "grille_2.sdqi", "grille_3.sdqi"}));
  EXPECT_EQ(Contenu(dossier + "grille_1.sdqi"), Cliche(1));
  EXPECT_EQ(Contenu(dossier + "grille_2.sdqi"), Cliche(3));
  EXPECT_EQ(Contenu(dossier + "grille_3.sdqi"), Cliche(5));
  EXPECT_EQ(form->CptSdqi().Caption(), "3");

  // Nothing ticked, or cancelled with boxes ticked: nothing deleted or moved.
  Choisir("MenuSupprInstantane", {}, true);
  Choisir("MenuSupprInstantane", {"grille_1"}, false);
  EXPECT_EQ(Contenu(dossier + "grille_1.sdqi"), Cliche(1));
  EXPECT_EQ(form->CptSdqi().Caption(), "3");
}

// After all nine go the counter reads 0; then a gap left by hand (2 and 5) is closed to 1 and 2
// although the dialog is cancelled.
TEST_F(Instantanes, DeletingAllNineLeavesNoneAndAGapIsClosedEvenOnCancel) {
  Preparer({1, 2, 3, 4, 5, 6, 7, 8, 9});
  std::vector<std::string> tous;
  for (int i = 1; i <= 9; ++i) tous.push_back("grille_" + std::to_string(i));
  EXPECT_EQ(Choisir("MenuSupprInstantane", tous, true), tous);
  EXPECT_EQ(Fichiers(dossier), std::vector<std::string>{"grille.sdq"});
  EXPECT_EQ(form->CptSdqi().Caption(), "0");

  Ecrire(dossier + "grille_2.sdqi", Cliche(2));
  Ecrire(dossier + "grille_5.sdqi", Cliche(5));
  Choisir("MenuSupprInstantane", {}, false);
  EXPECT_EQ(Contenu(dossier + "grille_1.sdqi"), Cliche(2));
  EXPECT_EQ(Contenu(dossier + "grille_2.sdqi"), Cliche(5));
  EXPECT_FALSE(platform::FileExists(dossier + "grille_5.sdqi"));
}

// grille_a.sdqi is not counted (the counter shows 2 for snapshots 1 and 3), not renamed by the
// gap-closing save, and not offered in the delete dialog.
TEST_F(Instantanes, ANameWithALetterForItsNumberIsNoSnapshot) {
  // Beside a gap in the numbers, which sends the save through the renumbering.
  Preparer({1, 3});
  Ecrire(dossier + "grille_a.sdqi", "main\n");
  EXPECT_EQ(form->CptSdqi().Caption(), "2");

  Cliquer("MenuCreerInstantane");
  EXPECT_EQ(responder.Texts(), std::vector<std::string>{"Le cliché a pris le n° 3"});
  EXPECT_EQ(Contenu(dossier + "grille_2.sdqi"), Cliche(3));
  EXPECT_EQ(Contenu(dossier + "grille_3.sdqi"), "5i\n" + std::string(80, '\n'));
  EXPECT_EQ(Contenu(dossier + "grille_a.sdqi"), "main\n");

  // Deleting renumbers around it, and the dialog does not offer it.
  responder.shown.clear();
  // Deleting 1 moves the old snapshot 3, then in slot 2, down to 1, and the new empty snapshot
  // from 3 down to 2.
  const auto offerts = Choisir("MenuSupprInstantane", {"grille_1"}, true);
  EXPECT_EQ(offerts, (std::vector<std::string>{"grille_1", "grille_2", "grille_3"}));
  EXPECT_TRUE(responder.shown.empty());
  EXPECT_EQ(Contenu(dossier + "grille_1.sdqi"), Cliche(3));
  EXPECT_FALSE(platform::FileExists(dossier + "grille_3.sdqi"));
  EXPECT_EQ(Contenu(dossier + "grille_a.sdqi"), "main\n");
  EXPECT_EQ(form->CptSdqi().Caption(), "2");
}

// Opening the problem removes only old temporaries made of a leading dot, a problem or snapshot
// name, the marker and six characters; a shorter suffix, a missing marker, a folder or a recent
// file is kept.
TEST_F(Instantanes, ListingTheProblemsFilesRemovesStaleTemporariesOnly) {
  const auto temporaire = [](const std::string& nom, const char* six) {
    return "." + nom + platform::MarqueTemporaire + six;
  };
  // Left by writes killed long ago: of the problem file, of snapshots (one of
  // a number that is gone), and of another problem's file: all ours.
  const std::vector<std::string> perimes = {temporaire("grille.sdq", "Ab12Cd"), temporaire("grille_1.sdqi", "x9Y8z7"),
                                            temporaire("grille_4.sdqi", "QQQQQQ"), temporaire("autre.sdq", "Ab12Cd")};
  // The user's: hidden copies and backups, and names not quite ours.
  const std::vector<std::string> gardes = {".grille.sdq.backup", ".grille.sdq.2024ab", ".grille_1.sdqi.x9Y8z7",
                                           temporaire("grille_1.sdqi", "Ab12C"), "grille.sdq.Ab12Cd"};
  for (const auto& n : perimes) Ecrire(dossier + n, "5i\n");
  for (const auto& n : gardes) Ecrire(dossier + n, "5i\n");
  // A folder bearing a temporary's name is expected to survive, old as it is.
  ASSERT_EQ(mkdir((dossier + temporaire("grille_2.sdqi", "Dossie")).c_str(), 0755), 0);
  for (const std::string& n : Fichiers(dossier)) {
    // Access and modification times are both set an hour back for every entry present, the folder
    // included.
    const timespec t[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dossier + n).c_str(), t, 0), 0) << n;
  }
  // One of a write that may be under way in another window of the program.
  Ecrire(dossier + temporaire("grille_2.sdqi", "Jeune0"), "5i\n");

  Preparer({1});  // opening counts the snapshots
  std::vector<std::string> attendus = gardes;
  for (const std::string& n : {temporaire("grille_2.sdqi", "Dossie"), temporaire("grille_2.sdqi", "Jeune0"),
                               std::string("grille.sdq"), std::string("grille_1.sdqi")})
    attendus.push_back(n);
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(Fichiers(dossier), attendus);
  EXPECT_EQ(form->CptSdqi().Caption(), "1");
}

// The dialogs show captions built from the display form of the name, while the files opened and
// renamed are those of the name as it stands on disk.
TEST_F(Instantanes, TheListsShowAnOddNameByTheDisplayRuleAndReachItsFiles) {
  // Reads as "png" where shown as it stands.
  const std::string nom = "\u202Egnp";
  const std::string montre = platform::NomAffiche(nom);
  ASSERT_NE(montre, nom);
  Ecrire(dossier + nom + ".sdq", "5i\n\n");
  for (int i : {1, 2}) Ecrire(dossier + nom + "_" + std::to_string(i) + ".sdqi", Cliche(i));
  ProblemeModifie = false;
  responder.files = {dossier + nom + ".sdq"};
  Cliquer("MenuOuvrir");
  responder.shown.clear();

  EXPECT_EQ(Choisir("MenuOuvrirInstantane", {montre + "_2"}, true),
            (std::vector<std::string>{montre + "_1", montre + "_2"}));
  // The streamed text is only evaluated when the expectation fails, so front() is never read from
  // an empty list.
  EXPECT_TRUE(responder.shown.empty()) << responder.shown.front().text;
  EXPECT_EQ(tabCase[1]->GetAfficher(), "2");

  EXPECT_EQ(Choisir("MenuSupprInstantane", {montre + "_1"}, true),
            (std::vector<std::string>{montre + "_1", montre + "_2"}));
  // Deleting snapshot 1 of this name renames its snapshot 2 to 1, and the other problem's file is
  // left alone.
  EXPECT_EQ(Fichiers(dossier), (std::vector<std::string>{"grille.sdq", nom + ".sdq", nom + "_1.sdqi"}));
  EXPECT_EQ(Contenu(dossier + nom + "_1.sdqi"), Cliche(2));
}
