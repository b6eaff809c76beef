// The print commands: the problem as it stands, the problem as posed, and a
// blank grid, each on one page submitted as one print job.
#include "platform/printer.h"
#include "platform/strtoint.h"
#include "workbench/parametrage.h"
#include "workbench/tableau.h"

using namespace parametrage;

namespace {

// Printed digits have colours of their own, whatever the screen shows.
constexpr platform::TColor clVertImpression = 0x008000;  // red 0, green 128, blue 0
constexpr platform::TColor clBleuImpression = 0xFF0000;  // blue 255

// A page whose drawing fails midway is dropped, never submitted half drawn.
class DocumentEnCours {
public:
  DocumentEnCours() { platform::Printer().BeginDoc(); }
  ~DocumentEnCours() {
    if (platform::Printer().Printing()) platform::Printer().Abort();
  }
  DocumentEnCours(const DocumentEnCours&) = delete;
  DocumentEnCours& operator=(const DocumentEnCours&) = delete;
  void Terminer() { platform::Printer().EndDoc(); }
};

// The problem's name, centred on the page rather than on the grid, in the
// print face: a print must not look different for what was printed before.
void ImprimerTitre(int32_t W) {
  platform::TCanvas& c = platform::Printer().Canvas();
  c.Font.Name = PrtPolice;
  c.Font.Size = PrtFont_Taille_Pb;
  c.Font.Color = platform::clBlack;
  c.Font.Bold = false;
  c.TextOut((W - c.TextWidth(NomProbleme)) / 2, PrtTop_Nom_Pb, NomProbleme);
}

// One digit, centred in the inner square of the cell.
void ImprimerGrandChiffre(const std::string& k, bool fixe, int32_t x0, int32_t y0) {
  platform::TCanvas& c = platform::Printer().Canvas();
  c.Font.Name = PrtPolice;
  c.Font.Size = PrtFont_Taille_Grand;
  c.Font.Bold = false;
  c.Font.Color = fixe ? platform::clBlack : clVertImpression;
  c.TextOut(x0 + (PrtLargeurCase - c.TextWidth(k)) / 2, y0 + (PrtLargeurCase - c.TextHeight(k)) / 2, k);
}

void ImprimerPetitsChiffres(const std::string& k, int32_t x0, int32_t y0) {
  platform::TCanvas& c = platform::Printer().Canvas();
  c.Font.Name = PrtPolice;
  c.Font.Size = PrtFont_Taille_Petit;
  c.Font.Bold = true;
  c.Font.Color = clBleuImpression;
  for (char ch : k) {
    const std::string d(1, ch);
    int32_t x, y;
    impression::PositionPetitChiffre(platform::StrToInt(d), c.TextWidth(d), c.TextHeight(d), x0, y0, x, y);
    c.TextOut(x, y, d);
  }
}

}  // namespace

namespace impression {

int32_t MargeGauche(int32_t W) {
  int32_t L = (W - PrtLargeurTotale) / 2;
  if (2 * L + PrtLargeurTotale != W) ++L;
  return L;
}

void OrigineCase(int32_t n, int32_t Mg, int32_t Mh, int32_t& x, int32_t& y) {
  const int32_t E = PrtTraitEpais, F = PrtTraitFin, C = PrtLargeurCase;
  const int32_t r = n / 9, col = n % 9;
  x = Mg + E + col * (C + F);
  if (col > 2) x += E - F;
  if (col > 5) x += E - F;
  y = Mh + E + r * (C + F);
  if (r > 2) y += E - F;
  if (r > 5) y += E - F;
}

void PositionPetitChiffre(int32_t d, int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t& x,
                          int32_t& y) {
  const int32_t C = PrtLargeurCase;
  const int32_t i = (d - 1) / 3, j = (d - 1) % 3;
  const int32_t IntervX = (C - 3 * w) / 4, IntervY = (C - 3 * h) / 4;
  x = x0 + (j + 1) * IntervX + j * w;
  y = y0 + (i + 1) * IntervY + i * h;
}

std::array<TRect, 20> BarresDeLaGrille(int32_t Mg, int32_t Mh) {
  const int32_t T = PrtLargeurTotale, E = PrtTraitEpais, F = PrtTraitFin, C = PrtLargeurCase;
  const int32_t S = E + 2 * F + 3 * C;
  const int32_t fins[6] = {E + C,         E + F + 2 * C,     2 * E + 2 * F + 4 * C,
                           2 * E + 3 * F + 5 * C, 3 * E + 4 * F + 7 * C, 3 * E + 5 * F + 8 * C};
  std::array<TRect, 20> b{};
  size_t i = 0;
  for (int32_t k = 0; k < 4; ++k) b[i++] = {Mg, Mh + k * S, Mg + T, Mh + k * S + E};
  for (int32_t k = 0; k < 4; ++k) b[i++] = {Mg + k * S, Mh, Mg + k * S + E, Mh + T};
  for (int32_t o : fins) b[i++] = {Mg, Mh + o, Mg + T, Mh + o + F};
  for (int32_t o : fins) b[i++] = {Mg + o, Mh, Mg + o + F, Mh + T};
  return b;
}

}  // namespace impression

void TForm1::DessinerLaGrille(int32_t Mg, int32_t Mh) {
  platform::TCanvas& c = platform::Printer().Canvas();
  for (const impression::TRect& r : impression::BarresDeLaGrille(Mg, Mh))
    c.FillRect(r.Left, r.Top, r.Right, r.Bottom);
}

namespace {

// What every print does once its digits are drawn: the bars over them, then
// the page goes to the queue.
void FinirImpression(TForm1& f, DocumentEnCours& doc, int32_t L, int32_t M) {
  platform::Printer().Canvas().BrushColor = platform::clBlack;
  f.DessinerLaGrille(L, M);
  doc.Terminer();
}

// The two problem prints: the problem as it stands, or as it was posed, its
// givens alone (a cell of the user's prints nothing then, whatever it holds).
void ImprimerProbleme(TForm1& f, bool telQuel) {
  if (NomFichierDeBase.empty()) return;
  if (!f.PD1.Execute()) return;
  const int32_t W = platform::Printer().PageWidth();
  const int32_t L = impression::MargeGauche(W), M = PrtMargeHaute;
  DocumentEnCours doc;
  ImprimerTitre(W);
  for (int32_t n = 0; n < 81; ++n) {
    const TCase& cell = *tabCase[size_t(n)];
    if (!telQuel && !cell.GetFixe()) continue;
    const std::string k = cell.GetAfficher();
    int32_t x, y;
    impression::OrigineCase(n, L, M, x, y);
    if (k.size() == 1 || !telQuel)
      ImprimerGrandChiffre(k, cell.GetFixe(), x, y);
    else
      ImprimerPetitsChiffres(k, x, y);
  }
  FinirImpression(f, doc, L, M);
}

}  // namespace

void TForm1::MenuImpressionTelQuelClick() { ImprimerProbleme(*this, true); }

void TForm1::MenuImpressionOrigineClick() { ImprimerProbleme(*this, false); }

void TForm1::MenuImpressionViergeClick() {
  if (!PD1.Execute()) return;
  const int32_t W = platform::Printer().PageWidth();
  const int32_t L = impression::MargeGauche(W), M = PrtMargeHaute;
  DocumentEnCours doc;
  FinirImpression(*this, doc, L, M);
}
