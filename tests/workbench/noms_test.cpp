// File names in any encoding: shown by one rule (valid UTF-8 as it is, any
// other byte as Latin-1) in the caption, the recent files and the boxes,
// while the path keeps its bytes: the file opens and the recent list and
// the settings store keep it.
#include <gtk/gtk.h>
#include <sys/stat.h>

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
  EXPECT_EQ(platform::NomAffiche("\x80z"), "\\x80z");  // a C1 control
  EXPECT_EQ(platform::NomAffiche("\xc0\xaf"), "À¯");
  EXPECT_EQ(platform::NomAffiche(""), "");
}

TEST(NomAffiche, WhatWouldNotShowAsItselfIsEscaped) {
  const struct {
    const char* cas;
    std::string octets, affiche;
  } kCas[] = {
      {"right-to-left override", "/tmp/\u202Egnp.sdq", "/tmp/\\u202Egnp.sdq"},
      {"isolates and marks", "\u2066a\u2069\u200E\u200Fb\u061C", "\\u2066a\\u2069\\u200E\\u200Fb\\u061C"},
      {"zero width and byte order mark", "a\u200Bb\u200Dc\uFEFF", "a\\u200Bb\\u200Dc\\uFEFF"},
      {"line ends and controls", "a\nb\r\tc\x01\x7f", "a\\nb\\r\\tc\\x01\\x7F"},
      {"NUL", std::string("a\0b", 3), "a\\0b"},
      {"line separator", "a\u2028b\u2029", "a\\u2028b\\u2029"},
      {"fillers and tags", "\u3164\u115Fx\U000E0041", "\\u3164\\u115Fx\\U000E0041"},
      {"C1 control, as UTF-8", "a\u0085b", "a\\x85b"},
      {"printable", "café ❤ 数独 a\\b", "café ❤ 数独 a\\b"},
  };
  for (const auto& c : kCas) {
    EXPECT_EQ(platform::NomAffiche(c.octets), c.affiche) << c.cas;
    EXPECT_EQ(platform::NomAffiche(c.affiche), c.affiche) << c.cas << ": shown again, unchanged";
  }
  // A name to be a file keeps none of them either, by the same rule.
  EXPECT_EQ(platform::ReplaceInvisibleCharacters("a\u202Eb\nc\u3164d", '-'), "a-b-c-d");
}

TEST(NomAffiche, ANameTooWideIsShortenedInItsMiddle) {
  // 100 columns show whole; one more, and the middle gives way to an ellipsis.
  EXPECT_EQ(platform::NomAffiche(std::string(100, 'a')), std::string(100, 'a'));
  EXPECT_EQ(platform::NomAffiche(std::string(60, 'a') + std::string(41, 'b')),
            std::string(50, 'a') + "…" + std::string(8, 'a') + std::string(41, 'b'));
  // 2,600 wide letters (two columns each) and an escape: both ends, 100 columns.
  std::string large;
  for (int i = 0; i < 2600; ++i) large += "Ｗ";
  const std::string montre = platform::NomAffiche("\u202E" + large + "fin.sdq");
  EXPECT_EQ(montre.rfind("\\u202EＷＷ", 0), 0u) << montre;
  EXPECT_TRUE(g_str_has_suffix(montre.c_str(), "Ｗfin.sdq")) << montre;
  EXPECT_NE(montre.find("Ｗ…Ｗ"), std::string::npos) << montre;
  EXPECT_LE(g_utf8_strlen(montre.c_str(), -1), 100);
  EXPECT_EQ(platform::NomAffiche(montre), montre);
  // A box shortens each of its lines, wider than a name.
  const std::string ligne = "Impossible de lire le fichier « /" + std::string(4000, 'd') + "/p.sdq » : raison";
  const std::string boite = platform::TexteAffiche("Titre\n" + ligne);
  EXPECT_EQ(boite.rfind("Titre\nImpossible de lire le fichier « /ddd", 0), 0u) << boite;
  EXPECT_TRUE(g_str_has_suffix(boite.c_str(), "dd/p.sdq » : raison")) << boite;
  EXPECT_EQ(g_utf8_strlen(boite.c_str(), -1), 6 + 2000);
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

TEST_F(Noms, EveryPlaceShowsAnOddNameByTheRuleAndTheFileKeepsItsName) {
  // Reads as "png" where shown as it stands; and a name on two lines.
  for (const std::string& nom : {std::string("\u202Egnp"), std::string("deux\nlignes")}) {
    SCOPED_TRACE(nom);
    const std::string montre = platform::NomAffiche(nom);
    ASSERT_NE(montre, nom);
    const std::string chemin = home.Path() + "/" + nom + ".sdq";
    platform::WriteTextFile(chemin, "5i\n");
    form->OuvrirProbleme(chemin);
    EXPECT_EQ(form->Caption(), "Sudoku : " + montre);
    EXPECT_EQ(LibelleRecent(0), montre);
    EXPECT_EQ(MRU[0], chemin);

    // A box quoting the path: the snapshot it cannot write over a folder.
    ASSERT_EQ(mkdir((home.Path() + "/" + nom + "_1.sdqi").c_str(), 0700), 0);
    responder.shown.clear();
    tabCase[1]->AddChar(parametrage::IntTouche0 + 6);
    platform::Dispatch([&] { form->MenuEnregistrerClick(); });
    ASSERT_FALSE(responder.shown.empty());
    const std::string& texte = responder.shown.back().text;
    EXPECT_NE(texte.find("« " + home.Path() + "/" + montre + "_1.sdqi »"), std::string::npos) << texte;
  }
}

TEST_F(Noms, TheSaveAsQuestionListsOddNamesByTheRule) {
  // A stray snapshot whose name holds a line break would split the list of
  // files the question names into lines that name no file.
  const std::string d = home.Path() + "/";
  const std::string nom = "deux\nlignes";
  platform::WriteTextFile(d + "p.sdq", "5i\n");
  platform::WriteTextFile(d + nom + "_1.sdqi", "1\n");
  form->OuvrirProbleme(d + "p.sdq");
  responder.shown.clear();
  responder.answers = {platform::mrNo, platform::mrNo};
  responder.files = {d + nom + ".sdq"};
  platform::Dispatch([&] { form->MenuEnregSousClick(); });
  const platform::ShownDialog* question = nullptr;
  for (const auto& s : responder.shown)
    if (s.kind == platform::ShownDialog::Confirmation && s.text.find("seront remplacés") != std::string::npos) question = &s;
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->text, "Ces fichiers seront remplacés ou supprimés :\n" + platform::NomAffiche(d + nom + "_1.sdqi") +
                                "\nVoulez-vous les écraser ?");
  EXPECT_TRUE(platform::FileExists(d + nom + "_1.sdqi"));
}

TEST_F(Noms, ARecentEntryThatNoFileCanHaveIsDroppedWhenTheStoreIsRead) {
  CloseForm();
  std::string large;
  for (int i = 0; i < 2600; ++i) large += "Ｗ";
  std::string profond = "/tmp";
  while (profond.size() < 4100) profond += "/" + std::string(200, 'd');
  const std::string long255 = "/tmp/" + std::string(251, 'n') + ".sdq";
  const std::string mru[6] = {"/tmp/" + large + ".sdq", "/tmp/bon.sdq", profond + "/p.sdq", long255, "", ""};
  std::string valeurs;
  for (int i = 0; i < 6; ++i)
    valeurs += "<Value Name=\"MRU" + std::to_string(i) + "\" Type=\"2\">" + mru[i] + "</Value>\n";
  home.WriteFile(".config/carrelune/reg.xml",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<XMLReg><Key Name=\"HKEY_CURRENT_USER\">"
                 "<Key Name=\"Software\"><Key Name=\"CarreluneLaz\">\n" +
                     valeurs + "</Key></Key></Key></XMLReg>\n");
  responder.shown.clear();
  StartForm();

  // The others close up, newest first, free places last.
  EXPECT_EQ(MRU, (std::array<std::string, 6>{"/tmp/bon.sdq", long255, "", "", "", ""}));
  EXPECT_TRUE(form->Menu("MenuMRU1").Visible());
  EXPECT_FALSE(form->Menu("MenuMRU2").Visible());
  EXPECT_EQ(LibelleRecent(0), "bon");
  // A name a file can have, too long to be shown whole.
  EXPECT_EQ(LibelleRecent(1), platform::NomAffiche(std::string(251, 'n')));
  EXPECT_LT(LibelleRecent(1).size(), 251u);
  ASSERT_EQ(responder.shown.size(), 1u);
  EXPECT_NE(responder.shown[0].text.find(" : MRU0, MRU2.\n"), std::string::npos) << responder.shown[0].text;

  // The next save of the list puts the store right, as the box says: no
  // dropped entry comes back and none stands twice, whatever moved up.
  const std::string p = home.Path() + "/p.sdq";
  platform::WriteTextFile(p, "5i\n");
  form->OuvrirProbleme(p);
  CloseForm();
  responder.shown.clear();
  StartForm();
  EXPECT_EQ(MRU, (std::array<std::string, 6>{p, "/tmp/bon.sdq", long255, "", "", ""}));
  EXPECT_TRUE(responder.shown.empty()) << responder.shown[0].text;
}

}  // namespace
