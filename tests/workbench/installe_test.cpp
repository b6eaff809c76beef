// The installed files at work. The installation test installs the build
// under a prefix of its own (a blank and an accent in it); the program, as if
// it ran from there with no support folder of the user's, reads the
// installed site table with its own reader, downloads a saved page of each
// site through the installed library, shows the installed pictures in its
// about box and opens the installed manual.
#include <glib.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/files.h"
#include "tests/commun/png.h"
#include "tests/workbench/harness.h"
#include "workbench/fetchini.h"
#include "workbench/formquestion.h"
#include "workbench/parametrage.h"
#include "workbench/support.h"

using namespace harness;
using platform::ShownDialog;

namespace {

const std::string kPrefixe = INSTALLATION_PREFIXE;
const std::string kBibliotheque = kPrefixe + "/lib/carrelune/liblirenot.so";
// The grid of the three page fixtures.
const std::string kGrille = "530070000600195000098000060800060003400803001700020006060000280000419005000080079";

std::string Fixture(const std::string& nom) { return std::string(LIRENOT_FIXTURES) + "/" + nom; }

class Installe : public DossierProblemesTest {
protected:
  void SetUp() override {
    DossierProblemesTest::SetUp();
    ASSERT_TRUE(platform::FileExists(kPrefixe + "/bin/carrelune")) << "no install under " << kPrefixe;
    DossierApplication = kPrefixe + "/bin/";
    ASSERT_FALSE(platform::DirectoryExists(home.Path() + "/.carrelune"));
  }
};

TEST_F(Installe, TheSiteTableNamesTheInstalledLibraryAndTellsEachSitesPageApart) {
  TIniFetching table(FichierSupport("carrelune.ini"), 3, {"signature", "titre", "lib"});
  std::vector<std::pair<std::string, std::string>> sites;  // signature, titre
  while (table.FetchNext()) {
    EXPECT_EQ(table.GetValueByName("lib"), kBibliotheque);
    EXPECT_NE(table.GetValueByName("signature"), "");
    sites.emplace_back(table.GetValueByName("signature"), table.GetValueByName("titre"));
  }
  ASSERT_EQ(sites.size(), 3u);
  // The first record whose signature the page holds is the page's own site.
  const struct {
    const char* page;
    const char* titre;
  } cas[] = {{"esudoku.html", "e-sudoku"}, {"lesudokulobs.html", "lesudokulobs"},
             {"programmetv.html", "programmetv"}};
  for (const auto& c : cas) {
    const std::string texte = Contenu(Fixture(c.page));
    std::string trouve;
    for (const auto& [signature, titre] : sites)
      if (texte.find(signature) != std::string::npos) {
        trouve = titre;
        break;
      }
    EXPECT_EQ(trouve, c.titre) << c.page;
  }
}

TEST_F(Installe, ASavedPageOfEachSiteBecomesANewProblem) {
  const struct {
    const char* page;
    const char* nom;
  } cas[] = {
      {"esudoku.html", "e-sudoku-4521"},
      {"lesudokulobs.html", "SudokuNouvelObs-No1234-difficile"},
      {"programmetv.html", "ProgrammeTv_Grilledu12-03-2024_Niveau3-4"},
  };
  std::string attendu;
  for (const char c : kGrille) attendu += (c == '0' ? std::string() : std::string(1, c) + "i") + "\n";
  for (const auto& c : cas) {
    SCOPED_TRACE(c.page);
    responder.shown.clear();
    responder.files = {Fixture(c.page), dossier + c.nom + ".sdq"};
    form->Menu("MenuTelecharger").Click();
    Pump(5);
    std::vector<std::string> messages, proposes;
    for (const auto& s : responder.shown) {
      if (s.kind == ShownDialog::Message || s.kind == ShownDialog::Error) messages.push_back(s.text);
      if (s.kind == ShownDialog::SaveFile) proposes.push_back(s.fileName);
    }
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(proposes, std::vector<std::string>{c.nom});
    EXPECT_EQ(Contenu(dossier + c.nom + ".sdq"), attendu);
    EXPECT_EQ(NomProbleme, c.nom);
  }
}

using commun::Png;

// Every opaque pixel of the picture stands on the screen at (left, top);
// returns how many did not, and counts the opaque ones in `opaques`.
int Ecarts(GdkPixbuf* ecran, const Png& png, int left, int top, int& opaques) {
  int ecarts = 0;
  opaques = 0;
  const guchar* base = gdk_pixbuf_get_pixels(ecran);
  const int pas = gdk_pixbuf_get_rowstride(ecran), n = gdk_pixbuf_get_n_channels(ecran);
  for (int y = 0; y < png.Hauteur(); ++y)
    for (int x = 0; x < png.Largeur(); ++x) {
      const uint32_t p = png.Argb(x, y);
      if (p >> 24 != 0xFF) continue;
      ++opaques;
      const guchar* e = base + (top + y) * pas + (left + x) * n;
      const int rgb[3] = {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
      for (int k = 0; k < 3; ++k)
        if (std::abs(rgb[k] - int(e[k])) > 8) {
          ++ecarts;
          break;
        }
    }
  return ecarts;
}

TEST_F(Installe, TheAboutBoxShowsTheInstalledPictures) {
  const std::string images = kPrefixe + "/share/carrelune/Images/";
  const Png logo(images + "Carrelune.png"), copyleft(images + "copyleft.png");
  ASSERT_TRUE(logo.Lu());
  ASSERT_TRUE(copyleft.Lu());
  bool vu = false;
  platform::SetModalFormHook([&](platform::TForm& f) {
    auto& d = dynamic_cast<TForm2&>(f);
    vu = true;
    ASSERT_TRUE(Attendre([&] { return !d.Timer1.Enabled(); }, 500));
    Pump(30);
    GdkWindow* w = gtk_widget_get_window(d.ClientArea().Handle());
    gdk_flush();
    GdkPixbuf* ecran = gdk_pixbuf_get_from_drawable(nullptr, w, nullptr, 0, 0, 0, 0, gdk_window_get_width(w),
                                                    gdk_window_get_height(w));
    ASSERT_NE(ecran, nullptr);
    int opaques = 0;
    EXPECT_EQ(Ecarts(ecran, logo, 26, 16, opaques), 0) << "logo";
    EXPECT_GT(opaques, 48 * 48 / 2);
    EXPECT_EQ(Ecarts(ecran, copyleft, 19, 197, opaques), 0) << "copyleft";
    EXPECT_GT(opaques, 50 * 50 / 2);
    g_object_unref(ecran);
    d.BtOk().Click();
  });
  form->Menu("MenuApropos").Click();
  platform::SetModalFormHook(nullptr);
  EXPECT_TRUE(vu);
  EXPECT_TRUE(responder.shown.empty());
}

TEST_F(Installe, TheManualCommandOpensTheManualOfTheProgramsOwnTree) {
  // A browser launcher on the search path that writes down its arguments.
  const std::string bin = home.Path() + "/bin/", notes = home.Path() + "/adresse";
  Ecrire(bin + "xdg-open", "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$#\" \"$@\" > '" + notes + ".tmp'\nmv '" + notes +
                               ".tmp' '" + notes + "'\n");
  chmod((bin + "xdg-open").c_str(), 0755);
  // Only that folder is searched, and the search path is restored however the test ends.
  struct Chemin {
    std::string ancien = platform::GetEnvironmentVariable("PATH");
    ~Chemin() { setenv("PATH", ancien.c_str(), 1); }
  } chemin;
  setenv("PATH", bin.c_str(), 1);
  const struct {
    const char* nom;
    std::string programme, manuel;
  } cas[] = {
      {"installed", kPrefixe + "/bin/", kPrefixe + "/share/carrelune/Mode_d_emploi_sudoku.html"},
      {"run from the build tree", PROGRAMME_CONSTRUIT "/", MANUEL_CONSTRUIT},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    platform::DeleteFile(notes);
    DossierApplication = c.programme;
    form->Menu("MenuModeEmploi").Click();
    ASSERT_TRUE(Attendre([&] { return platform::FileExists(notes); }, 500));
    const std::string lu = Contenu(notes);
    ASSERT_EQ(lu.substr(0, 2), "1\n") << lu;
    const std::string adresse = lu.substr(2, lu.size() - 3);
    EXPECT_EQ(adresse.rfind("file:///", 0), 0u) << adresse;
    // The blank and the accent of the prefix are escaped: a browser is
    // handed an address, not a path.
    EXPECT_EQ(adresse.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/:%"),
              std::string::npos)
        << adresse;
    // A well-formed address of that very file.
    gchar* fichier = g_filename_from_uri(adresse.c_str(), nullptr, nullptr);
    ASSERT_NE(fichier, nullptr) << adresse;
    EXPECT_EQ(std::string(fichier), c.manuel);
    g_free(fichier);
    EXPECT_TRUE(platform::FileExists(c.manuel));
  }
  EXPECT_TRUE(responder.shown.empty());
}

}  // namespace
