// The preferences dialog: loading, the font layouts and the cell size, the
// colour fields, OK and "Annuler", and what the main window does afterwards.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <variant>

#include "platform/registry.h"
#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"
#include "workbench/parametrage_form.h"

using namespace harness;
using namespace parametrage;
using platform::mrCancel;
using platform::mrOk;

namespace {

// Answers the colour dialog from its own queue: a colour chosen, or a cancel
// when the entry is negative; the other boxes as the recording responder does.
class Repondeur : public RecordingResponder {
public:
  std::deque<int64_t> couleurs;
  int Answer(const platform::ShownDialog& s, std::string& chosen) override {
    if (s.kind != platform::ShownDialog::Colour) return RecordingResponder::Answer(s, chosen);
    shown.push_back(s);
    if (couleurs.empty()) return mrCancel;
    const int64_t c = couleurs.front();
    couleurs.pop_front();
    if (c < 0) return mrCancel;
    chosen = std::to_string(c);
    return mrOk;
  }
};

// Everything the dialog may commit, for comparing before and after.
struct Reglages {
  std::vector<int64_t> nombres;
  std::vector<std::string> textes;
  bool operator==(const Reglages& o) const { return nombres == o.nombres && textes == o.textes; }
};

Reglages Releve() {
  Reglages r;
  r.nombres = {DimCase, dimBord, dimBordRight, dimEtroit, dimLarge, TailleHorizontaleForm,
               TailleVerticaleForm, CouleurGrand, CouleurPetit, CouleurFixe, CouleurSurbrillance,
               CouleurTuple1, CouleurNonTuple, CouleurTuple2, CouleurTuple3, CouleurTuple4,
               CouleurHorsJeu, TailPoliceGrand, BoldGrand, SizeXGrandChiffre, SizeYGrandChiffre,
               PosXGrandChiffre, PosYGrandChiffre, CntrXGrandChiffre, PosXGrandCurs0, PosXGrandCurs1,
               PosYGrandCurs, HauteurGrandCurs, TailPolicePetit, BoldPetit, SizeXPetitChiffre,
               SizeYPetitChiffre, CntrXPetitChiffreG, CntrXPetitChiffreM, CntrXPetitChiffreD,
               HauteurPetitCurs, EspaceLettreAvecGrille, VerifSequentiels, AfficherlettresChiffres,
               PrtLargeurTotale, PrtTraitEpais, PrtTraitFin, PrtLargeurCase, PrtFont_Taille_Pb,
               PrtFont_Taille_Petit, PrtFont_Taille_Grand, PrtMargeHaute, PrtTop_Nom_Pb};
  for (int d = 1; d <= 9; ++d) r.nombres.push_back(PosXChiffre[size_t(d)]), r.nombres.push_back(PosYChiffre[size_t(d)]);
  for (int32_t v : PosXPetitCurs) r.nombres.push_back(v);
  for (int32_t v : PosYPetitCurs) r.nombres.push_back(v);
  r.textes = {PoliceGrandCaracteres, PolicePetitCaracteres, PrtPolice};
  return r;
}

// A double click on an image control, as GTK receives it from the X server:
// two presses, then the double press.
void DoubleClic(platform::TImage& img) {
  for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE, GDK_BUTTON_PRESS, GDK_2BUTTON_PRESS,
                                  GDK_BUTTON_RELEASE}) {
    GdkEvent* ev = gdk_event_new(type);
    ev->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(img.Handle())));
    ev->button.send_event = TRUE;
    ev->button.time = GDK_CURRENT_TIME;
    ev->button.button = 1;
    ev->button.x = 10;
    ev->button.y = 10;
    gtk_main_do_event(ev);
    gdk_event_free(ev);
  }
}

// The user clicks into a field, replaces its text by typing, and leaves it
// with Tab.
void Saisir(TForm3& dlg, const std::string& champ, const std::string& texte) {
  platform::TEdit e = dlg.Champ(champ);
  Focus(dlg, true);
  gtk_widget_grab_focus(e.Handle());
  e.SetText("");
  // No event loop in between: the display's own focus changes, which other
  // tests' windows cause, must not reach the field while it is being typed.
  for (const char c : texte) Touche(dlg, gdk_unicode_to_keyval(gunichar(c)));
  ASSERT_EQ(e.Text(), texte);
  Touche(dlg, GDK_Tab);
}

bool MoniteurVide(platform::TImage& m) {
  const platform::TPicture& p = m.Picture();
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x)
      if (p.Pixel(x, y) != platform::clWhite) return false;
  return true;
}

// Whether anything but white is drawn in the box.
bool EncreDans(const platform::TPicture& p, int x, int y, int w, int h) {
  for (int j = std::max(y, 0); j < std::min(y + h, p.Height()); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, p.Width()); ++i)
      if (p.Pixel(i, j) != platform::clWhite) return true;
  return false;
}

// Reads the number stored for a value of the settings key.
int32_t Stocke(const std::string& nom) {
  platform::TRegistry reg;
  EXPECT_TRUE(reg.OpenKey("Software\\CarreluneLaz", false));
  return reg.ReadInteger(nom).value_or(-999999);
}

class Preferences : public WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    platform::SetDialogResponder(&repondeur);
  }
  void TearDown() override {
    platform::SetModalFormHook(nullptr);
    WorkbenchTest::TearDown();
  }
  // The main window of a later start, nothing shown yet.
  void Demarrer() {
    StartForm();
    repondeur.shown.clear();
  }
  // Opens the dialog through its menu item; `agir` works in it and ends it.
  void Ouvrir(const std::function<void(TForm3&)>& agir) {
    EXPECT_TRUE(OuvrirPreferences(*form, agir)) << "the dialog was not shown";
  }
  Repondeur repondeur;
};

}  // namespace

// --- The computations ----------------------------------------------------------

TEST(Disposition, CandidatesFromMeasuredDigit) {
  struct Cas {
    int32_t S, SX, SY;
    std::array<int32_t, 3> colonnes, rangees;
    TPosXCurs curseurs;
  };
  const Cas cas[] = {
      {52, 7, 16, {8, 23, 38}, {1, 18, 35}, {4, 19, 34, 48}},
      // A font too wide for the cell: negative gaps are kept, not refused.
      {52, 20, 16, {-2, 16, 34}, {1, 18, 35}, {-1, 17, 35, 53}},
  };
  for (const Cas& c : cas) {
    const TDispositionPetit d = DisposerPetitsChiffres(c.S, c.SX, c.SY);
    for (int chiffre = 1; chiffre <= 9; ++chiffre) {
      EXPECT_EQ(d.PosX[size_t(chiffre)], c.colonnes[size_t((chiffre - 1) % 3)]) << c.SX << " digit " << chiffre;
      EXPECT_EQ(d.PosY[size_t(chiffre)], c.rangees[size_t((chiffre - 1) / 3)]) << c.SX << " digit " << chiffre;
    }
    EXPECT_EQ(d.PosXCurs, c.curseurs) << c.SX;
    EXPECT_EQ(d.PosYCurs, (TPosYCurs{c.rangees[0], c.rangees[1], c.rangees[2]}));
    EXPECT_EQ(d.CntrXG, 13);
    EXPECT_EQ(d.CntrXM, 26);
    EXPECT_EQ(d.CntrXD, 39);
    EXPECT_EQ(d.Hauteur, 16);
  }
}

TEST(Disposition, BigDigitCentredWithItsBars) {
  const struct {
    int32_t SX, x;
  } cas[] = {{22, 15}, {25, 14}};
  for (const auto& c : cas) {
    const TDispositionGrand d = DisposerGrandChiffre(52, c.SX, 45);
    EXPECT_EQ(d.CntrX, 26);
    EXPECT_EQ(d.PosX, c.x);
    EXPECT_EQ(d.PosY, 3);
    EXPECT_EQ(d.PosXCurs0, 7);
    EXPECT_EQ(d.PosXCurs1, 45);
    EXPECT_EQ(d.PosYCurs, 3);
    EXPECT_EQ(d.Hauteur, 45);
  }
}

TEST(Disposition, CellSizeFollowsTheWindowWidth) {
  const struct {
    int32_t W, c, G;
  } cas[] = {
      {100, 10, 92}, {400, 39, 366}, {500, 49, 458}, {551, 52, 495},  {600, 57, 540},
      {700, 69, 651}, {800, 79, 750}, {1000, 99, 935},
      // Narrower windows hold no usable grid: they get the narrowest one's cells.
      {93, 10, 92}, {50, 10, 92}, {0, 10, 92}, {-400, 10, 92},
      // Wider ones, up to those whose sizes would not fit in 32 bits, get the
      // widest one's cells.
      {4000, DimCasePourLargeur(4000), TailleGrille(DimCasePourLargeur(4000))},
      {100000, DimCasePourLargeur(4000), TailleGrille(DimCasePourLargeur(4000))},
      {23860930, DimCasePourLargeur(4000), TailleGrille(DimCasePourLargeur(4000))},
      {2147483647, DimCasePourLargeur(4000), TailleGrille(DimCasePourLargeur(4000))},
  };
  EXPECT_GT(DimCasePourLargeur(4000), 300);
  EXPECT_LT(TailleGrille(DimCasePourLargeur(4000)), 4000);
  for (const auto& k : cas) {
    EXPECT_EQ(DimCasePourLargeur(k.W), k.c) << k.W;
    EXPECT_EQ(TailleGrille(k.c), k.G) << k.W;
  }
}

TEST(CouleursTexte, ConversionAndHexadecimalText) {
  const std::pair<const char*, const char*> conv[] = {
      {"$FFA500", "$00A5FF"}, {"$00A5FF", "$FFA500"}, {"FF0000", "$000F0"},
      {"$12", "$12"},         {"", "$"},              {"$123456789", "$563412"},
  };
  for (const auto& c : conv) EXPECT_EQ(TForm3::ConvertirRGB_BGR(c.first), c.second) << c.first;
  const std::pair<int32_t, const char*> hexa[] = {
      {0, "$000000"}, {0xABC, "$000ABC"}, {0xFF8000, "$FF8000"}, {0x1234567, "$1234567"}, {-1, "$FFFFFFFF"}};
  for (const auto& h : hexa) EXPECT_EQ(TexteHexa(h.first), h.second) << h.first;
}

// --- The dialog -------------------------------------------------------------------

TEST_F(Preferences, LoadsEveryControlFromTheSettings) {
  Demarrer();
  VerifSequentiels = false;
  AfficherlettresChiffres = true;
  CouleurTuple2 = 0x00A5FF;  // orange, red in the low byte
  PrtPolice = "Serif";
  PrtMargeHaute = 700;
  EspaceLettreAvecGrille = 4;
  BoldGrand = true;
  BoldPetit = false;
  const Reglages avant = Releve();
  Ouvrir([](TForm3& d) {
    EXPECT_EQ(d.Caption(), "Page de paramétrage");
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(d.Window()));
    EXPECT_EQ(focus, d.btAnnuler().Handle()) << (focus ? platform::TControl(focus).Name() : "none");
    EXPECT_EQ(d.Width(), 903);
    EXPECT_EQ(d.Height(), 567);
    EXPECT_FALSE(ResizingForm);
    EXPECT_FALSE(d.chkVerifSequentiel().Checked());
    EXPECT_TRUE(d.chkAfficherLettresChiffres().Checked());
    EXPECT_EQ(d.Champ("txtTailleFenetre").Text(), "551");
    // The colour fields in two columns of five, each swatch beside its field.
    const struct {
      int i, champX, y;
    } places[] = {{0, 180, 12}, {4, 180, 124}, {5, 587, 12}, {6, 587, 40}, {8, 587, 96}, {9, 587, 124}};
    for (const auto& p : places) {
      EXPECT_EQ(d.ChampCouleur(p.i).Left(), p.champX) << TForm3::NomCouleur(p.i);
      EXPECT_EQ(d.ChampCouleur(p.i).Top(), p.y) << TForm3::NomCouleur(p.i);
      EXPECT_EQ(d.Echantillon(p.i).Left(), p.champX + 96 + 16) << TForm3::NomCouleur(p.i);
      EXPECT_EQ(d.Echantillon(p.i).Top(), p.y) << TForm3::NomCouleur(p.i);
      EXPECT_EQ(d.Echantillon(p.i).Width(), 80);
      EXPECT_EQ(d.Echantillon(p.i).Height(), 23);
    }
    EXPECT_EQ(d.MoniteurGrand().Left(), 576);
    EXPECT_EQ(d.MoniteurPetit().Left(), 771);
    EXPECT_EQ(d.ChampCouleur(5).Text(), "$FFA500");
    EXPECT_EQ(d.Echantillon(5).Picture().Pixel(40, 11), 0x00A5FFu);
    EXPECT_EQ(d.ChampCouleur(2).Text(), "$0000FF");
    EXPECT_EQ(d.Echantillon(2).Picture().Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(d.Champ("txtFontGd").Text(), "DejaVu Sans Mono");
    EXPECT_EQ(d.Champ("txtSizeFontGd").Text(), "30");
    EXPECT_EQ(d.Champ("txtSizeFontPt").Text(), "12");
    EXPECT_TRUE(d.chkFontGd().Checked());
    EXPECT_FALSE(d.chkFontPt().Checked());
    EXPECT_EQ(d.Champ("EditNomPolice").Text(), "Serif");
    EXPECT_EQ(d.Champ("EditVPosiGrille").Text(), "700");
    EXPECT_EQ(d.Champ("EditLargeurImpr").Text(), "1023");
    EXPECT_EQ(d.Champ("TxtEspLettreGrille").Text(), "4");
    for (const char* id : TForm3::ControlesPolice) EXPECT_TRUE(d.Control(id).Enabled()) << id;
    // Ticking the bold box at loading laid the big digit out; the candidates not.
    EXPECT_EQ(d.MoniteurGrand().Picture().Width(), 52);
    EXPECT_EQ(d.MoniteurPetit().Picture().Height(), 52);
    EXPECT_FALSE(MoniteurVide(d.MoniteurGrand()));
    EXPECT_TRUE(MoniteurVide(d.MoniteurPetit()));
    EXPECT_EQ(tmpPoliceGrandCaracteres, "DejaVu Sans Mono");
    EXPECT_EQ(tmpTailPoliceGrand, 30);
    // The sample: the digit in its place, a bar on each side as tall as the digit.
    const platform::TPicture& g = d.MoniteurGrand().Picture();
    EXPECT_TRUE(EncreDans(g, tmpPosXGrandChiffre, tmpPosYGrandChiffre, tmpSizeXGrandChiffre, tmpSizeYGrandChiffre));
    for (const int32_t x : {tmpPosXGrandCurs0, tmpPosXGrandCurs1}) {
      EXPECT_EQ(g.Pixel(x, tmpPosYGrandCurs), platform::clBlack) << x;
      EXPECT_EQ(g.Pixel(x, tmpPosYGrandCurs + tmpHauteurGrandCurs - 1), platform::clBlack) << x;
      EXPECT_EQ(g.Pixel(x, tmpPosYGrandCurs + tmpHauteurGrandCurs), platform::clWhite) << x;
    }
    EXPECT_TRUE(tmpPolicePetitCaracteres.empty());
    // Coming back to the dialog does not load it again.
    d.Champ("EditVPosiGrille").SetText("1");
    d.OnActivate();
    EXPECT_EQ(d.Champ("EditVPosiGrille").Text(), "1");
    d.btAnnuler().Click();
  });
  EXPECT_EQ(Releve(), avant);
  EXPECT_TRUE(repondeur.shown.empty());
}

TEST_F(Preferences, OkAtOnceCommitsTheMeasuredCandidateLayoutAndSaves) {
  Demarrer();
  tabCase[12]->SetAfficher("5");
  tabCase[13]->SetAfficher("178");
  CaseActive = 13;
  const Reglages avant = Releve();
  int32_t SX = 0, SY = 0;
  Ouvrir([&](TForm3& d) {
    // Default settings: the bold candidate font was laid out at loading.
    EXPECT_FALSE(MoniteurVide(d.MoniteurPetit()));
    EXPECT_TRUE(MoniteurVide(d.MoniteurGrand()));
    SX = tmpSizeXPetitChiffre;
    SY = tmpSizeYPetitChiffre;
    // Four sample bars: slot 0 on row 0, slot 3 on row 1, slots 2 and 1 on row 2.
    const platform::TPicture& m = d.MoniteurPetit().Picture();
    const int barres[4][2] = {{0, 0}, {3, 1}, {2, 2}, {1, 2}};
    for (const auto& b : barres)
      EXPECT_EQ(m.Pixel(tmpPosXPetitCurs[size_t(b[0])], tmpPosYPetitCurs[size_t(b[1])] + SY / 2), platform::clBlack)
          << b[0] << "," << b[1];
    for (int c = 1; c <= 9; ++c)
      EXPECT_TRUE(EncreDans(m, tmpPosXChiffre[size_t(c)], tmpPosYChiffre[size_t(c)], SX, SY)) << c;
    d.btOk().Click();
  });
  // The toolkit's own measure of "9" in the font, not the stored defaults.
  platform::TPicture mesure;
  mesure.Font = {"DejaVu Sans Mono", 12, true, platform::clBlack};
  EXPECT_EQ(SX, mesure.TextWidth("9"));
  EXPECT_EQ(SY, mesure.TextHeight("9"));
  const TDispositionPetit attendu = DisposerPetitsChiffres(52, SX, SY);
  EXPECT_EQ(SizeXPetitChiffre, SX);
  EXPECT_EQ(SizeYPetitChiffre, SY);
  EXPECT_EQ(PosXChiffre, attendu.PosX);
  EXPECT_EQ(PosYChiffre, attendu.PosY);
  EXPECT_EQ(PosXPetitCurs, attendu.PosXCurs);
  EXPECT_EQ(PosYPetitCurs, attendu.PosYCurs);
  EXPECT_EQ(HauteurPetitCurs, SY);
  EXPECT_NE(PosXChiffre, DfltPosXChiffre);
  // Nothing else moved: the big digit keeps its stored layout.
  Reglages apres = Releve();
  EXPECT_EQ(PosXGrandChiffre, DfltPosXGrandChiffre);
  EXPECT_EQ(HauteurGrandCurs, DfltHauteurGrandCurs);
  EXPECT_EQ(DimCase, 52);
  EXPECT_EQ(form->Width(), 551);
  EXPECT_FALSE(ResizingForm);
  EXPECT_EQ(apres.textes, avant.textes);
  // Saved, and the cells drawn with the new candidate places.
  EXPECT_EQ(Stocke("PosXChiffre1"), attendu.PosX[1]);
  EXPECT_EQ(Stocke("SizeYPetitChiffre"), SY);
  EXPECT_EQ(Stocke("PosXGrandChiffre"), DfltPosXGrandChiffre);
  EXPECT_EQ(tabCase[13]->GetAfficher(), "178");
  EXPECT_EQ(tabCase[12]->GetAfficher(), "5");
  // Candidate 1 is drawn in its new place, and nothing where 2 would stand.
  const platform::TPicture& p = tabCase[13]->Img().Picture();
  EXPECT_TRUE(EncreDans(p, PosXChiffre[1], PosYChiffre[1], SX, SY));
  EXPECT_FALSE(EncreDans(p, PosXChiffre[2], PosYChiffre[2], SX, SY));
  EXPECT_EQ(tabCase[13]->CoordX(), 0);
  EXPECT_EQ(tabCase[13]->CoordY(), 0);
}

TEST_F(Preferences, NewWidthRebuildsTheGridAtTheCellSizeItGives) {
  Demarrer();
  LoadGivens("1...............................................................................9");
  tabCase[40]->SetAfficher("2468");
  tabCase[40]->SetIgnorer("3");
  ProblemeModifie = true;
  Ouvrir([](TForm3& d) {
    d.Champ("txtSizeFontPt").SetText("20");  // dropped: the size follows the cell
    Saisir(d, "txtTailleFenetre", "600");
    for (const char* id : TForm3::ControlesPolice) EXPECT_FALSE(d.Control(id).Enabled()) << id;
    d.btOk().Click();
    // The monitors follow the new cell size.
    EXPECT_EQ(d.MoniteurGrand().Picture().Width(), 57);
    EXPECT_EQ(d.MoniteurPetit().Picture().Height(), 57);
    EXPECT_EQ(d.MoniteurPetit().Width(), 57);
  });
  EXPECT_EQ(DimCase, 57);
  EXPECT_EQ(std::vector<int32_t>({dimBord, dimBordRight, dimEtroit, dimLarge}), std::vector<int32_t>({3, 2, 2, 5}));
  EXPECT_EQ(TailleHorizontaleForm, 600);
  EXPECT_EQ(TailleVerticaleForm, 600);
  EXPECT_EQ(TailPolicePetit, 10);
  EXPECT_EQ(TailPoliceGrand, 34);
  EXPECT_EQ(PolicePetitCaracteres, "DejaVu Sans Mono");
  EXPECT_TRUE(BoldPetit);
  EXPECT_FALSE(BoldGrand);
  EXPECT_EQ(CntrXGrandChiffre, 28);
  // The grid is rebuilt at the new size, every cell keeping its contents.
  EXPECT_EQ(form->Width(), 600);
  EXPECT_EQ(form->Height(), 600);
  EXPECT_EQ(form->Panel1().Width(), 540);
  EXPECT_EQ(tabCase[0]->Img().Width(), 57);
  EXPECT_EQ(tabCase[1]->Img().Left(), 3 + 57 + 2);
  EXPECT_EQ(tabCase[3]->Img().Left(), 3 + 3 * 57 + 2 * 2 + 5);
  EXPECT_EQ(tabCase[80]->Img().Picture().Width(), 57);
  EXPECT_EQ(GridOf().front(), '1');
  EXPECT_EQ(GridOf().back(), '9');
  EXPECT_TRUE(tabCase[0]->GetFixe());
  EXPECT_EQ(tabCase[40]->GetAfficher(), "2468");
  EXPECT_EQ(tabCase[40]->GetIgnorer(), "3");
  EXPECT_TRUE(ProblemeModifie);
  EXPECT_EQ(Stocke("DimCase"), 57);
  EXPECT_EQ(Stocke("TailleVerticaleForm"), 600);
  EXPECT_EQ(Stocke("TaillePoliceGrand"), 34);
}

TEST_F(Preferences, StoredWidthTypedAgainDoesNotResize) {
  Demarrer();
  Ouvrir([](TForm3& d) {
    Saisir(d, "txtTailleFenetre", "551");
    EXPECT_TRUE(d.Control("txtFontGd").Enabled());
    Saisir(d, "txtTailleFenetre", "700");
    Saisir(d, "txtTailleFenetre", "551");
    // Once disabled in this opening, they stay so.
    EXPECT_FALSE(d.Control("txtFontGd").Enabled());
    Saisir(d, "txtTailleFenetre", "six");
    d.Champ("txtTailleFenetre").SetText("551");
    d.btOk().Click();
  });
  EXPECT_EQ(repondeur.Texts(), std::vector<std::string>{"« six » n'est pas un entier valide"});
  EXPECT_FALSE(ResizingForm);
  EXPECT_EQ(DimCase, 52);
  EXPECT_EQ(tabCase[0]->Img().Width(), 52);
}

TEST_F(Preferences, TypedColoursAreNormalisedAndCommitted) {
  Demarrer();
  const struct {
    int champ;
    const char* tape;
    const char* montre;
    platform::TColor peint;
    int32_t* reglage;
  } cas[] = {
      {0, "$ff8000", "$FF8000", 0x0080FF, &CouleurFixe},
      {1, "255", "$0000FF", 0xFF0000, &CouleurGrand},
      {2, "$1234567", "$1234567", 0x563412, &CouleurPetit},
      {3, "-1", "$FFFFFFFF", 0xFFFFFF, &CouleurSurbrillance},
      {4, "$abc", "$000ABC", 0xBC0A00, &CouleurTuple1},
  };
  Ouvrir([&](TForm3& d) {
    for (const auto& c : cas) {
      Saisir(d, std::string("clr") + TForm3::NomCouleur(c.champ) + "Val", c.tape);
      EXPECT_EQ(d.ChampCouleur(c.champ).Text(), c.montre) << c.tape;
      EXPECT_EQ(d.Echantillon(c.champ).Picture().Pixel(79, 22), c.peint) << c.tape;
    }
    // What is not an integer is refused and left as typed; the swatch keeps its colour.
    for (const char* faux : {"", "rouge", "$FG0000", "$FF0000 "}) {
      repondeur.shown.clear();
      Saisir(d, "clrHorsJeuVal", faux);
      ASSERT_EQ(repondeur.shown.size(), 1u) << faux;
      EXPECT_EQ(repondeur.shown[0].kind, platform::ShownDialog::Error);
      EXPECT_EQ(repondeur.shown[0].text, std::string("« ") + faux + " » n'est pas un entier valide");
      EXPECT_EQ(d.ChampCouleur(9).Text(), faux);
      EXPECT_EQ(d.Echantillon(9).Picture().Pixel(3, 3), 0u) << faux;
    }
    // Another window taking the focus is no exit from the field.
    repondeur.shown.clear();
    platform::TEdit e = d.ChampCouleur(9);
    Focus(d, true);
    gtk_widget_grab_focus(e.Handle());
    e.SetText("rouge");
    Focus(d, false);
    EXPECT_TRUE(repondeur.shown.empty());
    Focus(d, true);
    d.ChampCouleur(9).SetText("$000000");
    d.btOk().Click();
  });
  EXPECT_EQ(CouleurFixe, 0x0080FF);       // red 255, green 128, blue 0
  EXPECT_EQ(CouleurGrand, 0xFF0000);      // blue 255
  EXPECT_EQ(CouleurPetit, 0x563412);      // the six digits 123456 as red, green, blue
  EXPECT_EQ(CouleurSurbrillance, 0xFFFFFF);
  EXPECT_EQ(CouleurTuple1, 0xBC0A00);
  EXPECT_EQ(Stocke("CouleurFixe"), 0x0080FF);
  // The cells are drawn in the new colours.
  tabCase[5]->SetAfficher("7");
  tabCase[5]->SetFixe(true);
  tabCase[5]->fonctionAfficher();
  const platform::TPicture& p = tabCase[5]->Img().Picture();
  bool orange = false;
  for (int y = 0; y < p.Height() && !orange; ++y)
    for (int x = 0; x < p.Width() && !orange; ++x) orange = p.Pixel(x, y) == 0x0080FFu;
  EXPECT_TRUE(orange);
}

TEST_F(Preferences, ColourDialogStartsBlackThenAtTheLastChoice) {
  Demarrer();
  repondeur.couleurs = {-1, 0x0000FF, 0x00A5FF};
  Ouvrir([](TForm3& d) {
    EXPECT_EQ(d.ChampCouleur(3).Text(), "$FF0000");
    d.Echantillon(1).DblClick();  // cancelled
    EXPECT_EQ(d.ChampCouleur(1).Text(), "$008000");
    EXPECT_EQ(d.Echantillon(1).Picture().Pixel(1, 1), 0x008000u);
    DoubleClic(d.Echantillon(0));  // pure red
    EXPECT_EQ(d.ChampCouleur(0).Text(), "$FF0000");
    EXPECT_EQ(d.Echantillon(0).Picture().Pixel(1, 1), 0x0000FFu);
    d.Echantillon(8).DblClick();  // orange
    EXPECT_EQ(d.ChampCouleur(8).Text(), "$FFA500");
    d.btOk().Click();
  });
  ASSERT_EQ(repondeur.shown.size(), 3u);
  EXPECT_EQ(repondeur.shown[0].colour, 0u);  // black, whatever the field held
  EXPECT_EQ(repondeur.shown[1].colour, 0u);
  EXPECT_EQ(repondeur.shown[2].colour, 0x0000FFu);
  EXPECT_EQ(CouleurFixe, 0x0000FF);
  EXPECT_EQ(CouleurNonTuple, 0x00A5FF);
  EXPECT_EQ(CouleurGrand, DfltCouleurGrand);
}

TEST_F(Preferences, ParDefautPutsTheDefaultsInTheControlsOnly) {
  for (const int fin : {mrCancel, mrOk}) {
    SCOPED_TRACE(fin);
    Demarrer();
    CouleurTuple3 = 0x123456;
    VerifSequentiels = false;
    PrtLargeurCase = 90;
    PrtPolice = "Serif";
    EspaceLettreAvecGrille = 7;
    TailPolicePetit = 14;
    BoldPetit = false;
    BoldGrand = true;
    const Reglages avant = Releve();
    Ouvrir([fin](TForm3& d) {
      d.Champ("TxtEspLettreGrille").SetText("9");
      d.btParDflt().Click();
      const char* const textes[TForm3::NbCouleurs] = {"$000000", "$008000", "$0000FF", "$FF0000", "$00FF00",
                                                      "$FFA500", "$00FFFF", "$FF00FF", "$818181", "$000000"};
      for (int i = 0; i < TForm3::NbCouleurs; ++i) EXPECT_EQ(d.ChampCouleur(i).Text(), textes[i]) << i;
      EXPECT_EQ(d.Echantillon(6).Picture().Pixel(5, 5), 0xFFFF00u);
      EXPECT_TRUE(d.chkVerifSequentiel().Checked());
      EXPECT_FALSE(d.chkFontGd().Checked());
      EXPECT_TRUE(d.chkFontPt().Checked());
      EXPECT_EQ(d.Champ("txtSizeFontPt").Text(), "12");
      EXPECT_EQ(d.Champ("EditLargeurCase").Text(), "107");
      EXPECT_EQ(d.Champ("EditNomPolice").Text(), "DejaVu Sans Mono");
      EXPECT_EQ(d.Champ("TxtEspLettreGrille").Text(), "9");
      EXPECT_FALSE(MoniteurVide(d.MoniteurGrand()));
      EXPECT_FALSE(MoniteurVide(d.MoniteurPetit()));
      (fin == mrOk ? d.btOk() : d.btAnnuler()).Click();
    });
    if (fin == mrCancel) {
      EXPECT_EQ(Releve(), avant);
    } else {
      EXPECT_EQ(CouleurTuple3, DfltCouleurTuple3);
      EXPECT_TRUE(VerifSequentiels);
      EXPECT_EQ(PrtLargeurCase, DftPrtLargeurCase);
      EXPECT_EQ(PrtPolice, DftPrtPolice);
      EXPECT_EQ(EspaceLettreAvecGrille, 9);
      EXPECT_EQ(TailPolicePetit, 12);
      EXPECT_TRUE(BoldPetit);
      EXPECT_EQ(TailPoliceGrand, 30);
      EXPECT_FALSE(BoldGrand);
      platform::TPicture mesure;
      mesure.Font = {"DejaVu Sans Mono", 30, false, platform::clBlack};
      EXPECT_EQ(SizeXGrandChiffre, mesure.TextWidth("9"));
      EXPECT_EQ(PosXGrandChiffre, 26 - mesure.TextWidth("9") / 2);
      EXPECT_EQ(Stocke("PrtLargeurCase"), DftPrtLargeurCase);
    }
    CloseForm();
  }
}

TEST_F(Preferences, BadPrintFieldStopsTheCommitThereButTheDialogCloses) {
  Demarrer();
  tabCase[0]->SetAfficher("4");
  Ouvrir([](TForm3& d) {
    d.chkVerifSequentiel().SetChecked(false);
    d.ChampCouleur(0).SetText("$00FF00");
    d.Champ("EditLargeurImpr").SetText("999");
    d.Champ("EditNomPolice").SetText("");
    d.Champ("EditTaillePolicePb").SetText("abc");
    d.Champ("EditTaillePolicePetit").SetText("8");
    d.Champ("TxtEspLettreGrille").SetText("6");
    d.btOk().Click();
  });
  EXPECT_EQ(repondeur.Texts(), std::vector<std::string>{"« abc » n'est pas un entier valide"});
  EXPECT_FALSE(VerifSequentiels);
  EXPECT_EQ(CouleurFixe, 0x00FF00);
  EXPECT_EQ(PrtLargeurTotale, 999);
  EXPECT_EQ(PrtPolice, "");
  EXPECT_EQ(PrtFont_Taille_Pb, DftPrtFont_Taille_Pb);
  EXPECT_EQ(PrtFont_Taille_Petit, DftPrtFont_Taille_Petit);
  EXPECT_EQ(EspaceLettreAvecGrille, DfltEspaceLettresAvecGrilles);
  // Closed with OK all the same: what was committed is saved.
  EXPECT_EQ(Stocke("PrtLargeurTotale"), 999);
  EXPECT_EQ(Stocke("VerifSequentiels"), 0);
}

TEST_F(Preferences, FontHandlersLayOutOnlyFromAnIntegerSize) {
  Demarrer();
  const Reglages avant = Releve();
  Ouvrir([this](TForm3& d) {
    const int32_t grasSX = tmpSizeXPetitChiffre;
    // Unticking redraws the candidates in a normal weight at once.
    d.chkFontPt().SetChecked(false);
    EXPECT_FALSE(tmpBoldPetit);
    EXPECT_FALSE(MoniteurVide(d.MoniteurPetit()));
    Saisir(d, "txtSizeFontPt", "24");
    EXPECT_EQ(tmpTailPolicePetit, 24);
    EXPECT_GT(tmpSizeXPetitChiffre, grasSX);
    // A size that is no integer: each of the three handlers refuses, nothing moves.
    repondeur.shown.clear();
    Saisir(d, "txtSizeFontPt", "2x");
    Saisir(d, "txtFontPt", "Serif");
    d.chkFontPt().SetChecked(true);
    EXPECT_EQ(repondeur.shown.size(), 3u);
    EXPECT_EQ(tmpTailPolicePetit, 24);
    EXPECT_EQ(tmpPolicePetitCaracteres, "DejaVu Sans Mono");
    EXPECT_FALSE(tmpBoldPetit);
    // The big digit from its own fields, in a font name taken as typed.
    Saisir(d, "txtFontGd", "PoliceInconnue");
    EXPECT_EQ(tmpPoliceGrandCaracteres, "PoliceInconnue");
    EXPECT_FALSE(MoniteurVide(d.MoniteurGrand()));
    d.btAnnuler().Click();
  });
  EXPECT_EQ(Releve(), avant);
}

TEST_F(Preferences, EmptyFontAndSizeZeroLeaveTheStoredCandidateLayout) {
  Demarrer();
  Ouvrir([](TForm3& d) {
    d.Champ("txtFontPt").SetText("");
    Saisir(d, "txtSizeFontPt", "0");
    EXPECT_TRUE(tmpPolicePetitCaracteres.empty());
    EXPECT_EQ(tmpTailPolicePetit, 0);
    d.btOk().Click();
  });
  EXPECT_EQ(PolicePetitCaracteres, DfltPolicePetitCaracteres);
  EXPECT_EQ(TailPolicePetit, DfltTailPolicePetit);
  EXPECT_EQ(PosXChiffre, DfltPosXChiffre);
}

TEST_F(Preferences, CloseBoxCommitsNothing) {
  Demarrer();
  const Reglages avant = Releve();
  Ouvrir([](TForm3& d) {
    d.Champ("EditLargeurImpr").SetText("10");
    d.chkFontPt().SetChecked(false);
    d.Close();
  });
  EXPECT_EQ(Releve(), avant);
}

TEST_F(Preferences, TabVisitsTheControlsInTheirOrder) {
  Demarrer();
  std::vector<std::string> visites;
  Ouvrir([&visites](TForm3& d) {
    Focus(d, true);
    gtk_widget_grab_focus(d.btAnnuler().Handle());
    for (int i = 0; i < 34; ++i) {
      Touche(d, GDK_Tab);
      GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(d.Window()));
      visites.push_back(f ? platform::TControl(f).Name() : "");
    }
    d.btAnnuler().Click();
  });
  const std::vector<std::string> attendu = {
      "btOk", "chkVerifSequentiel", "clrFixeVal", "clrGrandVal", "clrPetitVal", "clrSurbrVal", "clrTuple1Val",
      "clrTuple2Val", "clrNonTupleVal", "clrHorsJeuVal", "clrTuple3Val", "clrTuple4Val", "txtFontGd",
      "txtSizeFontGd", "txtFontPt", "txtSizeFontPt", "chkFontGd", "chkFontPt", "btParDflt",
      "chkAfficherLettresChiffres", "EditLargeurImpr", "EditVPosiGrille", "EditTopNomPb", "EditNomPolice",
      "EditTaillePolicePb", "EditTaillePolicePetit", "EditTaillePoliceGrand", "EditLargeurCase",
      "EditTailleTraitEpais", "EditTailleTraitFin", "txtTailleFenetre", "TxtEspLettreGrille", "btAnnuler", "btOk"};
  EXPECT_EQ(visites, attendu);
}

TEST_F(Preferences, WindowFollowsTheNewSettingsEvenWhenTheyCannotBeSaved) {
  Demarrer();
  tabCase[20]->SetAfficher("36");
  // The settings folder cannot be made: a file stands where its parent should be.
  home.WriteFile("bloque", "");
  setenv("XDG_CONFIG_HOME", (home.Path() + "/bloque/config").c_str(), 1);
  Ouvrir([](TForm3& d) {
    d.Champ("txtTailleFenetre").SetText("700");
    d.btOk().Click();
  });
  ASSERT_FALSE(repondeur.shown.empty());
  EXPECT_EQ(repondeur.shown.back().kind, platform::ShownDialog::Error);
  EXPECT_EQ(DimCase, 69);
  EXPECT_EQ(form->Width(), 700);
  EXPECT_EQ(tabCase[0]->Img().Width(), 69);
  EXPECT_EQ(tabCase[20]->GetAfficher(), "36");
}

// A refused field's box stays up as long as the user reads it, and the
// toolkit keeps running under it (it is modal): the field must have seen its
// focus leave by then. Its cursor, made to blink fast, would otherwise go on
// blinking in a field without the focus, and GTK warns of the focus-out it
// never received.
TEST_F(Preferences, RefusalBoxOpensOnceTheFieldHasSeenItsFocusLeave) {
  struct Lecteur : Repondeur {
    int Answer(const platform::ShownDialog& s, std::string& chosen) override {
      if (s.kind == platform::ShownDialog::Error) Pump(400);
      return Repondeur::Answer(s, chosen);
    }
  } lecteur;
  Demarrer();
  platform::SetDialogResponder(&lecteur);
  GtkSettings* gtk = gtk_settings_get_default();
  gint clignotement = 0;
  g_object_get(gtk, "gtk-cursor-blink-time", &clignotement, nullptr);
  g_object_set(gtk, "gtk-cursor-blink", TRUE, "gtk-cursor-blink-time", 100, nullptr);
  std::vector<std::string> avertissements;
  const auto noter = [](const gchar* domaine, GLogLevelFlags, const gchar* message, gpointer v) {
    static_cast<std::vector<std::string>*>(v)->push_back(std::string(domaine ? domaine : "") + ": " + message);
  };
  const GLogLevelFlags niveaux = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
  std::vector<guint> captures;
  for (const char* domaine : {"Gtk", "Gdk", "GLib", "GLib-GObject"})
    captures.push_back(g_log_set_handler(domaine, niveaux, noter, &avertissements));
  Ouvrir([](TForm3& d) {
    Saisir(d, "txtSizeFontPt", "abc");
    Saisir(d, "clrGrandVal", "vert");
    Saisir(d, "txtTailleFenetre", "large");
    // The focus went on to the next field, which takes what is typed in
    // place of its text, all selected as Tab leaves it.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d.Window())), d.Champ("TxtEspLettreGrille").Handle());
    Touche(d, GDK_KEY_7);
    EXPECT_EQ(d.Champ("TxtEspLettreGrille").Text(), "7");
    d.btAnnuler().Click();
  });
  const char* domaines[] = {"Gtk", "Gdk", "GLib", "GLib-GObject"};
  for (size_t i = 0; i < captures.size(); ++i) g_log_remove_handler(domaines[i], captures[i]);
  g_object_set(gtk, "gtk-cursor-blink-time", clignotement, nullptr);
  platform::SetDialogResponder(&repondeur);
  EXPECT_EQ(lecteur.Texts(), (std::vector<std::string>{"« abc » n'est pas un entier valide",
                                                        "« vert » n'est pas un entier valide",
                                                        "« large » n'est pas un entier valide"}));
  EXPECT_TRUE(avertissements.empty()) << avertissements.front();
}

// Every field that the settings table gives a setting: filled from the
// setting when the dialog opens, and from its default by "Par défaut" (but
// the width and the label spacing, which keep what they hold).
TEST_F(Preferences, EveryFieldOfTheSettingsTableIsFilledAndReset) {
  Demarrer();
  const auto texteAttendu = [](const TReglage& r, bool parDefaut) -> std::string {
    if (const auto* p = std::get_if<TPlage>(&r.valeur)) {
      const int32_t v = parDefaut ? p->defaut : *p->reglage;
      return r.champ.role == TChamp::Couleur ? TForm3::ConvertirRGB_BGR(TexteHexa(v)) : std::to_string(v);
    }
    if (const auto* t = std::get_if<TTexte>(&r.valeur)) return parDefaut ? *t->defaut : *t->reglage;
    const auto& b = std::get<TBooleen>(r.valeur);
    return (parDefaut ? b.defaut : *b.reglage) ? "coché" : "vide";
  };
  int montres = 0;
  // Every setting shown, off its default.
  for (const TReglage& r : TableDesReglages()) {
    if (r.champ.role == TChamp::Aucun) continue;
    ++montres;
    if (const auto* p = std::get_if<TPlage>(&r.valeur)) *p->reglage = p->defaut + 3;
    else if (const auto* t = std::get_if<TTexte>(&r.valeur)) *t->reglage = "Serif";
    else if (const auto* b = std::get_if<TBooleen>(&r.valeur)) *b->reglage = !b->defaut;
  }
  EXPECT_EQ(montres, 10 + 2 + 1 + 1 + 6 + 10);
  Ouvrir([&](TForm3& d) {
    const auto texte = [&d](const TReglage& r) -> std::string {
      if (std::holds_alternative<TBooleen>(r.valeur))
        return platform::TCheckBox(d.Control(r.champ.id).Handle()).Checked() ? "coché" : "vide";
      return d.Champ(r.champ.id).Text();
    };
    for (const TReglage& r : TableDesReglages()) {
      if (r.champ.role != TChamp::Aucun) {
        EXPECT_EQ(texte(r), texteAttendu(r, false)) << r.nom;
      }
    }
    d.btParDflt().Click();
    for (const TReglage& r : TableDesReglages()) {
      if (r.champ.role != TChamp::Aucun) {
        EXPECT_EQ(texte(r), texteAttendu(r, r.champ.RemisParDefaut())) << r.nom;
      }
    }
    d.btAnnuler().Click();
  });
  AffecterValeursParDefaut();
}
