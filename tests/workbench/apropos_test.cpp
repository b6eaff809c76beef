// The "Aide" menu: the about box with its pictures and the texts its timer
// draws, read back from the screen; the user manual opened in a browser found
// on the search path, or the offline copy named when none can be started.
#include <cairo.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"
#include "tests/workbench/harness.h"
#include "workbench/formquestion.h"

using namespace harness;
using platform::TColor;

namespace {

bool Proche(TColor a, TColor b) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 24) return false;
  return true;
}

struct Texte {
  int left, top;
  platform::TFont font;
  std::string texte;
  int bas = 1 << 20;  // what a later text covers below this row is not compared
};

// How a text drawn by the box must look: drawn the same way on a picture of
// the window's colour, and compared with the screen pixel by pixel. Returns
// the pixels that differ; `encre` gets the pixels that the text inks.
int Ecarts(const Ecran& e, const Texte& t, TColor fond, int* encre = nullptr) {
  platform::TPicture ref;
  ref.Font = t.font;
  const int w = ref.TextWidth(t.texte), h = ref.TextHeight(t.texte);
  ref.SetSize(w, h);
  ref.BrushColor = fond;
  ref.FillRect(0, 0, w, h);
  ref.TextOut(0, 0, t.texte);
  int ecarts = 0, encres = 0;
  for (int y = 0; y < h && t.top + y < t.bas; ++y)
    for (int x = 0; x < w; ++x) {
      if (!Proche(ref.Pixel(x, y), fond)) ++encres;
      if (!Proche(ref.Pixel(x, y), e.Pixel(t.left + x, t.top + y))) ++ecarts;
    }
  if (encre) *encre = encres;
  return ecarts;
}

platform::TFont Police(int taille, bool gras, TColor couleur) {
  platform::TFont f;
  f.Name = "DejaVu Serif";
  f.Size = taille;
  f.Bold = gras;
  f.Color = couleur;
  return f;
}

// The five texts of the box, where they must stand.
std::vector<Texte> TextesAttendus() {
  std::vector<Texte> t = {
      // The second line's box covers the foot of the first.
      {189, 16, Police(24, true, 0x0000FF), "Carrelune", 50},
      {160, 50, Police(11, true, 0x800000), "Logiciel de manipulation des sudokus"},
      {105, 163, Police(9, true, platform::clBlack),
       std::string("Version : ") + VERSION_ATTENDUE + " du 30 mai 2026"},
  };
  platform::TPicture mesure;
  mesure.Font = t[2].font;
  const int h3 = mesure.TextHeight(t[2].texte);
  t.push_back({128, 163 + h3, Police(9, false, platform::clBlack), LignePlateforme()});
  mesure.Font = t[3].font;
  const int w4 = mesure.TextWidth(t[3].texte), h4 = mesure.TextHeight(t[3].texte);
  t.push_back({128 + w4 + 10, 163 + h4, Police(9, false, platform::clBlack), LigneOutils()});
  return t;
}

// A PNG made of rectangles of colour (ARGB, a 0 alpha being transparent).
struct Pave {
  int x, y, w, h;
  uint32_t argb;
};
void EcrirePng(const std::string& chemin, int w, int h, const std::vector<Pave>& paves) {
  platform::ForceDirectories(platform::ExtractFilePath(chemin));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (const Pave& p : paves) {
    cairo_set_source_rgba(cr, ((p.argb >> 16) & 0xFF) / 255.0, ((p.argb >> 8) & 0xFF) / 255.0,
                          (p.argb & 0xFF) / 255.0, (p.argb >> 24) / 255.0);
    cairo_rectangle(cr, p.x, p.y, p.w, p.h);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(s, chemin.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
}

constexpr TColor kRouge = 0x0000FF, kVert = 0x00FF00, kBleu = 0xFF0000, kJaune = 0x00FFFF;

class APropos : public WorkbenchTest {
protected:
  void TearDown() override {
    platform::SetModalFormHook(nullptr);
    WorkbenchTest::TearDown();
  }
  std::string Images() const { return home.Path() + "/.carrelune/Images/"; }
  // The logo is larger than its control, the copyleft smaller than its own.
  void Images(bool logo, bool copyleft) {
    if (logo)
      EcrirePng(Images() + "Carrelune.png", 60, 60,
                {{0, 0, 30, 40, 0xFFFF0000}, {30, 0, 30, 40, 0xFF00FF00}, {0, 40, 60, 20, 0xFF0000FF},
                 {0, 0, 4, 4, 0x00000000}});
    if (copyleft) EcrirePng(Images() + "copyleft.png", 20, 20, {{0, 0, 20, 20, 0xFFFFFF00}});
  }

  // Opens the about box from its menu; `agir` works in it once it is shown,
  // then Ok closes it.
  void OuvrirAPropos(const std::function<void(TForm2&)>& agir) {
    bool vu = false;
    platform::SetModalFormHook([&](platform::TForm& f) {
      auto& d = dynamic_cast<TForm2&>(f);
      vu = true;
      agir(d);
      d.BtOk().Click();
    });
    form->Menu("MenuApropos").Click();
    platform::SetModalFormHook(nullptr);
    EXPECT_TRUE(vu) << "the about box was not shown";
  }

  // Waits for the timer to draw; then checks the frame and the five texts.
  void AttendreTextes(TForm2& d) {
    ASSERT_TRUE(Attendre([&] { return !d.Timer1.Enabled(); }, 500)) << "the timer never ran";
    ASSERT_TRUE(Dessine());
    VerifierTextes(d);
  }
  void VerifierTextes(TForm2& d) {
    Ecran e(d);
    ASSERT_TRUE(e.Valide());
    for (const auto& [x, y] : {std::pair{85, 10}, {524, 10}, {85, 279}, {524, 279}, {300, 10}, {300, 279},
                               {85, 150}, {524, 150}})
      EXPECT_EQ(e.Pixel(x, y), platform::clBlack) << "frame at " << x << "," << y;
    EXPECT_TRUE(Proche(e.Pixel(86, 150), d.Color())) << "the frame is one pixel wide";
    for (const Texte& t : TextesAttendus()) {
      int encre = 0;
      EXPECT_EQ(Ecarts(e, t, d.Color(), &encre), 0) << t.texte;
      EXPECT_GT(encre, 20) << t.texte;
    }
  }
};

TEST_F(APropos, PicturesShownAtTheirSizeThenTheTimerDrawsTheTexts) {
  Images(true, true);
  StartForm();
  // Twice in a row: each opening builds its own pictures and draws again.
  for (int fois = 0; fois < 2; ++fois) {
    OuvrirAPropos([&](TForm2& d) {
      EXPECT_EQ(d.Caption(), "A propos de Carrelune");
      EXPECT_TRUE(d.Timer1.Enabled());
      EXPECT_EQ(d.Timer1.Interval(), 300);
      const TColor fond = d.Color();
      {
        // Shown, and the timer has not run: no frame, no text yet.
        Ecran avant(d);
        ASSERT_TRUE(avant.Valide());
        EXPECT_TRUE(Proche(avant.Pixel(85, 150), fond));
        EXPECT_GT(Ecarts(avant, TextesAttendus()[0], fond), 20);
      }
      ASSERT_TRUE(Attendre([&] { return !d.Timer1.Enabled(); }, 500));
      ASSERT_TRUE(Dessine());
      VerifierTextes(d);

      // The pictures, from their top-left corner, neither scaled nor
      // centred, clipped to their controls; transparent parts show the window.
      Ecran e(d);
      const struct {
        int x, y;
        TColor attendu;
      } points[] = {
          {26 + 29, 16 + 39, kRouge}, {26 + 30, 16 + 39, kVert}, {26 + 29, 16 + 40, kBleu},
          {26 + 47, 16 + 47, kBleu},  {26 + 1, 16 + 1, fond},    {26 + 48, 16 + 20, fond},
          {19 + 0, 197 + 0, kJaune},  {19 + 19, 197 + 19, kJaune}, {19 + 20, 197 + 20, fond},
          {19 + 25, 197 + 25, fond},
      };
      for (const auto& p : points) EXPECT_TRUE(Proche(e.Pixel(p.x, p.y), p.attendu)) << p.x << "," << p.y;

      // Covered and shown again, the window draws its texts again.
      GdkWindow* w = gtk_widget_get_window(d.ClientArea().Handle());
      gdk_window_clear(w);
      gdk_window_invalidate_rect(w, nullptr, TRUE);
      ASSERT_TRUE(Dessine());
      VerifierTextes(d);
    });
  }
  EXPECT_TRUE(responder.shown.empty());
}

TEST_F(APropos, MissingOrUnreadablePicturesLeaveTheirPlaceEmpty) {
  struct Cas {
    const char* nom;
    std::function<void()> preparer;
  };
  const Cas cas[] = {
      {"no Images folder", [] {}},
      {"a logo that is no PNG, no copyleft",
       [this] { home.WriteFile(".carrelune/Images/Carrelune.png", "pas une image"); }},
  };
  StartForm();
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    c.preparer();
    OuvrirAPropos([&](TForm2& d) {
      AttendreTextes(d);
      Ecran e(d);
      for (const auto& [x, y] : {std::pair{26, 16}, {26 + 47, 16 + 47}, {19, 197}, {19 + 49, 197 + 49}})
        EXPECT_TRUE(Proche(e.Pixel(x, y), d.Color())) << x << "," << y;
    });
  }
  EXPECT_TRUE(responder.shown.empty()) << responder.shown.front().text;
}

TEST_F(APropos, EachPictureTheUserLacksIsTheInstalledOne) {
  // Installed beside the program's folder, as an install lays it out: a
  // green logo and a yellow copyleft; the user has a logo of their own only.
  const std::string installees = home.Path() + "/share/carrelune/Images/";
  EcrirePng(installees + "Carrelune.png", 48, 48, {{0, 0, 48, 48, 0xFF00FF00}});
  EcrirePng(installees + "copyleft.png", 50, 50, {{0, 0, 50, 50, 0xFFFFFF00}});
  Images(true, false);
  StartForm();
  DossierApplication = home.Path() + "/bin/";
  OuvrirAPropos([&](TForm2& d) {
    AttendreTextes(d);
    Ecran e(d);
    EXPECT_TRUE(Proche(e.Pixel(26 + 29, 16 + 39), kRouge)) << "the user's logo";
    EXPECT_TRUE(Proche(e.Pixel(19 + 40, 197 + 40), kJaune)) << "the installed copyleft";
  });
  EXPECT_TRUE(responder.shown.empty());
}

TEST_F(APropos, ClosedBeforeTheTimerRanNothingIsDrawnLater) {
  Images(true, true);
  StartForm();
  TForm2 d;
  d.SetDossierImages(Images());
  d.Tag = ::APropos;
  platform::SetModalFormHook([](platform::TForm& f) { dynamic_cast<TForm2&>(f).btAnnul().Click(); });
  EXPECT_EQ(d.ShowModal(), platform::mrCancel);
  EXPECT_FALSE(d.Timer1.Enabled());
  // The pictures went with Annuler: only the two buttons are left.
  GList* enfants = gtk_container_get_children(GTK_CONTAINER(d.ClientArea().Handle()));
  EXPECT_EQ(g_list_length(enfants), 2u);
  g_list_free(enfants);
  // Shown again (as a caller keeping it could), the window stays blank.
  // Nothing can draw it later: no timer is left running once it is drawn.
  d.Show();
  ASSERT_TRUE(Dessine());
  EXPECT_FALSE(d.Timer1.Enabled());
  Ecran e(d);
  ASSERT_TRUE(e.Valide());
  EXPECT_TRUE(Proche(e.Pixel(85, 150), d.Color()));
  EXPECT_GT(Ecarts(e, TextesAttendus()[0], d.Color()), 20);
  EXPECT_TRUE(responder.shown.empty());
}

// --- The user manual -------------------------------------------------------

const char kMessageHorsLigne[] =
    "Si défaut d'Internet : Vous pouvez trouver le Mode d'emploi\n"
    "dans ~/.carrelune. Copiez-le dans un\n"
    "endroit de votre choix avec le dossier Images";

class ModeEmploi : public WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    ancienPath = platform::GetEnvironmentVariable("PATH");
    bin = home.Path() + "/bin/";
    sortie = home.Path() + "/sortie/";
    platform::ForceDirectories(bin);
    platform::ForceDirectories(sortie);
    // Only our own folder is searched: no browser of the machine is found.
    setenv("PATH", bin.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", ancienPath.c_str(), 1);
    WorkbenchTest::TearDown();
  }
  // A browser that records its arguments, one a line after their count, then
  // stays until the test releases it (at most ten seconds), and tells whether
  // it was released: a program that waited for it could not release it.
  void FauxNavigateur(const std::string& nom, const std::string& entete = "#!/bin/sh") {
    const std::string chemin = bin + nom;
    std::ofstream(chemin) << entete << "\n"
                          << "PATH=/usr/bin:/bin\n"
                          << "D='" << sortie << "'\n"
                          << "printf '%s\\n' \"$#\" > \"$D/args.tmp\"\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$D/args.tmp\"; done\n"
                          << "mv \"$D/args.tmp\" \"$D/args\"\n"
                          << "i=0\n"
                          << "while [ ! -e \"$D/libre\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                          << "if [ -e \"$D/libre\" ]; then echo libre > \"$D/fin\"; else echo attendu > \"$D/fin\"; fi\n";
    chmod(chemin.c_str(), 0755);
  }
  std::string ancienPath, bin, sortie;
};

TEST_F(ModeEmploi, TheFirstBrowserFoundGetsTheAddressAsOneArgumentAndIsNotWaitedFor) {
  StartForm();
  for (const char* navigateur : {"firefox", "xdg-open"}) {
    SCOPED_TRACE(navigateur);
    // xdg-open comes before firefox in the list: added second, it is chosen.
    FauxNavigateur(navigateur);
    platform::DeleteFile(sortie + "args");
    platform::DeleteFile(sortie + "fin");
    platform::DeleteFile(sortie + "libre");
    form->Menu("MenuModeEmploi").Click();
    std::ofstream(sortie + "libre") << "";
    ASSERT_TRUE(Attendre([&] { return platform::FileExists(sortie + "fin"); }, 1500));
    EXPECT_EQ(Contenu(sortie + "fin"), "libre\n");
    const std::string args = Contenu(sortie + "args");
    const std::string adresse = args.substr(args.find('\n') + 1);
    EXPECT_EQ(args.substr(0, 2), "1\n") << args;
    // The manual installed beside the program (the installed tree is the
    // installation tests' business).
    EXPECT_EQ(adresse.rfind("file:///", 0), 0u) << adresse;
    const std::string chemin = "/share/carrelune/Mode_d_emploi_sudoku.html\n";
    ASSERT_GT(adresse.size(), chemin.size());
    EXPECT_EQ(adresse.substr(adresse.size() - chemin.size()), chemin);
    EXPECT_TRUE(responder.shown.empty());
  }
}

TEST_F(ModeEmploi, NoBrowserThatCanBeStartedNamesTheOfflineCopy) {
  struct Cas {
    const char* nom;
    std::function<void()> preparer;
  };
  const Cas cas[] = {
      {"none on the search path", [] {}},
      {"not executable", [this] { std::ofstream(bin + "firefox") << "#!/bin/sh\n"; }},
      {"cannot be started", [this] { FauxNavigateur("xdg-open", "#!/nulle/part/sh"); }},
  };
  StartForm();
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    c.preparer();
    responder.shown.clear();
    form->Menu("MenuModeEmploi").Click();
    ASSERT_EQ(responder.shown.size(), 1u);
    EXPECT_EQ(responder.shown[0].kind, platform::ShownDialog::Message);
    EXPECT_EQ(responder.shown[0].text, kMessageHorsLigne);
    EXPECT_EQ(responder.shown[0].buttons.size(), 1u);
  }
}

// A launcher that exists and finds no browser: it notes that it ran and
// fails, as sensible-browser does on a desktop without a browser.
void LanceurSansNavigateur(const std::string& chemin, const std::string& trace) {
  std::ofstream(chemin) << "#!/bin/sh\necho lance > '" << trace << "'\nexit 3\n";
  chmod(chemin.c_str(), 0755);
}

TEST_F(ModeEmploi, ALauncherThatFindsNoBrowserGivesWayToTheNext) {
  StartForm();
  LanceurSansNavigateur(bin + "xdg-open", sortie + "xdg-open");
  FauxNavigateur("sensible-browser");
  std::ofstream(sortie + "libre") << "";
  form->Menu("MenuModeEmploi").Click();
  ASSERT_TRUE(Attendre([&] { return platform::FileExists(sortie + "fin"); }, 1000));
  EXPECT_TRUE(platform::FileExists(sortie + "xdg-open")) << "the first launcher was tried first";
  const std::string args = Contenu(sortie + "args");
  EXPECT_EQ(args.substr(0, 2), "1\n") << args;
  EXPECT_NE(args.find("/share/carrelune/Mode_d_emploi_sudoku.html"), std::string::npos) << args;
  Pump(100);
  EXPECT_TRUE(responder.shown.empty()) << "the second launcher opened the page";
}

TEST_F(ModeEmploi, WhenEveryLauncherFailsTheOfflineCopyIsNamed) {
  StartForm();
  LanceurSansNavigateur(bin + "sensible-browser", sortie + "sensible-browser");
  form->Menu("MenuModeEmploi").Click();
  ASSERT_TRUE(Attendre([&] { return !responder.shown.empty(); }, 1000));
  EXPECT_TRUE(platform::FileExists(sortie + "sensible-browser"));
  ASSERT_EQ(responder.shown.size(), 1u);
  EXPECT_EQ(responder.shown[0].kind, platform::ShownDialog::Message);
  EXPECT_EQ(responder.shown[0].text, kMessageHorsLigne);
  Pump(100);
  EXPECT_EQ(responder.shown.size(), 1u) << "one message";
}

TEST_F(ModeEmploi, TheCurrentFolderIsNeverSearched) {
  StartForm();
  FauxNavigateur("xdg-open");
  std::ofstream(sortie + "libre") << "";
  char ici[4096];
  ASSERT_TRUE(getcwd(ici, sizeof ici));
  ASSERT_EQ(chdir(bin.c_str()), 0);
  // Empty, "." and relative entries all name the current folder.
  for (const char* path : {"", ".", ":", "bin", "./"}) {
    SCOPED_TRACE(std::string("PATH=") + path);
    setenv("PATH", path, 1);
    responder.shown.clear();
    form->Menu("MenuModeEmploi").Click();
    Pump(50);
    ASSERT_EQ(responder.shown.size(), 1u);
    EXPECT_EQ(responder.shown[0].text, kMessageHorsLigne);
    EXPECT_FALSE(platform::FileExists(sortie + "args"));
  }
  ASSERT_EQ(chdir(ici), 0);
  setenv("PATH", ("relatif:" + bin + "::/usr/bin").c_str(), 1);
  EXPECT_EQ(platform::SearchPath(), (std::vector<std::string>{bin, "/usr/bin"}));
  unsetenv("PATH");
  EXPECT_EQ(platform::SearchPath(), (std::vector<std::string>{"/usr/local/bin", "/usr/bin", "/bin"}));
}

}  // namespace
