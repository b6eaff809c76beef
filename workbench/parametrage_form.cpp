/*
 * Lays out the digits and cursor bars of a grid cell, finds the cell size that fits a window
 * width, and runs the preferences dialog over the settings table. The constructor builds the
 * window, connects the handlers, creates the two monitors and the ten colour swatches, and queues
 * FormCreate. FormActivate fills the controls from the table; each font edit goes through Mesurer
 * and a layout function into the working tmp copies and is drawn on its monitor. OK stores the
 * switches and colours, recomputes the cell for a new width, and copies the working layouts into
 * the live globals. It then commits the print and spacing fields and reports every refusal in one
 * EHorsPlage, raised only after the rest is committed.
 */
#include "workbench/parametrage_form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <variant>

#include "platform/strtoint.h"

using namespace parametrage;
using platform::IntToStr;
using platform::StrToInt;

namespace parametrage {

// The bars sit halfway between each cell edge and the digit and span its height. For S=50, SX=10,
// SY=20 this gives CntrX 25, PosX 20, PosY 15, and bars at x 10 and 40.
TDispositionGrand DisposerGrandChiffre(int32_t S, int32_t SX, int32_t SY) {
  TDispositionGrand d{};
  d.CntrX = S / 2;
  d.PosX = S / 2 - SX / 2;
  d.PosY = (S - SY) / 2;
  d.PosXCurs0 = (S / 2 - SX / 2) / 2;
  d.PosXCurs1 = S - (S / 2 - SX / 2) / 2;
  d.PosYCurs = d.PosY;
  d.Hauteur = SY;
  return d;
}

// Digit c goes to column (c-1)%3 and row (c-1)/3, so 1 to 3 fill the top row; index 0 of PosX and
// PosY is never written. CntrXG, CntrXM and CntrXD are the quarter, half and three-quarter marks
// of the cell.
TDispositionPetit DisposerPetitsChiffres(int32_t S, int32_t SX, int32_t SY) {
  TDispositionPetit d;
  d.CntrXG = S / 4;
  d.CntrXM = S / 2;
  d.CntrXD = S - S / 4;
  // Four equal gaps around three digits; the first one rounded up.
  const int32_t IX = int32_t(std::ceil((S - 3.0 * SX) * 0.25));
  // For S=50 and SX=8, IX = ceil(26/4) = 7, so the columns start at 7, 22 and 37.
  const int32_t x1 = IX, x2 = 2 * IX + SX, x3 = 3 * IX + 2 * SX;
  const int32_t IY = int32_t(std::ceil((S - 3.0 * SY) * 0.25));
  const int32_t y1 = IY, y2 = 2 * IY + SY, y3 = 3 * IY + 2 * SY;
  for (int c = 1; c <= 9; ++c) {
    const int colonne = (c - 1) % 3, rangee = (c - 1) / 3;
    d.PosX[size_t(c)] = colonne == 0 ? x1 : colonne == 1 ? x2 : x3;
    d.PosY[size_t(c)] = rangee == 0 ? y1 : rangee == 1 ? y2 : y3;
  }
  // Slot 0 is halfway into the left gap, slots 1 and 2 are at the middle of the gaps between
  // columns, and slot 3 is in the right gap. With the numbers above: 3, 18, 33, 47.
  d.PosXCurs = {IX / 2, (x1 + SX + x2) / 2, (x2 + SX + x3) / 2, S - IX / 2};
  d.PosYCurs = {y1, y2, y3};
  d.Hauteur = SY;
  return d;
}

namespace {
// Each gap is a percentage of the cell, truncated by integer division.
int32_t Bord(int32_t c) { return c * PcentBordGaucheSurCase / 100; }
int32_t BordDroit(int32_t c) { return c * PcentBordDroitSurcase / 100; }
int32_t Etroit(int32_t c) { return c * PcentTraitFinSurCase / 100; }
int32_t Large(int32_t c) { return c * PcentTraitEpaisSurCase / 100; }
}  // namespace

// Nine cells and the eight separators between them (six thin, two thick), plus both borders.
int32_t TailleGrille(int32_t c) { return 9 * c + Bord(c) + 6 * Etroit(c) + 2 * Large(c) + BordDroit(c); }

// The first guess c0 is a percentage of the panel width P. Growing stops at the first c whose grid
// reaches P, so that grid may be wider than P. Shrinking keeps c0, whose grid is wider than P,
// unless some smaller c fits P exactly.
int32_t DimCasePourLargeur(int32_t W) {
  if (W < LargeurFormMini) W = LargeurFormMini;
  if (W > LargeurFormMaxi) W = LargeurFormMaxi;
  const int32_t P = W * PcentPanel1SurForm / 100;
  const int32_t c0 = P * PcentDimCaseDurPanel1 / 100;
  const int32_t G0 = TailleGrille(c0);
  if (G0 == P) return c0;
  if (G0 < P) {
    int32_t c = c0 + 1;
    while (TailleGrille(c) < P) ++c;
    return c;
  }
  // Stepping down is taken only when it fits the panel exactly.
  int32_t c = c0 - 1;
  while (TailleGrille(c) > P) --c;
  return TailleGrille(c) == P ? c : c0;
}

std::string TexteHexa(int32_t valeur) {
  char buf[16];
  // The cast to unsigned shows the 32-bit pattern: 255 gives "$0000FF" and -1 gives "$FFFFFFFF".
  // The buffer holds the longest case, which is ten characters with the terminator.
  std::snprintf(buf, sizeof buf, "$%06X", unsigned(uint32_t(valeur)));
  return buf;
}

}  // namespace parametrage

namespace {

// The settings that a field of the dialog shows, in the order of the store.
std::vector<const TReglage*> Montres(TChamp::Role role) {
  // The pointers point into the static table, which is never changed after it is built, so they
  // stay valid.
  std::vector<const TReglage*> t;
  for (const TReglage& r : TableDesReglages())
    if (r.champ.role == role) t.push_back(&r);
  return t;
}

}  // namespace

// These are the font fields, their labels and the two bold boxes, which are disabled while a new
// width is pending.
const std::array<const char*, 11> TForm3::ControlesPolice = {
    "Label29", "Label9", "txtFontGd", "Label10", "txtSizeFontGd", "chkFontGd",
    "Label11", "txtFontPt", "Label12", "txtSizeFontPt", "chkFontPt"};

const std::vector<const TReglage*>& TForm3::Couleurs() {
  // Built on the first call, ordered by champ.place, the place numbers given in the table. A count
  // other than NbCouleurs throws logic_error, on every call until one succeeds.
  static const std::vector<const TReglage*> couleurs = [] {
    std::vector<const TReglage*> t = Montres(TChamp::Couleur);
    std::sort(t.begin(), t.end(), [](const TReglage* a, const TReglage* b) { return a->champ.place < b->champ.place; });
    if (t.size() != size_t(NbCouleurs)) throw std::logic_error("the dialog has room for another number of colours");
    return t;
  }();
  return couleurs;
}

std::string TForm3::NomCouleur(int i) {
  // The text field is "clr", the name, "Val"; the swatch is "clr" and the name.
  const std::string champ = Couleurs()[size_t(i)]->champ.id;
  // For "clrFixeVal" (10 characters), substr(3, 4) gives "Fixe".
  return champ.substr(3, champ.size() - 6);
}

platform::TEdit TForm3::ChampCouleur(int i) const { return Champ(Couleurs()[size_t(i)]->champ.id); }

TForm3::TForm3() : platform::TForm("/carrelune/parametrage.ui", "Form3") {
  // Activation is handled by FormActivate, which loads the controls at most once until Charge is
  // cleared again.
  OnActivate = [this] { FormActivate(); };
  Handler("btParDfltClick", [this] { btParDfltClick(); });
  Handler("btOkClick", [this] { btOkClick(); });
  BindHandlers();
  // A GtkBuilder file has no place for a button's modal result.
  btAnnuler().SetModalResult(platform::mrCancel);
  btOk().SetModalResult(platform::mrOk);

  // Leaving the size field and ticking the bold box both lead to the same relayout as leaving the
  // name field.
  Champ("txtTailleFenetre").SetOnExit([this] { txtTailleFenetreExit(); });
  Champ("txtFontGd").SetOnExit([this] { txtFontGdExit(); });
  Champ("txtSizeFontGd").SetOnExit([this] { txtSizeFontGdExit(); });
  chkFontGd().SetOnChange([this](platform::TCheckBox) { chkFontGdChange(); });
  Champ("txtFontPt").SetOnExit([this] { txtFontPtExit(); });
  Champ("txtSizeFontPt").SetOnExit([this] { txtSizeFontPtExit(); });
  chkFontPt().SetOnChange([this](platform::TCheckBox) { chkFontPtChange(); });

  platform::TPanel zone = ClientArea();
  // The monitors start at 50 by 50; PreparerMoniteur gives them the cell size.
  MoniteurGrand_ = std::make_unique<platform::TImage>(zone, "MoniteurGrand", 576, 275, 50, 50);
  MoniteurPetit_ = std::make_unique<platform::TImage>(zone, "MoniteurPetit", 771, 275, 50, 50);
  // A monitor is as large as a cell, which a wide window makes larger than
  // the room between the controls: every control stays above both.
  MoniteurPetit_->SendToBack();
  MoniteurGrand_->SendToBack();
  MoniteurGrand_->SetVisible(true);
  MoniteurPetit_->SetVisible(true);
  platform::TPanel panneau(Widget("Panel1"));
  // The swatch, its double click and its exit handler are all tied to index i of Couleurs(), which
  // is captured by value.
  for (int i = 0; i < NbCouleurs; ++i) {
    auto& e = Echantillons_[size_t(i)];
    // Each swatch stands 16 pixels right of its text field, at the same top.
    const platform::TEdit champ = ChampCouleur(i);
    // The swatch name is "clr" and the colour name, for example "clrFixe", 80 by 23 pixels.
    e = std::make_unique<platform::TImage>(panneau, "clr" + NomCouleur(i),
                                           champ.Left() + champ.Width() + 16, champ.Top(), 80, 23);
    e->SetVisible(true);
    e->SetOnDblClick([this, i] { CouleurDblClick(i); });
    ChampCouleur(i).SetOnExit([this, i] { CouleurValExit(i); });
  }
  // Tab starts from "Annuler"; the print fields come before the width, and
  // the colour panel has an order of its own.
  std::vector<platform::TControl> ordre;
  for (const char* id : {"btAnnuler", "btOk", "chkVerifSequentiel", "Panel1", "txtFontGd", "txtSizeFontGd",
                         "txtFontPt", "txtSizeFontPt", "chkFontGd", "chkFontPt", "btParDflt",
                         "chkAfficherLettresChiffres", "EditLargeurImpr", "EditVPosiGrille", "EditTopNomPb",
                         "EditNomPolice", "EditTaillePolicePb", "EditTaillePolicePetit", "EditTaillePoliceGrand",
                         "EditLargeurCase", "EditTailleTraitEpais", "EditTailleTraitFin", "txtTailleFenetre",
                         "TxtEspLettreGrille"})
    ordre.push_back(Control(id));
  zone.SetTabOrder(ordre);
  // The same vector is reused for the colour panel's own order.
  ordre.clear();
  // Tab goes through the colour fields in this list's order, which puts Tuple3 and Tuple4 after
  // HorsJeu, unlike Couleurs().
  for (const char* nom : {"Fixe", "Grand", "Petit", "Surbr", "Tuple1", "Tuple2", "NonTuple", "HorsJeu",
                          "Tuple3", "Tuple4"})
    ordre.push_back(Control(std::string("clr") + nom + "Val"));
  panneau.SetTabOrder(ordre);
  SetPosition(317, 176);
  // FormCreate is queued through Dispatch rather than called inside the constructor.
  platform::Dispatch([this] { FormCreate(); });
}

TForm3::~TForm3() {
  // The images go before the window that holds them.
  for (auto& e : Echantillons_) e.reset();
  MoniteurGrand_.reset();
  MoniteurPetit_.reset();
}

// An empty working font name and a zero working size are the marks that btOkClick reads as "this
// font was not laid out again".
void TForm3::FormCreate() {
  SetCaption("Page de paramétrage");
  tmpPolicePetitCaracteres = "";
  tmpPoliceGrandCaracteres = "";
  tmpTailPolicePetit = 0;
  tmpTailPoliceGrand = 0;
  // Clearing Charge lets the next activation load the controls.
  Charge = false;
}

void TForm3::FormActivate() {
  // Coming back from the colour dialog activates the window again: the
  // controls keep what the user did.
  if (Charge) return;
  Charge = true;
  ResizingForm = false;
  // This re-enables the font controls that a pending width change may have disabled.
  ActiverControlesPolice(true);
  PreparerMoniteur(*MoniteurGrand_);
  PreparerMoniteur(*MoniteurPetit_);
  // In the order of the store, the font fields come before their bold box:
  // ticking a box lays its font out from the fields just filled.
  for (const TReglage& r : TableDesReglages())
    if (r.champ.role != TChamp::Aucun) Afficher(r, false);
}

void TForm3::Afficher(const TReglage& r, bool parDefaut) {
  if (r.champ.role == TChamp::Couleur) {
    const TPlage& p = std::get<TPlage>(r.valeur);
    AfficherCouleur(IndiceCouleur(r), parDefaut ? p.defaut : *p.reglage);
  } else if (const auto* p = std::get_if<TPlage>(&r.valeur)) {
    Champ(r.champ.id).SetText(IntToStr(parDefaut ? p->defaut : *p->reglage));
  } else if (const auto* t = std::get_if<TTexte>(&r.valeur)) {
    Champ(r.champ.id).SetText(parDefaut ? *t->defaut : *t->reglage);
  } else if (const auto* b = std::get_if<TBooleen>(&r.valeur)) {
    // Loading clears a box first and ticks it again, so that its font is
    // laid out; "Par défaut" lays both fonts out afterwards.
    if (!parDefaut) Coche(r.champ.id).SetChecked(false);
    Coche(r.champ.id).SetChecked(parDefaut ? b->defaut : *b->reglage);
  }
}

// Returns the position of r in Couleurs(), or NbCouleurs when r is not a colour setting.
int TForm3::IndiceCouleur(const TReglage& r) {
  const auto& c = Couleurs();
  return int(std::find(c.begin(), c.end(), &r) - c.begin());
}

void TForm3::ActiverControlesPolice(bool actifs) {
  for (const char* id : ControlesPolice) Control(id).SetEnabled(actifs);
}

void TForm3::PreparerMoniteur(platform::TImage& moniteur) {
  // Both the widget and its drawing surface get the cell size before the surface is painted white.
  moniteur.SetSize(DimCase, DimCase);
  platform::TPicture& cv = moniteur.Canvas();
  cv.SetSize(DimCase, DimCase);
  cv.BrushColor = platform::clWhite;
  cv.BrushSolid = true;
  cv.FillRect(0, 0, cv.Width(), cv.Height());
}

// --- The colour fields -------------------------------------------------------

std::string TForm3::ConvertirRGB_BGR(const std::string& maCouleur) {
  // Positions counted from 1; a piece past the end is cut to what is there.
  auto morceau = [&maCouleur](size_t position) {
    // Positions 2, 4 and 6 skip the "$". "$0000FF" becomes "$FF0000"; a short "$12" keeps only
    // "12" and gives "$12"; a longer "$FFFFFFFF" keeps only its first six digits.
    const size_t debut = position - 1;
    return debut < maCouleur.size() ? maCouleur.substr(debut, 2) : std::string();
  };
  return "$" + morceau(6) + morceau(4) + morceau(2);
}

void TForm3::PeindreEchantillon(int i, int32_t couleur) {
  platform::TPicture& cv = Echantillon(i).Canvas();
  // Only the low 24 bits are used as the brush colour.
  cv.BrushColor = platform::TColor(uint32_t(couleur) & 0xFFFFFFu);
  cv.BrushSolid = true;
  cv.FillRect(0, 0, cv.Width(), cv.Height());
}

void TForm3::AfficherCouleur(int i, int32_t couleur) {
  // The field shows the stored value with its pairs swapped, while the swatch is painted with the
  // stored value itself.
  ChampCouleur(i).SetText(ConvertirRGB_BGR(TexteHexa(couleur)));
  PeindreEchantillon(i, couleur);
}

void TForm3::CouleurDblClick(int i) {
  // A cancelled dialog leaves the field and the swatch as they were.
  if (!CD1.Execute()) return;
  AfficherCouleur(i, int32_t(CD1.Color));
}

void TForm3::CouleurValExit(int i) {
  platform::TEdit champ = ChampCouleur(i);
  const int32_t valeur = StrToInt(champ.Text());
  // The typed value is rewritten as "$" and six or more hex digits, without swapping. The swatch
  // is painted from the swapped text, which keeps the field in the same order as AfficherCouleur
  // writes it.
  champ.SetText(TexteHexa(valeur));
  PeindreEchantillon(i, StrToInt(ConvertirRGB_BGR(champ.Text())));
}

// --- Fonts and width -----------------------------------------------------------

TForm3::TMesure TForm3::Mesurer(platform::TImage& moniteur, TPoliceDeTravail copie, const std::string& NomPolice,
                                int32_t TaillePolice, bool Gras) {
  // copie holds references, so these assignments write the chosen font into the working tmp fields
  // of the caller.
  copie.nom = NomPolice;
  copie.taille = TaillePolice;
  copie.gras = Gras;
  PreparerMoniteur(moniteur);
  platform::TPicture& cv = moniteur.Canvas();
  cv.Font.Name = NomPolice;
  cv.Font.Size = TaillePolice;
  cv.Font.Bold = Gras;
  cv.Font.Color = platform::clBlack;
  // The width and height of a drawn "9" are stored as SX and SY and are the only measures the
  // layouts use.
  copie.SX = cv.TextWidth("9");
  copie.SY = cv.TextHeight("9");
  // cv refers to the monitor's own surface, so the sample is drawn on the monitor that was just
  // cleared.
  return {cv, copie.SX, copie.SY};
}

void TForm3::DessinerEchantillon(platform::TPicture& cv, const std::vector<TChiffrePlace>& chiffres,
                                 const std::vector<TPoint>& barres, int32_t hauteur) {
  cv.BrushColor = platform::clWhite;
  for (const TChiffrePlace& c : chiffres) cv.TextOut(c.x, c.y, std::string(1, c.chiffre));
  cv.PenColor = platform::clBlack;
  // Each bar is vertical, from its point down by hauteur pixels.
  for (const TPoint& b : barres) cv.Line(b.x, b.y, b.x, b.y + hauteur);
}

void TForm3::ChangementGrand(const std::string& NomPolice, int32_t TaillePolice, bool Gras) {
  // The working copies of the big font are bound by reference and filled by Mesurer.
  const TMesure m = Mesurer(*MoniteurGrand_,
                            {tmpPoliceGrandCaracteres, tmpTailPoliceGrand, tmpBoldGrand, tmpSizeXGrandChiffre,
                             tmpSizeYGrandChiffre},
                            NomPolice, TaillePolice, Gras);
  // The layout uses the present DimCase, so RecalculerDimCase must set DimCase before calling
  // this.
  const TDispositionGrand d = DisposerGrandChiffre(DimCase, m.SX, m.SY);
  tmpCntrXGrandChiffre = d.CntrX;
  tmpPosXGrandChiffre = d.PosX;
  tmpPosYGrandChiffre = d.PosY;
  tmpPosXGrandCurs0 = d.PosXCurs0;
  tmpPosXGrandCurs1 = d.PosXCurs1;
  tmpPosYGrandCurs = d.PosYCurs;
  tmpHauteurGrandCurs = d.Hauteur;
  // One "9" at its place and the two bars on either side.
  DessinerEchantillon(m.cv, {{'9', d.PosX, d.PosY}}, {{d.PosXCurs0, d.PosYCurs}, {d.PosXCurs1, d.PosYCurs}},
                      d.Hauteur);
}

void TForm3::ChangementPetit(const std::string& NomPolice, int32_t TaillePolice, bool Gras) {
  const TMesure m = Mesurer(*MoniteurPetit_,
                            {tmpPolicePetitCaracteres, tmpTailPolicePetit, tmpBoldPetit, tmpSizeXPetitChiffre,
                             tmpSizeYPetitChiffre},
                            NomPolice, TaillePolice, Gras);
  const TDispositionPetit d = DisposerPetitsChiffres(DimCase, m.SX, m.SY);
  tmpCntrXPetitChiffreG = d.CntrXG;
  tmpCntrXPetitChiffreM = d.CntrXM;
  tmpCntrXPetitChiffreD = d.CntrXD;
  tmpPosXChiffre = d.PosX;
  tmpPosYChiffre = d.PosY;
  tmpPosXPetitCurs = d.PosXCurs;
  tmpPosYPetitCurs = d.PosYCurs;
  tmpHauteurPetitCurs = d.Hauteur;
  std::vector<TChiffrePlace> chiffres;
  // Digits 1 to 9 are drawn at their computed places.
  for (int c = 1; c <= 9; ++c) chiffres.push_back({char('0' + c), d.PosX[size_t(c)], d.PosY[size_t(c)]});
  // One sample bar in each slot: 0 on the first row, 3 on the second, 2 and 1 on the last.
  std::vector<TPoint> barres;
  for (const auto& [fente, rangee] : {std::pair{0, 0}, {3, 1}, {2, 2}, {1, 2}})
    barres.push_back({d.PosXCurs[size_t(fente)], d.PosYCurs[size_t(rangee)]});
  DessinerEchantillon(m.cv, chiffres, barres, d.Hauteur);
}

void TForm3::txtFontGdExit() {
  // A size outside the TaillePoliceGrand range throws EHorsPlage before anything is measured or
  // drawn.
  ChangementGrand(Champ("txtFontGd").Text(),
                  EntierDansPlage(Champ("txtSizeFontGd").Text(), "TaillePoliceGrand", "la taille des grands chiffres"),
                  chkFontGd().Checked());
}
void TForm3::txtSizeFontGdExit() { txtFontGdExit(); }
void TForm3::chkFontGdChange() { txtFontGdExit(); }

void TForm3::txtFontPtExit() {
  // The name must match the table entry exactly, lower-case "p" included. PlageDe finds no entry
  // for any other name, and then no range is checked.
  ChangementPetit(Champ("txtFontPt").Text(),
                  EntierDansPlage(Champ("txtSizeFontPt").Text(), "TaillePolicepetit", "la taille des petits chiffres"),
                  chkFontPt().Checked());
}
void TForm3::txtSizeFontPtExit() { txtFontPtExit(); }
void TForm3::chkFontPtChange() { txtFontPtExit(); }

void TForm3::txtTailleFenetreExit() {
  // With another width the font sizes follow from the new cell size.
  if (StrToInt(Champ("txtTailleFenetre").Text()) != TailleHorizontaleForm) ActiverControlesPolice(false);
}

void TForm3::RecalculerDimCase() {
  // W is clamped here too, because the clamped value is the one committed as
  // TailleHorizontaleForm.
  int32_t W = StrToInt(Champ("txtTailleFenetre").Text());
  if (W < LargeurFormMini) W = LargeurFormMini;
  if (W > LargeurFormMaxi) W = LargeurFormMaxi;
  const int32_t c = DimCasePourLargeur(W);
  DimCase = c;
  dimBord = Bord(c);
  dimBordRight = BordDroit(c);
  dimEtroit = Etroit(c);
  dimLarge = Large(c);
  // The font sizes are percentages of the new cell, with the committed font names and bold flags.
  // Mesurer copies these names into the working fields, so OK keeps them.
  ChangementPetit(PolicePetitCaracteres, c * PcentPolicePetitSurCase / 100, BoldPetit);
  ChangementGrand(PoliceGrandCaracteres, c * PcentPoliceGrandSurCase / 100, BoldGrand);
  TailleHorizontaleForm = W;
  // The window height is the grid side plus 60 pixels.
  TailleVerticaleForm = TailleGrille(c) + 60;
}

// --- Buttons ---------------------------------------------------------------------

void TForm3::btParDfltClick() {
  for (const TReglage& r : TableDesReglages())
    if (r.champ.RemisParDefaut()) Afficher(r, true);
  txtFontGdExit();
  txtFontPtExit();
}

void TForm3::btOkClick() {
  ResizingForm = false;
  // The switches are stored directly from their boxes.
  for (const TReglage* r : Montres(TChamp::Interrupteur))
    *std::get<TBooleen>(r->valeur).reglage = Coche(r->champ.id).Checked();
  for (int i = 0; i < NbCouleurs; ++i)
    *std::get<TPlage>(Couleurs()[size_t(i)]->valeur).reglage = StrToInt(ConvertirRGB_BGR(ChampCouleur(i).Text()));
  // The typed width is compared with the committed one; only a change recomputes the cell and both
  // layouts.
  if (StrToInt(Champ("txtTailleFenetre").Text()) != TailleHorizontaleForm) {
    ResizingForm = true;
    RecalculerDimCase();
  }
  // A working layout is copied only if that font was laid out in this dialog or the width changed;
  // otherwise the live layout stays.
  if (!tmpPolicePetitCaracteres.empty() || tmpTailPolicePetit != 0 || ResizingForm) {
    PolicePetitCaracteres = tmpPolicePetitCaracteres;
    TailPolicePetit = tmpTailPolicePetit;
    BoldPetit = tmpBoldPetit;
    SizeXPetitChiffre = tmpSizeXPetitChiffre;
    SizeYPetitChiffre = tmpSizeYPetitChiffre;
    CntrXPetitChiffreG = tmpCntrXPetitChiffreG;
    CntrXPetitChiffreM = tmpCntrXPetitChiffreM;
    CntrXPetitChiffreD = tmpCntrXPetitChiffreD;
    PosXChiffre = tmpPosXChiffre;
    PosYChiffre = tmpPosYChiffre;
    PosXPetitCurs = tmpPosXPetitCurs;
    PosYPetitCurs = tmpPosYPetitCurs;
    HauteurPetitCurs = tmpHauteurPetitCurs;
  }
  if (!tmpPoliceGrandCaracteres.empty() || tmpTailPoliceGrand != 0 || ResizingForm) {
    PoliceGrandCaracteres = tmpPoliceGrandCaracteres;
    TailPoliceGrand = tmpTailPoliceGrand;
    BoldGrand = tmpBoldGrand;
    SizeXGrandChiffre = tmpSizeXGrandChiffre;
    SizeYGrandChiffre = tmpSizeYGrandChiffre;
    CntrXGrandChiffre = tmpCntrXGrandChiffre;
    PosXGrandChiffre = tmpPosXGrandChiffre;
    PosYGrandChiffre = tmpPosYGrandChiffre;
    PosXGrandCurs0 = tmpPosXGrandCurs0;
    PosXGrandCurs1 = tmpPosXGrandCurs1;
    PosYGrandCurs = tmpPosYGrandCurs;
    HauteurGrandCurs = tmpHauteurGrandCurs;
  }
  // A number outside its setting's range leaves that setting as it was; the
  // others are committed, and the refusals are told once the commit is done.
  std::string refus;
  // Only these two roles are committed here; the font fields reach the globals through the working
  // copies above.
  for (const TChamp::Role role : {TChamp::Impression, TChamp::Espacement}) {
    for (const TReglage* r : Montres(role)) {
      const std::string texte = Champ(r->champ.id).Text();
      // A text setting is stored exactly as typed, with no check.
      if (const auto* t = std::get_if<TTexte>(&r->valeur)) {
        *t->reglage = texte;
        continue;
      }
      try {
        *std::get<TPlage>(r->valeur).reglage = EntierDansPlage(texte, r->nom, r->champ.libelle);
      } catch (const EHorsPlage& e) {
        refus += std::string(e.what()) + " Le réglage garde sa valeur.\n";
      }
    }
  }
  // A layout measured from a font of outlandish metrics is held to the same
  // ranges as a loaded one.
  for (const std::string& nom : RamenerDansPlages())
    refus += nom + " : hors des limites, remis à sa valeur par défaut.\n";
  // The last newline is dropped, and the exception is raised only after every accepted value has
  // been stored.
  if (!refus.empty()) throw EHorsPlage(refus.substr(0, refus.size() - 1));
}
