// File names in any encoding: shown by one rule (valid UTF-8 as it is, any
// other byte as Latin-1) in the caption, the recent files and the boxes,
// while the path keeps its bytes: the file opens and the recent list and
// the settings store keep it.
#include <gtk/gtk.h>

#include <string>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/noms.h"
#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"
#include "workbench/tableau.h"

using namespace harness;

namespace {

struct Nom {
  const char* cas;
  std::string octets;   // the file's name on disk
  std::string affiche;  // as the user sees it
};

const Nom kNoms[] = {
    {"pure UTF-8", "caf\xc3\xa9_\xc3\xa9t\xc3\xa9", "café_été"},
    {"pure Latin-1", "caf\xe9_\xe9t\xe9", "café_été"},
    {"mixed", "caf\xc3\xa9_\xff", "café_ÿ"},
};

TEST(NomAffiche, ValidUtf8StaysAndEveryOtherByteIsLatin1) {
  for (const Nom& n : kNoms) EXPECT_EQ(platform::NomAffiche(n.octets), n.affiche) << n.cas;
  // A sequence cut short, a lone continuation byte, an overlong form.
  EXPECT_EQ(platform::NomAffiche("a\xc3"), "aÃ");
  EXPECT_EQ(platform::NomAffiche("\x80z"), "\xc2\x80z");
  EXPECT_EQ(platform::NomAffiche("\xc0\xaf"), "À¯");
  EXPECT_EQ(platform::NomAffiche(""), "");
}

TEST(CheminEnReglage, EveryPathComesBackWithItsBytes) {
  for (const Nom& n : kNoms) {
    const std::string chemin = "/home/u/Sudokus/" + n.octets + ".sdq";
    const std::string texte = platform::CheminEnReglage(chemin);
    EXPECT_TRUE(g_utf8_validate(texte.data(), gssize(texte.size()), nullptr)) << n.cas;
    EXPECT_EQ(platform::CheminDeReglage(texte), chemin) << n.cas;
  }
  // What the store held before keeps its meaning.
  EXPECT_EQ(platform::CheminEnReglage("/home/u/a b%20.sdq"), "/home/u/a b%20.sdq");
  EXPECT_EQ(platform::CheminDeReglage("/home/u/a b%20.sdq"), "/home/u/a b%20.sdq");
}

class Noms : public WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    StartForm();
    responder.shown.clear();
  }
  std::string LibelleRecent(int i) {
    const gchar* l = gtk_menu_item_get_label(GTK_MENU_ITEM(form->Menu("MenuMRU" + std::to_string(i)).Handle()));
    return l ? l : "";
  }
};

TEST_F(Noms, CaptionRecentFilesAndStoreShowTheNameAndKeepThePath) {
  for (const Nom& n : kNoms) {
    SCOPED_TRACE(n.cas);
    const std::string dossier = home.Path() + "/" + n.octets;
    ASSERT_EQ(g_mkdir_with_parents(dossier.c_str(), 0700), 0);
    const std::string chemin = dossier + "/" + n.octets + ".sdq";
    platform::WriteTextFile(chemin, "5i\n");
    form->OuvrirProbleme(chemin);
    EXPECT_EQ(form->Caption(), "Sudoku : " + n.affiche);
    EXPECT_EQ(MRU[0], chemin);
    EXPECT_EQ(LibelleRecent(0), n.affiche);

    // The store gives back the very path, and its folder.
    MRU.fill("");
    CheminProblemes.clear();
    form->ChargerRegistre();
    EXPECT_EQ(MRU[0], chemin);
    EXPECT_EQ(CheminProblemes, dossier + "/");

    // The recent entry opens the file.
    LoadGivens(std::string(81, '.'));
    parametrage::ProblemeModifie = false;  // nothing to ask about first
    form->MenuMRU0Click();
    EXPECT_EQ(tabCase[0]->GetAfficher(), "5");
    EXPECT_EQ(form->Caption(), "Sudoku : " + n.affiche);
  }
  EXPECT_TRUE(responder.shown.empty()) << responder.shown.front().text;
  // The three files, newest first.
  EXPECT_EQ(LibelleRecent(0), kNoms[2].affiche);
  EXPECT_EQ(LibelleRecent(1), kNoms[1].affiche);
  EXPECT_EQ(LibelleRecent(2), kNoms[0].affiche);
}

TEST_F(Noms, ABoxQuotingANameShowsItByTheSameRule) {
  // A file that cannot be read: the handler's error box quotes its path.
  const std::string chemin = home.Path() + "/" + kNoms[2].octets + ".sdq";
  try {
    form->OuvrirProbleme(chemin);
    ADD_FAILURE() << "a missing file was read";
  } catch (const platform::Exception& e) {
    platform::ShowException(e.what());
  }
  ASSERT_EQ(responder.shown.size(), 1u);
  const std::string& texte = responder.shown[0].text;
  EXPECT_TRUE(g_utf8_validate(texte.data(), gssize(texte.size()), nullptr));
  EXPECT_NE(texte.find(home.Path() + "/" + kNoms[2].affiche + ".sdq"), std::string::npos) << texte;
}

}  // namespace
