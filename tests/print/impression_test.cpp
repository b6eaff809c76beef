// The three print commands of the main window, printed for real: the
// responder picks the test queue of the print server that cupsd_test.sh
// started, the queue's PostScript driver writes the job into a file, and
// ghostscript turns that file into the pixels checked here.
#include <cups/cups.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/printer.h"
#include "tests/commun/png.h"
#include "tests/commun/reseau.h"
#include "tests/print/imprimante.h"
#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"

using namespace harness;
using namespace imprimante;
using namespace parametrage;

namespace {

// A page rasterised at the printer's 300 dots per inch.
class Page {
public:
  explicit Page(const std::string& png) : png_(png) {}
  bool Ok() const { return png_.Lu(); }
  int Width() const { return png_.Largeur(); }
  int Height() const { return png_.Hauteur(); }
  // Red, green and blue of a pixel; white outside the page.
  void Rgb(int x, int y, int& r, int& g, int& b) const {
    r = g = b = 255;
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    const uint32_t p = png_.Argb(x, y);
    r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  }
  bool Noir(int x, int y) const {
    int r, g, b;
    Rgb(x, y, r, g, b);
    return r < 80 && g < 80 && b < 80;
  }
  bool Blanc(int x, int y) const {
    int r, g, b;
    Rgb(x, y, r, g, b);
    return r > 200 && g > 200 && b > 200;
  }
  bool Vert(int x, int y) const {
    int r, g, b;
    Rgb(x, y, r, g, b);
    return r < 60 && g > 90 && g < 170 && b < 60;
  }
  bool Bleu(int x, int y) const {
    int r, g, b;
    Rgb(x, y, r, g, b);
    return r < 60 && g < 60 && b > 190;
  }
  // Pixels of the rectangle (right and bottom excluded) passing the test, and
  // the middle of their bounding box.
  template <typename F>
  int Compter(int l, int t, int r, int b, F test, int* cx = nullptr, int* cy = nullptr) const {
    int n = 0, x0 = r, x1 = l, y0 = b, y1 = t;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
        if ((this->*test)(x, y)) {
          ++n;
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    if (cx) *cx = (x0 + x1) / 2;
    if (cy) *cy = (y0 + y1) / 2;
    return n;
  }

private:
  commun::Png png_;
};

// With the defaults on A4 at 300 dots per inch: the grid's edge, the offsets
// of the bars and of the cells' inner squares from it.
constexpr int L = 729, M = 660, E = 9, F = 4, C = 107, T = 1023;
constexpr int Epais[4] = {0, 338, 676, 1014};
constexpr int Fins[6] = {116, 227, 454, 565, 792, 903};
constexpr int Cases[9] = {9, 120, 231, 347, 458, 569, 685, 796, 907};

int CaseX(int n) { return L + Cases[n % 9]; }
int CaseY(int n) { return M + Cases[n / 9]; }

class Impression : public SurLaFileDeTest {
protected:
  void SetUp() override {
    SurLaFileDeTest::SetUp();
    if (HasFatalFailure()) return;
    sortie_ = Env("CARRELUNE_TEST_PAGE");
    ASSERT_FALSE(sortie_.empty());
    // A problem that was saved once, as the two problem prints need.
    NomFichierDeBase = home.Path() + "/Essai.sdq";
    NomProbleme = "Essai n°7";
    // Givens in cells 0 and 40, a placed digit in 1, candidates in 2 and 80.
    std::string grille(81, '.');
    grille[0] = '5';
    grille[40] = '8';
    LoadGivens(grille);
    tabCase[1]->SetAfficher("7");
    tabCase[2]->SetAfficher("1389");
    tabCase[80]->SetAfficher("246");
    platform::DeleteFile(sortie_);
    // The queue a user chose last time is the one the dialog proposes.
    platform::Printer().SetPrinterName(queue_);
  }
  void TearDown() override {
    SurLaFileDeTest::TearDown();
    NomFichierDeBase.clear();
    platform::DeleteFile(sortie_);
  }

  // Runs a print command, waits for its job to leave the queue and
  // rasterises what the driver wrote.
  std::unique_ptr<Page> Imprimer(void (*commande)(TForm1&)) { return Imprimer(commande, queue_, sortie_); }
  std::unique_ptr<Page> Imprimer(void (*commande)(TForm1&), const std::string& queue, const std::string& sortie) {
    imprimante.queue = queue;
    const EtatJobs avant = Jobs(queue);
    commande(*form);
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    EtatJobs apres = Jobs(queue);
    while ((apres.total == avant.total || apres.actifs > 0) && std::chrono::steady_clock::now() < fin) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      apres = Jobs(queue);
    }
    EXPECT_EQ(apres.total, avant.total + 1) << "one job per print";
    EXPECT_EQ(apres.termines, avant.termines + 1) << "the job did not complete";
    if (apres.termines != avant.termines + 1) return nullptr;
    EXPECT_TRUE(platform::FileExists(sortie));
    // One page per job, never a second one.
    std::string ps;
    for (const std::string& l : platform::ReadTextLines(sortie, SIZE_MAX)) ps += l + "\n";
    size_t pages = 0;
    for (size_t at = ps.find("\n%%Page: "); at != std::string::npos; at = ps.find("\n%%Page: ", at + 1)) ++pages;
    EXPECT_EQ(pages, 1u);
    png_ = sortie + ".png";
    const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r300 -sOutputFile='" + png_ +
                           "' '" + sortie + "'";
    EXPECT_EQ(std::system(gs.c_str()), 0) << gs;
    auto page = std::make_unique<Page>(png_);
    EXPECT_TRUE(page->Ok());
    if (!page->Ok()) return nullptr;
    // A4 at 300 dots per inch; the driver gives the paper in whole points,
    // which ghostscript may round down by one pixel.
    EXPECT_EQ(platform::Printer().PageWidth(), 2480);
    EXPECT_NEAR(page->Width(), 2480, 1);
    return page;
  }

  // The twenty bars at their places, with white on both sides of each, and
  // nothing past the grid's far edges.
  void VerifierGrille(const Page& p) {
    // Probes through the first column and the first row of cells, left and
    // top of any digit.
    const int px = L + E + 3, py = M + E + 3;
    auto bar = [&](int o, int w) {
      for (int d = 1; d < w - 1; ++d) {
        EXPECT_TRUE(p.Noir(px, M + o + d)) << "horizontal bar at " << o;
        EXPECT_TRUE(p.Noir(L + o + d, py)) << "vertical bar at " << o;
      }
      if (o > 0) {
        EXPECT_TRUE(p.Blanc(px, M + o - 2)) << "before the horizontal bar at " << o;
        EXPECT_TRUE(p.Blanc(L + o - 2, py)) << "before the vertical bar at " << o;
      }
      EXPECT_TRUE(p.Blanc(px, M + o + w + 1)) << "after the horizontal bar at " << o;
      EXPECT_TRUE(p.Blanc(L + o + w + 1, py)) << "after the vertical bar at " << o;
    };
    for (int o : Epais) bar(o, E);
    for (int o : Fins) bar(o, F);
    // Every bar is T long: it ends at the grid's far edge.
    for (int o : {0, 338, 1014}) {
      EXPECT_TRUE(p.Noir(L + T - 2, M + o + 4)) << o;
      EXPECT_TRUE(p.Blanc(L + T + 2, M + o + 4)) << o;
      EXPECT_TRUE(p.Noir(L + o + 4, M + T - 2)) << o;
      EXPECT_TRUE(p.Blanc(L + o + 4, M + T + 2)) << o;
    }
    EXPECT_TRUE(p.Blanc(L - 2, py));
    EXPECT_TRUE(p.Blanc(px, M - 2));
  }

  // The ink inside cell n's inner square, a pixel in from its edges.
  template <typename F>
  int Encre(const Page& p, int n, F test, int* cx = nullptr, int* cy = nullptr) {
    return p.Compter(CaseX(n) + 1, CaseY(n) + 1, CaseX(n) + C - 1, CaseY(n) + C - 1, test, cx, cy);
  }

  void VerifierCentre(const Page& p, int n, bool (Page::*test)(int, int) const) {
    int cx = 0, cy = 0;
    EXPECT_GT(Encre(p, n, test, &cx, &cy), 300) << "cell " << n;
    EXPECT_NEAR(cx, CaseX(n) + C / 2, 6) << "cell " << n;
    EXPECT_NEAR(cy, CaseY(n) + C / 2, 12) << "cell " << n;
  }

  // The title's ink: centred on the page width, its top at PrtTop_Nom_Pb.
  void VerifierTitre(const Page& p) {
    int cx = 0, cy = 0;
    EXPECT_GT(p.Compter(0, 0, p.Width(), M - 2, &Page::Noir, &cx, &cy), 200);
    EXPECT_NEAR(cx, 2480 / 2, 8);
    EXPECT_EQ(p.Compter(0, 0, p.Width(), 514, &Page::Noir), 0) << "ink above the title's top";
    EXPECT_GT(p.Compter(0, 514, p.Width(), 514 + 40, &Page::Noir), 0);
  }

  std::string sortie_, png_;
};

TEST_F(Impression, TelQuelPrintsGivensBlackPlacedDigitsGreenCandidatesBlue) {
  auto page = Imprimer([](TForm1& f) { f.MenuImpressionTelQuelClick(); });
  ASSERT_TRUE(page);
  EXPECT_EQ(imprimante.PrintDialogs(), 1);
  const Page& p = *page;
  VerifierGrille(p);
  VerifierTitre(p);
  VerifierCentre(p, 0, &Page::Noir);
  EXPECT_EQ(Encre(p, 0, &Page::Vert), 0);
  VerifierCentre(p, 40, &Page::Noir);
  VerifierCentre(p, 1, &Page::Vert);
  EXPECT_EQ(Encre(p, 1, &Page::Noir), 0);
  // Candidates 1, 3, 8, 9: top-left, top-right, bottom-middle, bottom-right
  // thirds of the square, in blue; the other thirds stay blank.
  const int x0 = CaseX(2), y0 = CaseY(2), t = C / 3;
  for (int d = 1; d <= 9; ++d) {
    const int i = (d - 1) / 3, j = (d - 1) % 3;
    const int ink = p.Compter(x0 + j * t + 1, y0 + i * t + 1, x0 + (j + 1) * t, y0 + (i + 1) * t, &Page::Bleu);
    if (d == 1 || d == 3 || d == 8 || d == 9)
      EXPECT_GT(ink, 40) << "candidate " << d;
    else
      EXPECT_EQ(ink, 0) << "candidate " << d;
  }
  EXPECT_GT(Encre(p, 80, &Page::Bleu), 100);
  // Empty cells print nothing.
  for (int n : {3, 41, 79}) EXPECT_EQ(Encre(p, n, &Page::Blanc), (C - 2) * (C - 2)) << n;
}

TEST_F(Impression, ATitleInAnyEncodingIsPrintedAsItIsShown) {
  struct Cas {
    const char* nom;
    std::string octets, affiche;
  };
  // Valid UTF-8 as it is, every other byte as Latin-1.
  const Cas cas[] = {
      {"pure UTF-8", "caf\xc3\xa9_\xc3\xa9t\xc3\xa9", "café_été"},
      {"pure Latin-1", "caf\xe9_\xe9t\xe9", "café_été"},
      {"mixed", "caf\xc3\xa9_\xff", "café_ÿ"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    NomProbleme = c.octets;
    auto page = Imprimer([](TForm1& f) { f.MenuImpressionOrigineClick(); });
    ASSERT_TRUE(page);
    VerifierTitre(*page);
    // The title's ink is as wide as the text shown, give or take the
    // glyphs' side bearings: a name read wrongly has a character more or less.
    int gauche = page->Width(), droite = -1;
    for (int x = 0; x < page->Width(); ++x)
      if (page->Compter(x, 514, x + 1, M - 2, &Page::Noir) > 0) gauche = std::min(gauche, x), droite = x;
    platform::TCanvas& canevas = platform::Printer().Canvas();
    canevas.Font.Name = PrtPolice;
    canevas.Font.Size = PrtFont_Taille_Pb;
    canevas.Font.Bold = false;
    EXPECT_NEAR(droite + 1 - gauche, canevas.TextWidth(c.affiche), 12);
  }
}

TEST_F(Impression, OriginePrintsTheGivensOnly) {
  auto page = Imprimer([](TForm1& f) { f.MenuImpressionOrigineClick(); });
  ASSERT_TRUE(page);
  const Page& p = *page;
  VerifierGrille(p);
  VerifierTitre(p);
  VerifierCentre(p, 0, &Page::Noir);
  VerifierCentre(p, 40, &Page::Noir);
  for (int n : {1, 2, 3, 80}) EXPECT_EQ(Encre(p, n, &Page::Blanc), (C - 2) * (C - 2)) << n;
}

TEST_F(Impression, ViergePrintsTheBarsAlone) {
  NomFichierDeBase.clear();  // a blank grid needs no saved problem
  auto page = Imprimer([](TForm1& f) { f.MenuImpressionViergeClick(); });
  ASSERT_TRUE(page);
  const Page& p = *page;
  VerifierGrille(p);
  EXPECT_EQ(p.Compter(0, 0, p.Width(), M - 2, &Page::Blanc), p.Width() * (M - 2)) << "no title";
  for (int n = 0; n < 81; ++n) EXPECT_EQ(Encre(p, n, &Page::Blanc), (C - 2) * (C - 2)) << n;
}

// A page rasterised in black and white (PBM) at r dots per inch, with
// ghostscript's rule for fills: a dot that any part of a shape covers is ink.
class PageNb {
public:
  PageNb(const std::string& ps, int r) {
    const std::string pbm = ps + "." + std::to_string(r) + ".pbm";
    const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r" + std::to_string(r) +
                           " -sOutputFile='" + pbm + "' '" + ps + "'";
    if (std::system(gs.c_str()) != 0) return;
    const std::string d = Contenu(pbm);
    platform::DeleteFile(pbm);
    // "P4", width, height, one white space, then the rows, a bit per dot.
    size_t at = 0;
    auto nombre = [&]() {
      while (at < d.size() && (std::isspace(static_cast<unsigned char>(d[at])) || d[at] == '#')) {
        if (d[at] == '#') at = d.find('\n', at);
        ++at;
      }
      int n = 0;
      while (at < d.size() && std::isdigit(static_cast<unsigned char>(d[at]))) n = n * 10 + (d[at++] - '0');
      return n;
    };
    if (d.compare(0, 2, "P4") != 0) return;
    at = 2;
    w_ = nombre();
    h_ = nombre();
    ++at;
    bits_ = d.substr(at);
    if (bits_.size() < size_t((w_ + 7) / 8) * size_t(h_)) w_ = h_ = 0;
  }
  bool Ok() const { return w_ > 0; }
  bool Noir(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return false;
    return (static_cast<unsigned char>(bits_[size_t(y) * size_t((w_ + 7) / 8) + size_t(x / 8)]) >> (7 - x % 8)) & 1;
  }
  // The runs of ink along a line through the page: where each starts, and
  // how long it is.
  std::vector<std::pair<int, int>> Traits(int x, int y, int dx, int dy, int n) const {
    std::vector<std::pair<int, int>> t;
    for (int i = 0; i < n; ++i) {
      if (!Noir(x + i * dx, y + i * dy)) continue;
      if (!t.empty() && t.back().first + t.back().second == i) {
        ++t.back().second;
      } else {
        t.push_back({i, 1});
      }
    }
    return t;
  }

private:
  int w_ = 0, h_ = 0;
  std::string bits_;
};

TEST_F(Impression, EveryBarEdgeFallsOnAWholeDotAt300600And1200Dpi) {
  NomFichierDeBase.clear();
  ASSERT_TRUE(Imprimer([](TForm1& f) { f.MenuImpressionViergeClick(); }));
  // The bars, by their offset from the grid's edge and their thickness, in
  // the order a line across the grid meets them.
  std::vector<std::pair<int, int>> barres;
  for (int o : Epais) barres.push_back({o, E});
  for (int o : Fins) barres.push_back({o, F});
  std::sort(barres.begin(), barres.end());
  for (int r : {300, 600, 1200}) {
    SCOPED_TRACE(std::to_string(r) + " dpi");
    const PageNb p(sortie_, r);
    ASSERT_TRUE(p.Ok());
    const int f = r / 300;
    // Down through the first cells' column, and across through the first
    // cells' row, from two dots before the grid to past its far edge.
    const auto down = p.Traits((L + E + 20) * f, (M - 2) * f, 0, 1, (T + 4) * f);
    const auto across = p.Traits((L - 2) * f, (M + E + 20) * f, 1, 0, (T + 4) * f);
    for (const auto* t : {&down, &across}) {
      ASSERT_EQ(t->size(), barres.size());
      // At 300 dpi each bar at its very dot; above, the paper's height may
      // leave the whole page a dot lower, never a bar thicker.
      const int decalage = (*t)[0].first - 2 * f;
      if (r == 300) {
        EXPECT_EQ(decalage, 0);
      }
      EXPECT_TRUE(decalage == 0 || decalage == 1) << decalage;
      for (size_t i = 0; i < barres.size(); ++i) {
        EXPECT_EQ((*t)[i].first, (2 + barres[i].first) * f + decalage) << "bar at " << barres[i].first;
        EXPECT_EQ((*t)[i].second, barres[i].second * f) << "bar at " << barres[i].first;
      }
    }
  }
}

TEST_F(Impression, NothingHappensForAnUnsavedProblemOrACancelledDialog) {
  const EtatJobs avant = Jobs(queue_);
  NomFichierDeBase.clear();
  form->MenuImpressionTelQuelClick();
  form->MenuImpressionOrigineClick();
  EXPECT_EQ(imprimante.PrintDialogs(), 0) << "no dialog for a problem never saved";
  EXPECT_TRUE(imprimante.shown.empty()) << "no box either";
  NomFichierDeBase = home.Path() + "/Essai.sdq";
  imprimante.printAnswer = platform::mrCancel;
  form->MenuImpressionTelQuelClick();
  form->MenuImpressionOrigineClick();
  form->MenuImpressionViergeClick();
  EXPECT_EQ(imprimante.PrintDialogs(), 3);
  EXPECT_EQ(imprimante.shown.size(), 3u) << "no other box";
  EXPECT_EQ(Jobs(queue_).total, avant.total);
}

TEST_F(Impression, ThePrintDialogOffersTheQueues) {
  imprimante.printAnswer = platform::mrCancel;
  form->MenuImpressionViergeClick();
  ASSERT_EQ(imprimante.shown.size(), 1u);
  const platform::ShownDialog& s = imprimante.shown[0];
  EXPECT_EQ(s.title, "Imprimer");
  EXPECT_EQ(s.buttons, (std::vector<std::string>{"Annuler", "Imprimer"}));
  EXPECT_EQ(s.choices, (std::vector<std::string>{Env("CARRELUNE_TEST_QUEUE_600"), queue_}));
  EXPECT_EQ(s.fileName, queue_);
}

TEST_F(Impression, AQueueThatCannotPrintEndsInTheErrorBox) {
  const EtatJobs avant = Jobs(queue_);
  imprimante.queue = "absente";
  // Through the menu item, as the user chooses it: the error reaches the box.
  gtk_menu_item_activate(GTK_MENU_ITEM(form->Menu("MenuImpressionVierge").Handle()));
  Pump(10);
  ASSERT_EQ(imprimante.shown.size(), 2u);
  EXPECT_EQ(imprimante.shown[1].kind, platform::ShownDialog::Error);
  EXPECT_NE(imprimante.shown[1].text.find("absente"), std::string::npos) << imprimante.shown[1].text;
  EXPECT_FALSE(platform::Printer().Printing());
  EXPECT_EQ(Jobs(queue_).total, avant.total);
  // The next print to a good queue goes through.
  imprimante.queue = queue_;
  EXPECT_TRUE(Imprimer([](TForm1& f) { f.MenuImpressionViergeClick(); }));
}

TEST_F(Impression, APageThatFailsMidwayIsDroppedNotSubmitted) {
  const EtatJobs avant = Jobs(queue_);
  // A character that is no digit, as a problem file may leave in a cell.
  tabCase[30]->SetAfficher("1x");
  gtk_menu_item_activate(GTK_MENU_ITEM(form->Menu("MenuImpressionTelQuel").Handle()));
  Pump(10);
  ASSERT_EQ(imprimante.shown.size(), 2u);
  EXPECT_EQ(imprimante.shown[1].kind, platform::ShownDialog::Error);
  EXPECT_FALSE(platform::Printer().Printing());
  EXPECT_EQ(Jobs(queue_).total, avant.total);
  tabCase[30]->SetAfficher("");
  EXPECT_TRUE(Imprimer([](TForm1& f) { f.MenuImpressionTelQuelClick(); }));
}

TEST_F(Impression, A600DpiQueuePrintsThePageOfA300DpiQueue) {
  const std::string queue600 = Env("CARRELUNE_TEST_QUEUE_600"), sortie600 = Env("CARRELUNE_TEST_PAGE_600");
  ASSERT_FALSE(queue600.empty());
  {
    // The queue does tell 600 dots per inch as its resolution.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue600.c_str(), nullptr);
    ASSERT_TRUE(dest);
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    ASSERT_TRUE(info);
    ipp_attribute_t* res = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
    int y = 0;
    ipp_res_t unites = IPP_RES_PER_CM;
    EXPECT_EQ(res ? ippGetResolution(res, 0, &y, &unites) : 0, 600);
    EXPECT_EQ(unites, IPP_RES_PER_INCH);
    cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
  }
  platform::DeleteFile(sortie600);
  auto page = Imprimer([](TForm1& f) { f.MenuImpressionTelQuelClick(); }, queue600, sortie600);
  platform::DeleteFile(sortie600);
  ASSERT_TRUE(page);
  EXPECT_EQ(platform::Printer().PrinterName(), queue600);
  // Rasterised at 300 dots per inch, the same bars, title and digits as on
  // the 300-dpi queue: the title stays above the grid.
  const Page& p = *page;
  VerifierGrille(p);
  VerifierTitre(p);
  VerifierCentre(p, 0, &Page::Noir);
  VerifierCentre(p, 1, &Page::Vert);
  EXPECT_GT(Encre(p, 80, &Page::Bleu), 100);
}

// A print server at a loopback port of the test's own: one that accepts
// connections and never answers (the kernel accepts them for a socket that
// listens and is never read), or none at all.
class ServeurMuet {
public:
  explicit ServeurMuet(bool ecoute) {
    if (!ecoute) ecoute_.Fermer();
    cupsSetServer(Nom().c_str());
  }
  ~ServeurMuet() { cupsSetServer(nullptr); }
  std::string Nom() const { return "127.0.0.1:" + std::to_string(ecoute_.Port()); }

private:
  commun::EcouteLocale ecoute_;
};

TEST_F(Impression, AServerThatIsAbsentOrSilentIsNamedInTheErrorBoxWithinTheBound) {
  struct Cas {
    const char* nom;
    bool ecoute;
    std::string erreur;
  };
  // The cause as the system words it, and the time actually waited.
  const Cas cas[] = {
      {"no server", false, std::string("est injoignable : ") + g_strerror(ECONNREFUSED)},
      {"a server that never answers", true,
       std::string("n'a pas répondu à temps (") + g_strerror(ETIMEDOUT) + ", après "},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ServeurMuet serveur(c.ecoute);
    imprimante.shown.clear();
    const auto debut = std::chrono::steady_clock::now();
    gtk_menu_item_activate(GTK_MENU_ITEM(form->Menu("MenuImpressionVierge").Handle()));
    const double secondes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    Pump(10);
    // A few seconds for the server to answer: well short of the two minutes
    // that CUPS waits by itself.
    EXPECT_LT(secondes, platform::kDelaiImpression + 0.5);
    ASSERT_EQ(imprimante.shown.size(), 1u) << "no dialog without a queue list";
    EXPECT_EQ(imprimante.shown[0].kind, platform::ShownDialog::Error);
    const std::string& texte = imprimante.shown[0].text;
    EXPECT_NE(texte.find("« " + serveur.Nom() + " »"), std::string::npos) << texte;
    EXPECT_NE(texte.find(c.erreur), std::string::npos) << texte;
    EXPECT_EQ(texte.find("Aucune imprimante"), std::string::npos) << texte;
    EXPECT_FALSE(platform::Printer().Printing());
  }
  // The user's server back, printing goes on.
  EXPECT_TRUE(Imprimer([](TForm1& f) { f.MenuImpressionViergeClick(); }));
}

// Return on the print dialog as it opens, with no responder: the dialog on
// screen gets the key.
gboolean AppuyerEntree(gpointer etat) {
  auto* envoyee = static_cast<bool*>(etat);
  GList* fenetres = gtk_window_list_toplevels();
  for (GList* l = fenetres; l; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    if (GTK_IS_DIALOG(w) && gtk_widget_get_mapped(w) &&
        std::string(gtk_window_get_title(GTK_WINDOW(w)) ? gtk_window_get_title(GTK_WINDOW(w)) : "") == "Imprimer") {
      if (!*envoyee) {
        *envoyee = true;
        Touche(w, GDK_KEY_Return);
      } else {
        // Still open long after the key: it did not print. Closed so that the
        // test ends.
        gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
      }
    }
  }
  g_list_free(fenetres);
  return G_SOURCE_CONTINUE;
}

TEST_F(Impression, ReturnInThePrintDialogPrints) {
  platform::SetDialogResponder(nullptr);
  bool envoyee = false;
  const guint source = g_timeout_add(300, AppuyerEntree, &envoyee);
  auto page = Imprimer([](TForm1& f) { f.MenuImpressionViergeClick(); });
  g_source_remove(source);
  EXPECT_TRUE(envoyee);
  ASSERT_TRUE(page);
  VerifierGrille(*page);
}

// The paper a user chose for the queue with `lpoptions -p queue -o media=A4`,
// as CUPS keeps it in ~/.cups/lpoptions: the PPD's name of A4, which gives
// its nominal width, not the driver's size rounded to whole points.
class PapierUtilisateur : public Impression {
protected:
  void SetUp() override {
    Impression::SetUp();
    home.WriteFile(".cups/lpoptions", "Dest " + queue_ + " media=A4\n");
  }
};

TEST_F(PapierUtilisateur, A4NamedAsTheUserWritesItIs2480PixelsWide) {
  auto page = Imprimer([](TForm1& f) { f.MenuImpressionViergeClick(); });
  ASSERT_TRUE(page);
  EXPECT_EQ(platform::Printer().PageWidth(), 2480);
  VerifierGrille(*page);
}

class ServeurSansFile : public WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    serveur = Env("CARRELUNE_TEST_SERVEUR");
    ASSERT_FALSE(serveur.empty()) << "run through cupsd_test.sh with CARRELUNE_CUPS_SANS_FILE=1";
    StartForm();
    responder.shown.clear();
  }
  std::string serveur;
};

// A print service that runs with no printer set up is told apart from one
// that does not run: the box names the server and says there is no printer.
TEST_F(ServeurSansFile, TheErrorBoxSaysNoPrinterIsSetUpOnTheServer) {
  gtk_menu_item_activate(GTK_MENU_ITEM(form->Menu("MenuImpressionVierge").Handle()));
  Pump(10);
  ASSERT_EQ(responder.shown.size(), 1u);
  EXPECT_EQ(responder.shown[0].kind, platform::ShownDialog::Error);
  const std::string& texte = responder.shown[0].text;
  EXPECT_EQ(texte.rfind("Aucune imprimante n'est disponible sur le serveur d'impression « " + serveur + " »", 0),
            0u)
      << texte;
  EXPECT_FALSE(platform::Printer().Printing());
}

TEST(Papier, NamesAreFoundInEveryFormAndCase) {
  struct Cas {
    const char* nom;
    int largeur, hauteur;
  };
  const Cas cas[] = {
      {"A4", 21000, 29700},          {"a4", 21000, 29700},  {"iso_a4_210x297mm", 21000, 29700},
      {"ISO_A4_210X297MM", 21000, 29700}, {"Letter", 21590, 27940}, {"na_letter_8.5x11in", 21590, 27940},
      {"A5", 14800, 21000},          {"letter", 21590, 27940}, {"LETTER", 21590, 27940},
  };
  for (const Cas& c : cas) {
    int w = 0, h = 0;
    EXPECT_TRUE(platform::PaperSize(c.nom, w, h)) << c.nom;
    EXPECT_EQ(w, c.largeur) << c.nom;
    EXPECT_EQ(h, c.hauteur) << c.nom;
  }
  int w = 0, h = 0;
  EXPECT_FALSE(platform::PaperSize("papier-peint", w, h));
  EXPECT_FALSE(platform::PaperSize("", w, h));
}

}  // namespace
