// Keys and clicks on the main window: the key translation table, the
// pending modes, Tab, the stroke and the mouse, checked on the cells, the
// undo ring and the pixels of the cell pictures.
#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"

using namespace harness;
using namespace parametrage;
using platform::TColor;

namespace {

// User key codes of the default key settings.
// (Backspace, Tab, X and + are the harness's, shared with the undo tests.)
constexpr uint16_t kGauche = 37, kHaut = 38, kDroite = 39, kBas = 40, kSuppr = 46, kSupprPad = 110;
constexpr uint16_t kPlusPad = 107, kMoinsPad = 109;
constexpr uint16_t kSurbrillance = 148, kNTuples = 186, kSlash = 191, kSlashPad = 111;

uint16_t Pave(int d) { return uint16_t(96 + d); }

// Where the cursor bar of a cell stands: the black columns of `hauteur`
// pixels. Digits are drawn in colour, so black is the bar alone.
std::vector<std::pair<int, int>> Barres(int n, int hauteur) {
  const platform::TPicture& p = Case(n).Img().Picture();
  std::vector<std::pair<int, int>> r;
  for (int x = 0; x < p.Width(); ++x)
    for (int y = 0; y + hauteur <= p.Height(); ++y) {
      int k = 0;
      while (k < hauteur && p.Pixel(x, y + k) == platform::clBlack) ++k;
      if (k == hauteur && (y + k == p.Height() || p.Pixel(x, y + k) != platform::clBlack) &&
          (y == 0 || p.Pixel(x, y - 1) != platform::clBlack))
        r.push_back({x, y});
    }
  return r;
}
using Positions = std::vector<std::pair<int, int>>;

std::vector<TColor> Image(int n) {
  const platform::TPicture& p = Case(n).Img().Picture();
  std::vector<TColor> v;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) v.push_back(p.Pixel(x, y));
  return v;
}

struct Contenu {
  std::string afficher, ignorer, couleurs;
  bool fixe;
  bool operator==(const Contenu& o) const {
    return afficher == o.afficher && ignorer == o.ignorer && couleurs == o.couleurs && fixe == o.fixe;
  }
};
std::vector<Contenu> Grille() {
  std::vector<Contenu> g;
  for (const auto& c : tabCase)
    g.push_back({c->GetAfficher(), c->GetIgnorer(), c->GetCouleurs(), c->GetFixe()});
  return g;
}

bool AnneauVide() {
  for (const TDefaire& d : ADefaire)
    if (d.TypDefaire != DfrRien) return false;
  return true;
}

}  // namespace

// Runs first, in a process where no window has built the key table yet: the
// table is all zero from program start, and a first run does not build it.
class PremierLancement : public WorkbenchTest {};

TEST_F(PremierLancement, NoKeyActsBeforeTheLearning) {
  ASSERT_TRUE(std::all_of(TableLocaleTouches.begin(), TableLocaleTouches.end(), [](uint16_t v) { return v == 0; }) &&
              std::all_of(TableInternTouches.begin(), TableInternTouches.end(), [](uint16_t v) { return v == 0; }))
      << "this test needs a fresh process: another test built the key table first";
  StartForm(true);
  ASSERT_EQ(responder.shown.size(), 1u) << "the first run tells the user to learn the keyboard";
  Remplir(0, "1357");
  Case(0).Set_Coordonnees(30, 20);
  Case(0).Set_Cursor(TCaseOn);
  ProblemeModifie = false;
  const auto grille = Grille();
  const auto image = Image(0);
  std::vector<uint16_t> codes = {0, kBksp, kTab, kGauche, kHaut, kDroite, kBas, kSuppr, kSupprPad, kPlus, kPlusPad,
                                 kMoinsPad, kX, kSurbrillance, kNTuples, kSlash, kSlashPad, 52, 54};
  for (int d = 0; d <= 9; ++d) codes.insert(codes.end(), {Chiffre(d), Pave(d)});
  for (uint16_t code : codes) {
    for (platform::TShiftState s : {0u, unsigned(platform::ssShift)}) {
      EXPECT_FALSE(form->KeyDown(code, s)) << code;
      // A mode key would only show on the digit after it.
      form->KeyDown(Chiffre(2), 0);
    }
  }
  EXPECT_TRUE(Grille() == grille);
  EXPECT_EQ(Image(0), image) << "no cursor move, stroke or redraw";
  EXPECT_EQ(CaseActive, 0);
  EXPECT_FALSE(Exclamation || GererPlus || GererMoins || GererNTuples);
  EXPECT_FALSE(ProblemeModifie);
  EXPECT_TRUE(AnneauVide());
  EXPECT_EQ(responder.shown.size(), 1u);
}

class Clavier : public WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    StartForm();
  }
  void TearDown() override {
    for (const auto& s : responder.shown)
      EXPECT_NE(s.kind, platform::ShownDialog::Error) << "error box: " << s.text;
    WorkbenchTest::TearDown();
  }
  bool Taper(uint16_t code, platform::TShiftState shift = 0) { return form->KeyDown(code, shift); }
  void Cliquer(int n, int x = 0, int y = 0, platform::TMouseButton b = platform::mbLeft) {
    Case(n).Img().MouseDown(b, 0, x, y);
  }
  bool AucunMode() const { return !Exclamation && !GererPlus && !GererMoins && !GererNTuples; }
};

// --- The key translation table ----------------------------------------------

TEST_F(Clavier, DefaultTableSortedWithItsCompanion) {
  const std::array<uint16_t, 36> attendue = {8,   9,   37,  38,  39,  40,  46,  48,  49,  50,  51,  53,
                                             55,  56,  57,  88,  96,  97,  98,  99,  100, 101, 102, 103,
                                             104, 105, 107, 109, 110, 111, 148, 186, 187, 189, 191, 222};
  EXPECT_EQ(TableLocaleTouches, attendue);
  // Each key setting must still lead to its own internal code after the sort.
  const std::vector<std::pair<uint16_t, uint16_t>> paires = {
      {touchebksp, 8},      {touchetab, 9},       {toucheflgch, 37},   {toucheflht, 38},
      {touchefldr, 39},     {toucheflbas, 40},    {touchesuppr, 46},   {touche0, 48},
      {touche1, 49},        {touche2, 50},        {touche3, 51},       {touche4, 52},
      {touche5, 53},        {touche6, 54},        {touche7, 55},       {touche8, 56},
      {touche9, 57},        {touchepad0, 48},     {touchepad1, 49},    {touchepad2, 50},
      {touchepad3, 51},     {touchepad4, 52},     {touchepad5, 53},    {touchepad6, 54},
      {touchepad7, 55},     {touchepad8, 56},     {touchepad9, 57},    {TouchePlus, 107},
      {TouchePlusPad, 107}, {ToucheSupprPad, 46}, {ToucheMoinsPad, 109}, {ToucheSlashPad, 191},
      {ToucheSlash, 191},   {ToucheSurbrillance, 148}, {ToucheN_Tuples, 186}, {toucheX, 109}};
  for (const auto& [locale, interne] : paires) {
    const int32_t i = TForm1::dichotoWord(TableLocaleTouches, locale);
    ASSERT_GE(i, 0) << locale;
    EXPECT_EQ(TableInternTouches[size_t(i)], interne) << "user code " << locale;
  }
  EXPECT_LT(TForm1::dichotoWord(TableLocaleTouches, toucheBidon), 0) << "the spare value is not a key";
}

TEST_F(Clavier, UnsignedAscendingSortKeepsThePairs) {
  std::vector<std::array<uint16_t, 36>> tables;
  std::array<uint16_t, 36> t{};
  for (size_t i = 0; i < 36; ++i) t[i] = uint16_t(65535 - 7 * i);  // descending, high bit set
  tables.push_back(t);
  for (size_t i = 0; i < 36; ++i) t[i] = uint16_t((i * 7919) % 5 == 0 ? 0x8000 : (i * 37) % 11);  // many equal
  tables.push_back(t);
  t.fill(53);
  tables.push_back(t);
  for (size_t i = 0; i < 36; ++i) t[i] = uint16_t(i % 2 ? 40000 + i : 300 - i);
  tables.push_back(t);
  for (const auto& original : tables) {
    std::array<uint16_t, 36> cles = original, compagne{};
    for (size_t i = 0; i < 36; ++i) compagne[i] = uint16_t(i);
    TForm1::quicksort(cles, compagne, 0, 35);
    EXPECT_TRUE(std::is_sorted(cles.begin(), cles.end()));
    std::set<uint16_t> vus;
    for (size_t i = 0; i < 36; ++i) {
      EXPECT_EQ(cles[i], original[compagne[i]]) << "the companion must follow its key";
      vus.insert(compagne[i]);
    }
    EXPECT_EQ(vus.size(), 36u);
  }
  // Only the range asked for is sorted.
  std::array<uint16_t, 36> cles{}, compagne{};
  for (size_t i = 0; i < 36; ++i) cles[i] = compagne[i] = uint16_t(100 - i);
  TForm1::quicksort(cles, compagne, 10, 20);
  for (size_t i = 0; i < 36; ++i) {
    const size_t attendu = i >= 10 && i <= 20 ? 100 - (30 - i) : 100 - i;
    EXPECT_EQ(cles[i], attendu) << i;
    EXPECT_EQ(compagne[i], cles[i]);
  }
}

TEST_F(Clavier, BinarySearch) {
  const auto avant = TableLocaleTouches;
  const std::vector<std::pair<uint16_t, int32_t>> cas = {
      {8, 0},   {9, 1},   {53, 11},  {88, 15},  {148, 30}, {222, 35}, {0, -1},
      {7, -1},  {52, -1}, {54, -1},  {106, -1}, {223, -1}, {253, -1}, {65535, -1}};
  for (const auto& [code, indice] : cas)
    EXPECT_EQ(TForm1::dichotoWord(TableLocaleTouches, code), indice) << code;
  EXPECT_EQ(TableLocaleTouches, avant);
  // 16-bit values compare unsigned.
  std::array<uint16_t, 36> haute{};
  for (size_t i = 0; i < 36; ++i) haute[i] = uint16_t(i < 18 ? i : 0x8000 + i);
  EXPECT_EQ(TForm1::dichotoWord(haute, 0x8000 + 35), 35);
  EXPECT_EQ(TForm1::dichotoWord(haute, 0x8000 + 18), 18);
  EXPECT_EQ(TForm1::dichotoWord(haute, 0), 0);
  EXPECT_EQ(TForm1::dichotoWord(haute, 0x8000), -1);
}

// Two command keys on one user code: the code acts as the pair that the
// binary search over the table, sorted by this very partition scheme, meets
// first. The expected pairs were worked out by hand from that scheme.
TEST_F(Clavier, ASharedCodeActsAsThePairFoundFirst) {
  struct Cas {
    const char* quoi;
    uint16_t* reglage;
    uint16_t valeur;
    uint16_t code;
    uint16_t interne;
  };
  const Cas cas[] = {
      {"toucheX = touche5 = 53: the X key wins", &toucheX, 53, 53, IntToucheMoins},
      {"touche5 = toucheX = 88: the X key wins", &touche5, 88, 88, IntToucheMoins},
      {"ToucheSurbrillance = touche2 = 50: the digit wins", &ToucheSurbrillance, 50, 50, IntTouche2},
      {"ToucheN_Tuples = touche3 = 51: the n-tuple key wins", &ToucheN_Tuples, 51, 51, IntToucheN_Tuples},
      {"touchetab = touche1 = 49: Tab wins", &touchetab, 49, 49, IntToucheTab},
      {"touche1 = touchetab = 9: the digit wins", &touche1, 9, 9, IntTouche1},
  };
  for (const Cas& c : cas) {
    AffecterValeursParDefaut();
    *c.reglage = c.valeur;
    form->CreerTabloTouches();
    const int32_t i = TForm1::dichotoWord(TableLocaleTouches, c.code);
    ASSERT_GE(i, 0) << c.quoi;
    EXPECT_EQ(TableInternTouches[size_t(i)], c.interne) << c.quoi;
    // Both pairs stay in the table.
    EXPECT_EQ(std::count(TableLocaleTouches.begin(), TableLocaleTouches.end(), c.code), 2) << c.quoi;
  }
  // Keypad digits left at 0 by the keyboard learning: code 0 types a 5.
  AffecterValeursParDefaut();
  for (uint16_t* p : {&touchepad0, &touchepad1, &touchepad2, &touchepad3, &touchepad4, &touchepad5,
                      &touchepad6, &touchepad7, &touchepad8, &touchepad9})
    *p = 0;
  form->CreerTabloTouches();
  EXPECT_EQ(TableInternTouches[size_t(TForm1::dichotoWord(TableLocaleTouches, 0))], IntTouche5);

  // And the keys behave so, one shared code at a time (a second shared code
  // changes the sort, and with it which pair is met first).
  AffecterValeursParDefaut();
  toucheX = 53;
  form->CreerTabloTouches();
  Remplir(0, "13");
  Taper(53);
  EXPECT_TRUE(GererMoins);
  Taper(Chiffre(1));
  EXPECT_EQ(Case(0).GetAfficher(), "3");
  EXPECT_EQ(Case(0).GetIgnorer(), "1");
  AffecterValeursParDefaut();
  ToucheSurbrillance = 50;
  form->CreerTabloTouches();
  Taper(50);
  EXPECT_EQ(Case(0).GetAfficher(), "23");
  EXPECT_FALSE(Exclamation);
}

// Every command key in turn on the code of every other: the code acts as the
// pair that the search meets first in the table filled in this order (the
// key settings with their internal codes) and sorted by this partition
// scheme, whichever order the program keeps its keys in.
TEST_F(Clavier, EverySharedCodeActsAsTheTableOrderDecides) {
  const std::vector<std::pair<uint16_t*, uint16_t>> ordre = {
      {&touchebksp, 8},      {&touchetab, 9},       {&toucheflgch, 37},    {&toucheflht, 38},
      {&touchefldr, 39},     {&toucheflbas, 40},    {&touchesuppr, 46},    {&touche0, 48},
      {&touche1, 49},        {&touche2, 50},        {&touche3, 51},        {&touche4, 52},
      {&touche5, 53},        {&touche6, 54},        {&touche7, 55},        {&touche8, 56},
      {&touche9, 57},        {&touchepad0, 48},     {&touchepad1, 49},     {&touchepad2, 50},
      {&touchepad3, 51},     {&touchepad4, 52},     {&touchepad5, 53},     {&touchepad6, 54},
      {&touchepad7, 55},     {&touchepad8, 56},     {&touchepad9, 57},     {&TouchePlus, 107},
      {&TouchePlusPad, 107}, {&ToucheSupprPad, 46}, {&ToucheMoinsPad, 109}, {&ToucheSlashPad, 191},
      {&ToucheSlash, 191},   {&ToucheSurbrillance, 148}, {&ToucheN_Tuples, 186}, {&toucheX, 109}};
  ASSERT_EQ(ordre.size(), 36u);
  // The partition scheme of the program's sort, and its binary search.
  using Table = std::array<uint16_t, 36>;
  std::function<void(Table&, Table&, int, int)> trier = [&](Table& a, Table& b, int l, int r) {
    int i = l, j = r;
    const uint16_t pivot = a[size_t((l + r) / 2)];
    do {
      while (a[size_t(i)] < pivot) ++i;
      while (a[size_t(j)] > pivot) --j;
      if (i <= j) std::swap(a[size_t(i)], a[size_t(j)]), std::swap(b[size_t(i)], b[size_t(j)]), ++i, --j;
    } while (i <= j);
    if (j > l) trier(a, b, l, j);
    if (i < r) trier(a, b, i, r);
  };
  int partages = 0;
  for (size_t i = 0; i < ordre.size(); ++i) {
    for (size_t j = 0; j < ordre.size(); ++j) {
      if (i == j) continue;
      AffecterValeursParDefaut();
      const uint16_t code = *ordre[j].first;
      *ordre[i].first = code;
      Table cles{}, internes{};
      for (size_t k = 0; k < ordre.size(); ++k) cles[k] = *ordre[k].first, internes[k] = ordre[k].second;
      trier(cles, internes, 0, 35);
      int bas = 0, haut = 35, milieu = -1;
      while (bas <= haut) {
        const int m = (bas + haut) / 2;
        if (cles[size_t(m)] == code) {
          milieu = m;
          break;
        }
        if (cles[size_t(m)] > code) haut = m - 1;
        else bas = m + 1;
      }
      ASSERT_GE(milieu, 0);
      form->CreerTabloTouches();
      const int32_t trouve = TForm1::dichotoWord(TableLocaleTouches, code);
      ASSERT_GE(trouve, 0) << i << " on " << j;
      EXPECT_EQ(TableInternTouches[size_t(trouve)], internes[size_t(milieu)]) << "key " << i << " on the code of " << j;
      partages += ordre[i].second != ordre[j].second ? 1 : 0;
    }
  }
  // Most pairs stand for different keys: the order does decide.
  EXPECT_GT(partages, 1000);
  AffecterValeursParDefaut();
}

// --- Digits and modes ---------------------------------------------------------

TEST_F(Clavier, ADigitGoesIntoTheCurrentCellWhateverItsKeyAndModifiers) {
  struct Cas {
    uint16_t code;
    platform::TShiftState etat;
    char chiffre;
  };
  std::vector<Cas> cas;
  for (int d = 1; d <= 9; ++d) {
    cas.push_back({Chiffre(d), 0, char('0' + d)});
    cas.push_back({Pave(d), 0, char('0' + d)});
  }
  const std::vector<platform::TShiftState> etats = {platform::ssShift, platform::ssCtrl, platform::ssAlt,
                                                    platform::ssShift | platform::ssCtrl};
  for (platform::TShiftState s : etats) {
    cas.push_back({Chiffre(7), s, '7'});
    cas.push_back({Pave(4), s, '4'});
  }
  Cliquer(40);
  for (const Cas& c : cas) {
    Remplir(40, "");
    ProblemeModifie = false;
    EXPECT_FALSE(Taper(c.code, c.etat));
    EXPECT_EQ(Case(40).GetAfficher(), std::string(1, c.chiffre)) << c.code << " shift " << c.etat;
    EXPECT_TRUE(ProblemeModifie);
    EXPECT_EQ(Derniere().TypDefaire, DfrAddChar);
    EXPECT_EQ(Derniere().ChiffreDefaire, c.chiffre);
    EXPECT_EQ(Derniere().CaseDefaire, 40);
    // The placed digit in green where the big digit goes; the bar after it.
    EXPECT_GT(Compter(40, TColor(CouleurGrand), PosXGrandChiffre, PosYGrandChiffre, 40, 48), 10);
    EXPECT_EQ(Barres(40, HauteurGrandCurs), (Positions{{PosXGrandCurs1, PosYGrandCurs}}));
  }
  // A digit the cell refuses still marks the problem modified, and records nothing.
  ProblemeModifie = false;
  const int anneau = nbADefaire;
  Taper(Pave(4));
  EXPECT_EQ(Case(40).GetAfficher(), "4");
  EXPECT_TRUE(ProblemeModifie);
  EXPECT_EQ(nbADefaire, anneau);
  EXPECT_EQ(Barres(40, HauteurGrandCurs), (Positions{{PosXGrandCurs1, PosYGrandCurs}}));
  // A second digit makes candidates, drawn small in blue at their places.
  Taper(Pave(2));
  EXPECT_EQ(Case(40).GetAfficher(), "24");
  EXPECT_GT(Compter(40, TColor(CouleurPetit), 20, 2, 33, 18), 5);
  EXPECT_GT(Compter(40, TColor(CouleurPetit), 5, 18, 18, 34), 5);
  EXPECT_EQ(Compter(40, TColor(CouleurGrand)), 0);
}

TEST_F(Clavier, ZeroDependsOnTheArmedMode) {
  struct Cas {
    const char* mode;
    uint16_t toucheMode;  // 0: no mode
    bool resteArme;
    bool couleursRemisesAZero;
  };
  const Cas cas[] = {
      {"none", 0, false, false},
      {"readmit", kPlus, true, false},
      {"exclude", kMoinsPad, true, false},
      {"highlight", kSurbrillance, false, true},
      {"n-tuples", kNTuples, false, true},
  };
  for (const Cas& c : cas) {
    for (uint16_t zero : {Chiffre(0), Pave(0)}) {
      Exclamation = GererPlus = GererMoins = GererNTuples = false;
      Remplir(0, "123", "4", "010");
      Remplir(1, "567", "", "236");
      Remplir(2, "");  // an n-tuple search would fill it
      Cliquer(0);
      ProblemeModifie = false;
      const int anneau = nbADefaire;
      if (c.toucheMode) Taper(c.toucheMode);
      Taper(zero);
      SCOPED_TRACE(std::string(c.mode) + (zero == 48 ? " main 0" : " keypad 0"));
      EXPECT_EQ(Case(0).GetAfficher(), "123");
      EXPECT_EQ(Case(0).GetIgnorer(), "4");
      EXPECT_EQ(Case(1).GetAfficher(), "567");
      EXPECT_EQ(Case(2).GetAfficher(), "");
      EXPECT_EQ(Case(0).GetCouleurs(), c.couleursRemisesAZero ? "000" : "010");
      EXPECT_EQ(Case(1).GetCouleurs(), c.couleursRemisesAZero ? "000" : "236");
      EXPECT_EQ(nbADefaire, anneau);
      EXPECT_FALSE(ProblemeModifie);
      EXPECT_EQ(!AucunMode(), c.resteArme);
      if (c.resteArme) {
        // Still armed: the next digit is served by it.
        Taper(Chiffre(c.toucheMode == kPlus ? 4 : 2));
        EXPECT_EQ(Case(0).GetAfficher(), c.toucheMode == kPlus ? "1234" : "13");
        EXPECT_TRUE(AucunMode());
      }
    }
  }
  // Highlight then 0 turns red candidates back to blue on the picture.
  Remplir(0, "123", "", "010");
  ASSERT_GT(Compter(0, TColor(CouleurSurbrillance)), 5);
  Taper(kSurbrillance);
  Taper(Pave(0));
  EXPECT_EQ(Compter(0, TColor(CouleurSurbrillance)), 0);
  EXPECT_GT(Compter(0, TColor(CouleurPetit), 20, 2, 33, 18), 5);
}

TEST_F(Clavier, HighlightOfADigitInEveryCell) {
  Remplir(0, "123");
  Remplir(10, "34", "", "22");
  Remplir(20, "3");
  Remplir(30, "1239", "3");
  Taper(kSurbrillance);
  EXPECT_TRUE(Exclamation);
  Taper(kGauche);  // a key that is no digit leaves the mode armed
  EXPECT_TRUE(Exclamation);
  Taper(Chiffre(3));
  EXPECT_FALSE(Exclamation);
  EXPECT_EQ(Case(0).GetCouleurs(), "001");
  EXPECT_EQ(Case(10).GetCouleurs(), "10") << "n-tuple colours are replaced too";
  EXPECT_EQ(Case(30).GetCouleurs(), "0010");
  EXPECT_EQ(Case(0).GetAfficher(), "123");
  EXPECT_EQ(Case(20).GetAfficher(), "3");
  // 3 in red at its place, 1 and 2 in blue; the excluded 3 of cell 30 not drawn.
  EXPECT_GT(Compter(0, TColor(CouleurSurbrillance), 35, 2, 50, 18), 5);
  EXPECT_EQ(Compter(0, TColor(CouleurSurbrillance), 0, 0, 34, 52), 0);
  EXPECT_GT(Compter(0, TColor(CouleurPetit), 5, 2, 33, 18), 10);
  EXPECT_GT(Compter(10, TColor(CouleurSurbrillance), 35, 2, 50, 18), 5);
  EXPECT_EQ(Compter(30, TColor(CouleurSurbrillance)), 0);
  EXPECT_GT(Compter(20, TColor(CouleurGrand)), 10);
}

TEST_F(Clavier, HighlightRefusedByTheSequentialCheck) {
  LoadGivens("12345678.");  // cell 8 can only hold 9
  Remplir(40, "123");
  Remplir(41, "34", "", "22");
  Cliquer(40, 0, 0);
  Taper(kSurbrillance);
  Taper(Chiffre(3));
  ASSERT_EQ(responder.Texts(), std::vector<std::string>{"Il reste des cases solubles séquentiellement"});
  EXPECT_FALSE(Exclamation);
  EXPECT_EQ(Case(40).GetCouleurs(), "000");
  EXPECT_EQ(Case(41).GetCouleurs(), "22");
  // Disarmed: the next digit is typed.
  Taper(Chiffre(5));
  EXPECT_EQ(Case(40).GetAfficher(), "1235");
  EXPECT_EQ(responder.shown.size(), 1u);
  // Without the check the same key highlights.
  VerifSequentiels = false;
  Taper(kSurbrillance);
  Taper(Chiffre(3));
  EXPECT_EQ(Case(41).GetCouleurs(), "10");
  EXPECT_EQ(responder.shown.size(), 1u);
}

TEST_F(Clavier, ReadmissionAndExclusionByTheirTwoKeys) {
  for (uint16_t moins : {kMoinsPad, kX}) {
    Remplir(5, "1357");
    Cliquer(5);
    Taper(moins);
    EXPECT_TRUE(GererMoins);
    Taper(Chiffre(5));
    EXPECT_EQ(Case(5).GetAfficher(), "137") << moins;
    EXPECT_EQ(Case(5).GetIgnorer(), "5");
    EXPECT_EQ(Derniere().TypDefaire, DfrInvalidChar);
    EXPECT_TRUE(AucunMode());
    // An excluded digit cannot be typed.
    Taper(Chiffre(5));
    EXPECT_EQ(Case(5).GetAfficher(), "137");
  }
  for (uint16_t plus : {kPlus, kPlusPad}) {
    Remplir(5, "17", "35");
    Cliquer(5);
    Taper(plus);
    EXPECT_TRUE(GererPlus);
    Taper(Pave(5));
    EXPECT_EQ(Case(5).GetAfficher(), "157") << plus;
    EXPECT_EQ(Case(5).GetIgnorer(), "3");
    EXPECT_EQ(Derniere().TypDefaire, DfrRevalideChar);
    EXPECT_TRUE(AucunMode());
  }
  // Excluding a placed digit empties the cell.
  Remplir(6, "8");
  Cliquer(6);
  Taper(kX);
  Taper(Chiffre(8));
  EXPECT_EQ(Case(6).GetAfficher(), "");
  EXPECT_EQ(Case(6).GetIgnorer(), "8");
  EXPECT_EQ(Compter(6, TColor(CouleurGrand)), 0);
}

TEST_F(Clavier, OrderOfTheArmedModes) {
  // Readmit then exclude: the digit readmits and both are cleared.
  Remplir(0, "12", "3");
  Cliquer(0);
  Taper(kPlus);
  Taper(kMoinsPad);
  EXPECT_TRUE(GererPlus && GererMoins);
  Taper(Chiffre(3));
  EXPECT_EQ(Case(0).GetAfficher(), "123");
  EXPECT_TRUE(AucunMode());
  Taper(Chiffre(5));
  EXPECT_EQ(Case(0).GetAfficher(), "1235") << "the exclude mode was lost";
  // Exclude then readmit: the same, the readmit comes first.
  Remplir(0, "12", "3");
  Taper(kMoinsPad);
  Taper(kPlusPad);
  Taper(Chiffre(3));
  EXPECT_EQ(Case(0).GetAfficher(), "123");
  EXPECT_EQ(Case(0).GetIgnorer(), "");
  EXPECT_TRUE(AucunMode());

  // Highlight then readmit: the first digit highlights, the second readmits.
  Remplir(0, "12", "4");
  Remplir(1, "45");
  Taper(kSurbrillance);
  Taper(kPlus);
  Taper(Chiffre(4));
  EXPECT_EQ(Case(1).GetCouleurs(), "10");
  EXPECT_EQ(Case(0).GetAfficher(), "12");
  EXPECT_FALSE(Exclamation);
  EXPECT_TRUE(GererPlus);
  Taper(Chiffre(4));
  EXPECT_EQ(Case(0).GetAfficher(), "124");
  EXPECT_TRUE(AucunMode());

  // Every mode at once: highlight, readmit, exclude, n-tuples in turn.
  Remplir(0, "123", "4");
  Remplir(1, "45");
  Remplir(2, "");
  Taper(kNTuples);
  Taper(kMoinsPad);
  Taper(kPlus);
  Taper(kSurbrillance);
  Taper(Chiffre(5));
  EXPECT_EQ(Case(1).GetCouleurs(), "01");
  Taper(Chiffre(4));
  EXPECT_EQ(Case(0).GetAfficher(), "1234");
  EXPECT_FALSE(GererMoins) << "readmit clears exclude as well";
  EXPECT_TRUE(GererNTuples);
  Taper(Chiffre(9));
  EXPECT_TRUE(AucunMode());
  EXPECT_EQ(Case(1).GetCouleurs(), "00");
  EXPECT_EQ(Case(2).GetAfficher(), "") << "9 after the n-tuple key runs no search";
}

TEST_F(Clavier, NTuplesKeyChoosesTheDirectionOrResetsTheColours) {
  for (int d : {0, 4, 5, 6, 7, 8, 9}) {
    Remplir(0, "123", "", "234");
    Remplir(1, "");
    Taper(kNTuples);
    Taper(Chiffre(d));
    EXPECT_FALSE(GererNTuples) << d;
    EXPECT_EQ(Case(0).GetCouleurs(), "000") << d;
    EXPECT_EQ(Case(1).GetAfficher(), "") << d << ": no search ran";
    EXPECT_EQ(Case(0).GetAfficher(), "123");
  }
  // 1, 2 and 3 run the search, which writes the candidates into open cells.
  for (int d : {1, 2, 3}) {
    LoadGivens("");
    Taper(kNTuples);
    Taper(Pave(d));
    EXPECT_FALSE(GererNTuples);
    EXPECT_EQ(Case(1).GetAfficher(), "123456789") << d;
    EXPECT_EQ(Case(80).GetAfficher(), "123456789") << d;
  }
}

TEST_F(Clavier, ModesSurviveArrowsTabAndClicksAndServeTheCellOfTheMoment) {
  Remplir(3, "123");
  Remplir(4, "456");
  Remplir(5, "789");
  Remplir(6, "19", "5");
  Cliquer(3);
  Taper(kMoinsPad);
  Taper(kDroite);
  Taper(kBas);
  Taper(kTab);
  EXPECT_EQ(CaseActive, 4);
  Taper(kTab, platform::ssShift);
  Taper(kTab);
  EXPECT_TRUE(GererMoins);
  Taper(Chiffre(5));
  EXPECT_EQ(Case(3).GetAfficher(), "123");
  EXPECT_EQ(Case(4).GetAfficher(), "46");
  EXPECT_EQ(Derniere().CaseDefaire, 4);

  Taper(kX);
  Cliquer(5, 30, 20);
  Cliquer(5, 3, 3, platform::mbRight);
  EXPECT_TRUE(GererMoins);
  Taper(Chiffre(8));
  EXPECT_EQ(Case(5).GetAfficher(), "79");
  EXPECT_EQ(Case(4).GetAfficher(), "46");

  Taper(kPlus);
  Taper(kSlash);
  Taper(kBksp);
  Cliquer(6);
  Taper(Pave(5));
  EXPECT_EQ(Case(6).GetAfficher(), "159");
  EXPECT_TRUE(AucunMode());
}

TEST_F(Clavier, ArrowsAndErasingGoToTheCurrentCell) {
  // All nine candidates; the bar before 4 is slot 0 of row 1.
  Remplir(12, "123456789");
  Cliquer(12, 0, 17);
  EXPECT_EQ(Barres(12, HauteurPetitCurs), (Positions{{3, 17}}));
  Taper(kBksp);  // erases 3, the bar goes to slot 2 of row 0
  EXPECT_EQ(Case(12).GetAfficher(), "12456789");
  EXPECT_EQ(Barres(12, HauteurPetitCurs), (Positions{{35, 2}}));
  Taper(kSuppr);  // erases the place after the bar: 3 again, now empty
  EXPECT_EQ(Case(12).GetAfficher(), "12456789");
  EXPECT_EQ(Barres(12, HauteurPetitCurs), (Positions{{46, 2}}));
  Taper(kSupprPad);  // slot 3 of row 0: the first digit of row 1
  EXPECT_EQ(Case(12).GetAfficher(), "1256789");
  EXPECT_EQ(Barres(12, HauteurPetitCurs), (Positions{{19, 17}}));
  Taper(kBas);
  Taper(kBas);
  Taper(kGauche);
  Taper(kGauche);
  EXPECT_EQ(Barres(12, HauteurPetitCurs), (Positions{{3, 32}}));
  Taper(kHaut);
  Taper(kDroite);
  EXPECT_EQ(Barres(12, HauteurPetitCurs), (Positions{{19, 17}}));
  EXPECT_EQ(Case(12).GetAfficher(), "1256789");
  EXPECT_EQ(CaseActive, 12);
}

TEST_F(Clavier, TheSlashOfBothKeys) {
  for (uint16_t code : {kSlash, kSlashPad}) {
    Remplir(7, "");
    Cliquer(7);
    ASSERT_EQ(Compter(7, platform::clRed), 0);
    const auto avant = Grille();
    Taper(code);
    // A red diagonal across the upper left corner, nothing else.
    const int rouges = Compter(7, platform::clRed);
    EXPECT_GE(rouges, 24) << code;
    EXPECT_EQ(Compter(7, platform::clRed, 0, 0, 26, 26), rouges);
    for (int k = 2; k < 24; k += 5) {
      const platform::TPicture& p = Case(7).Img().Picture();
      EXPECT_TRUE(p.Pixel(k, 25 - k) == platform::clRed || p.Pixel(k, 24 - k) == platform::clRed) << k;
    }
    EXPECT_EQ(Compter(7, platform::clRed, 0, 0, 10, 10), 0);
    EXPECT_TRUE(Grille() == avant) << "the stroke is not stored";
    EXPECT_EQ(Barres(7, HauteurGrandCurs), (Positions{{CntrXGrandChiffre, PosYGrandCurs}}));
    // The next redraw of the cell removes it.
    Taper(Chiffre(2));
    EXPECT_EQ(Compter(7, platform::clRed), 0);
  }
}

TEST_F(Clavier, OnlyTabIsMarkedHandled) {
  LoadGivens("");
  Remplir(40, "12");
  Cliquer(40);
  for (uint16_t code : {kBksp, kGauche, kDroite, kSuppr, kSlash, kPlus, kMoinsPad, Chiffre(0), Chiffre(3),
                        Chiffre(0), Chiffre(5), uint16_t(65), uint16_t(13), uint16_t(300)})
    EXPECT_FALSE(Taper(code)) << code;
  EXPECT_TRUE(Taper(kTab));
  EXPECT_TRUE(Taper(kTab, platform::ssShift));
  // Even where Tab cannot move.
  Cliquer(80);
  EXPECT_TRUE(Taper(kTab));
}

// --- Tab ------------------------------------------------------------------------

TEST_F(Clavier, TabSkipsGivensAndDoesNotWrap) {
  //          cells 0 1 2 3 4 5 ...                         ... 78 79 80
  LoadGivens("12..3" + std::string(73, '.') + ".45");
  Remplir(5, "8");
  Remplir(9, "157");
  Cliquer(2);
  ASSERT_EQ(CaseActive, 2);
  Taper(kTab, platform::ssShift);
  EXPECT_EQ(CaseActive, 2) << "no wrap before the first open cell";
  EXPECT_EQ(Barres(2, HauteurGrandCurs), (Positions{{CntrXGrandChiffre, PosYGrandCurs}}));
  Taper(kTab);
  EXPECT_EQ(CaseActive, 3);
  Taper(kTab);
  EXPECT_EQ(CaseActive, 5) << "the given in cell 4 is passed";
  EXPECT_TRUE(Barres(3, HauteurGrandCurs).empty()) << "the old bar is wiped";
  // The new cell's cursor point is 0, 0: before a placed digit.
  EXPECT_EQ(Barres(5, HauteurGrandCurs), (Positions{{PosXGrandCurs0, PosYGrandCurs}}));
  Taper(kTab, platform::ssShift);
  EXPECT_EQ(CaseActive, 3);
  Cliquer(8, 40, 40);
  Taper(kTab);
  EXPECT_EQ(CaseActive, 9);
  EXPECT_EQ(Barres(9, HauteurPetitCurs), (Positions{{PosXPetitCurs[0], PosYPetitCurs[0]}}));
  EXPECT_EQ(Case(9).CoordX(), 0);
  EXPECT_EQ(Case(9).CoordY(), 0);
  Cliquer(78);
  Taper(kTab);
  EXPECT_EQ(CaseActive, 78) << "no wrap after the last open cell";
  EXPECT_EQ(Barres(78, HauteurGrandCurs), (Positions{{CntrXGrandChiffre, PosYGrandCurs}}));
  Taper(kTab, platform::ssShift);
  EXPECT_EQ(CaseActive, 77);
}

TEST_F(Clavier, TabOnAGridOfGivensOnly) {
  std::string toute;
  for (int n = 0; n < 81; ++n) toute += char('1' + (n * 4 + n / 9) % 9);
  LoadGivens(toute);
  tabCase[0]->Set_Cursor(TCaseOn);
  const auto image0 = Image(0);
  const auto grille = Grille();
  for (int i = 0; i < 3; ++i) {
    Taper(kTab);
    Taper(kTab, platform::ssShift);
  }
  EXPECT_EQ(CaseActive, 0);
  EXPECT_EQ(Image(0), image0);
  EXPECT_TRUE(Grille() == grille);
}

// --- The mouse -------------------------------------------------------------------

TEST_F(Clavier, AClickPutsTheCursorWhereItFalls) {
  Remplir(20, "12");    // candidates, none in the right-hand column
  Remplir(21, "5");     // a placed digit
  Remplir(22, "");
  struct Cas {
    int cell, x, y;
    std::pair<int, int> barre;
    int hauteur;
  };
  const Cas cas[] = {
      {20, 30, 20, {35, 17}, HauteurPetitCurs},
      {20, 0, 0, {3, 2}, HauteurPetitCurs},
      {20, 7, 16, {3, 2}, HauteurPetitCurs},
      {20, 8, 17, {19, 17}, HauteurPetitCurs},
      {20, 22, 31, {19, 17}, HauteurPetitCurs},
      {20, 38, 32, {46, 32}, HauteurPetitCurs},
      {20, 51, 51, {46, 32}, HauteurPetitCurs},
      {21, 30, 20, {43, 2}, HauteurGrandCurs},
      {21, 26, 40, {7, 2}, HauteurGrandCurs},  // the middle counts as before
      {21, 27, 0, {43, 2}, HauteurGrandCurs},
      {22, 0, 0, {26, 2}, HauteurGrandCurs},
      {22, 50, 50, {26, 2}, HauteurGrandCurs},
  };
  int precedente = CaseActive;
  for (const Cas& c : cas) {
    Cliquer(c.cell, c.x, c.y);
    EXPECT_EQ(CaseActive, c.cell);
    EXPECT_EQ(Case(c.cell).CoordX(), c.x);
    EXPECT_EQ(Case(c.cell).CoordY(), c.y);
    EXPECT_EQ(Barres(c.cell, c.hauteur), (Positions{c.barre})) << c.cell << " at " << c.x << "," << c.y;
    EXPECT_EQ(Compter(c.cell, platform::clBlack), c.hauteur) << "one bar only";
    if (precedente != c.cell) {
      EXPECT_EQ(Compter(precedente, platform::clBlack), 0);
    }
    precedente = c.cell;
  }
}

TEST_F(Clavier, AClickOnAGivenChangesNothing) {
  LoadGivens("..7");
  Remplir(1, "34");
  Cliquer(1, 40, 40);
  const auto image1 = Image(1), image2 = Image(2);
  for (auto b : {platform::mbLeft, platform::mbRight, platform::mbMiddle}) {
    Cliquer(2, 5, 5, b);
    EXPECT_EQ(CaseActive, 1);
    EXPECT_EQ(Image(1), image1);
    EXPECT_EQ(Image(2), image2);
    EXPECT_EQ(Case(1).CoordX(), 40);
  }
  // A digit still goes to the current cell.
  Taper(Chiffre(5));
  EXPECT_EQ(Case(1).GetAfficher(), "345");
  EXPECT_EQ(Case(2).GetAfficher(), "7");
}

TEST_F(Clavier, RightAndMiddleButtonsActAsTheLeft) {
  Remplir(60, "19");
  for (auto b : {platform::mbRight, platform::mbMiddle, platform::mbLeft}) {
    Cliquer(0);
    for (platform::TShiftState s : {0u, unsigned(platform::ssShift | platform::ssCtrl)}) {
      Case(60).Img().MouseDown(b, s, 40, 40);
      EXPECT_EQ(CaseActive, 60) << b;
      EXPECT_EQ(Barres(60, HauteurPetitCurs), (Positions{{46, 32}})) << b;
      EXPECT_EQ(Compter(0, platform::clBlack), 0);
      Case(60).Img().MouseDown(b, s, 0, 0);
      EXPECT_EQ(Barres(60, HauteurPetitCurs), (Positions{{3, 2}})) << "clicking the current cell moves its bar";
    }
  }
}

// A press as the X server delivers it: to the grid panel's window, at a point
// of the panel; the cell under it receives the click in its own pixels.
void Presser(TForm1& f, int x, int y, guint bouton) {
  GdkEvent* ev = gdk_event_new(GDK_BUTTON_PRESS);
  ev->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(f.Panel1().Handle())));
  ev->button.send_event = TRUE;
  ev->button.time = GDK_CURRENT_TIME;
  ev->button.x = x;
  ev->button.y = y;
  ev->button.button = bouton;
  ev->button.device = gdk_device_get_core_pointer();
  gtk_main_do_event(ev);
  gdk_event_free(ev);
}

TEST_F(Clavier, AClickOnThePanelReachesTheCellUnderThePointer) {
  Charger(std::string(80, '.') + "5");  // cell 80 a given
  Remplir(60, "19");
  const struct {
    int x, y;
    guint bouton;
    int caseActive, coordX, coordY;
  } cas[] = {
      {168 + 30, 168 + 20, 1, 30, 30, 20},  // cell 30 starts at 168, 168
      {333 + 40, 333 + 40, 3, 60, 40, 40},  // the right button acts alike
      {3, 3, 2, 0, 0, 0},                   // the first pixel of cell 0
      {55, 10, 1, 0, 0, 0},                 // a grid line: no cell
      {441 + 5, 441 + 5, 1, 0, 0, 0},       // a given: nothing
  };
  for (const auto& k : cas) {
    Presser(*form, k.x, k.y, k.bouton);
    EXPECT_EQ(CaseActive, k.caseActive) << k.x << "," << k.y;
    EXPECT_EQ(Case(k.caseActive).CoordX(), k.coordX) << k.x << "," << k.y;
    EXPECT_EQ(Case(k.caseActive).CoordY(), k.coordY) << k.x << "," << k.y;
  }
}

// The cells are built on the first paint; a key that comes before it (typed
// ahead while the window appears) has no cell to act on.
class AvantLePremierAffichage : public WorkbenchTest {};

TEST_F(AvantLePremierAffichage, AKeyDoesNothing) {
  delete new TForm1();  // the first run writes the store: this start builds the key table
  form = new TForm1();
  ASSERT_TRUE(PremierAffichage);
  ASSERT_GE(TForm1::dichotoWord(TableLocaleTouches, Chiffre(5)), 0);
  for (uint16_t code : {Chiffre(5), kTab, kGauche, kBksp, kSuppr, kSlash, kSurbrillance, Chiffre(3), kPlus,
                        Chiffre(4), kNTuples, Chiffre(1)})
    form->KeyDown(code, 0);
  form->KeyDown(kTab, platform::ssShift);
  form->Show();
  for (int i = 0; i < 200 && PremierAffichage; ++i) Pump(10);
  ASSERT_FALSE(PremierAffichage);
  EXPECT_EQ(GridOf(), std::string(81, '.'));
  EXPECT_EQ(CaseActive, 0);
  EXPECT_EQ(nbADefaire, 0);
}
