/*
 * Keeps one grid cell's contents as three aligned strings: the shown digits, one colour code per
 * digit, and the digits ruled out. It draws these on the cell's own image. The editing methods
 * change the strings, mark the main window modified and record an undo step unless one is being
 * replayed, then call fonctionAfficher. fonctionAfficher repaints only when Dessinee is cleared or
 * the display-settings generation has moved. Anything drawn over the picture, such as the cursor
 * bar or Barrer's stroke, clears Dessinee.
 */
#include "workbench/classetcase.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/strtoint.h"
#include "workbench/parametrage.h"
#include "workbench/tableau.h"

using namespace parametrage;

// Shared by all cells: Set_Cursor writes them on every draw or wipe, and GestCurseur and
// GestEffacement read cX and CY to find the bar's slot, so they describe whichever cell set its
// cursor last.
int32_t cX = 0, CY = 0, cHauteur = 0;

namespace {

// The keypad codes (96 and up) stand 48 above the digits they type.
char ChiffreDeTouche(uint16_t key) { return key < 96 ? char(key) : char(key - 48); }

// Goes through StrToInt, so a code that is no digit raises the conversion error; '0', '8' and '9'
// fall to the default, the small-digit colour.
platform::TColor CouleurDuCode(char code) {
  switch (platform::StrToInt(std::string(1, code))) {
    case 1: return platform::TColor(CouleurSurbrillance);
    case 2: return platform::TColor(CouleurTuple1);
    case 3: return platform::TColor(CouleurNonTuple);
    case 4: return platform::TColor(CouleurTuple2);
    case 5: return platform::TColor(CouleurTuple3);
    case 6: return platform::TColor(CouleurTuple4);
    case 7: return platform::TColor(CouleurHorsJeu);
    default: return platform::TColor(CouleurPetit);
  }
}

// The display settings a cell's drawing reads, as last seen: any change
// starts a new generation, and every cell draws itself again.
uint64_t GenerationReglages() {
  // A snapshot of every setting that fonctionAfficher and DessinerCandidats read.
  struct Reglages {
    std::string policeGrand, policePetit;
    int32_t tailleGrand = 0, taillePetit = 0;
    bool grasGrand = false, grasPetit = false;
    std::array<int32_t, 10> couleurs{};
    int32_t xGrand = 0, yGrand = 0;
    TPosChiffres x{}, y{};
  };
  // Static, so one snapshot and one counter serve every cell in the process.
  static Reglages vus;
  static uint64_t generation = 0;
  const std::array<int32_t, 10> couleurs = {CouleurGrand,  CouleurPetit,  CouleurFixe,   CouleurSurbrillance,
                                            CouleurTuple1, CouleurNonTuple, CouleurTuple2, CouleurTuple3,
                                            CouleurTuple4, CouleurHorsJeu};
  // The first call always snapshots and returns 1; later calls compare field by field, so
  // changing, say, TailPolicePetit from 10 to 12 turns generation 3 into 4 and every cell repaints
  // on its next fonctionAfficher.
  if (generation == 0 || vus.tailleGrand != TailPoliceGrand || vus.taillePetit != TailPolicePetit ||
      vus.grasGrand != BoldGrand || vus.grasPetit != BoldPetit || vus.couleurs != couleurs ||
      vus.xGrand != PosXGrandChiffre || vus.yGrand != PosYGrandChiffre || vus.x != PosXChiffre ||
      vus.y != PosYChiffre || vus.policeGrand != PoliceGrandCaracteres ||
      vus.policePetit != PolicePetitCaracteres) {
    vus = {PoliceGrandCaracteres, PolicePetitCaracteres, TailPoliceGrand, TailPolicePetit, BoldGrand,
           BoldPetit, couleurs, PosXGrandChiffre, PosYGrandChiffre, PosXChiffre, PosYChiffre};
    ++generation;
  }
  return generation;
}

}  // namespace

// The cell owns its square image, DimCase on a side at (X, Y) on the panel, named after its
// number, e.g. "MyImage_17" for cell 17; Dessinee starts false, so the first fonctionAfficher
// paints it.
TCase::TCase(platform::TPanel& TheOwner, int32_t X, int32_t Y, int32_t NumCase) {
  Img_ = std::make_unique<platform::TImage>(TheOwner, "MyImage_" + std::to_string(NumCase), X, Y,
                                            DimCase, DimCase, platform::ikGraphic);
  fnCase = NumCase;
  Img_->SetVisible(true);
}

TCase::~TCase() = default;

void TCase::SetAfficher(const std::string& st) {
  Changer(Afficher, st);
  // Codes reset to all standard only when their length no longer matches or one is not standard,
  // so an all-standard string of the same length is kept and the picture may stay valid.
  if (Couleur.size() != st.size() || Couleur.find_first_not_of(ColorStandard) != std::string::npos) {
    Couleur.assign(st.size(), ColorStandard);
    Dessinee = false;
  }
  Form1->Set_Modifie();
}

// Unlike SetAfficher, takes the codes as given without matching their length to the digits;
// DessinerCandidats stops at a digit without a code.
void TCase::ModifAfficheEtCouleur(const std::string& Af, const std::string& Cf) {
  Changer(Afficher, Af);
  Changer(Couleur, Cf);
  Form1->Set_Modifie();
}

bool TCase::Dans(const std::string& inTablo, char chiffre) {
  return inTablo.find(chiffre) != std::string::npos;
}

void TCase::InsererChiffre(char ch) {
  Dessinee = false;
  size_t pos = 0;
  while (pos < Afficher.size() && Afficher[pos] < ch) ++pos;
  Afficher.insert(pos, 1, ch);
  // A codes string shorter than pos is padded with standard codes, so the new code lands at pos:
  // digits "2468" with codes "0" and '7' inserted at 3 give codes "0000".
  if (pos <= Couleur.size()) Couleur.insert(pos, 1, ColorStandard);
  else Couleur.append(pos - Couleur.size(), ColorStandard).push_back(ColorStandard);
}

// A digit already ruled out or already shown changes nothing. The bar is wiped first and drawn
// again last, because fonctionAfficher paints over the whole image.
void TCase::AddChar(uint16_t Key) {
  Set_Cursor(TCaseOff);
  const char ch = ChiffreDeTouche(Key);
  if (Dans(Ignorer, ch) || Dans(Afficher, ch)) {
    Set_Cursor(TCaseOn);
    return;
  }
  InsererChiffre(ch);
  Form1->Set_Modifie();
  // While EnTrainDeDefaire is set no undo step is recorded; clearing it right after limits it to
  // this one call.
  if (!EnTrainDeDefaire) Form1->FillDefaire(DfrAddChar, uint8_t(ch), uint8_t(fnCase), {0});
  EnTrainDeDefaire = false;
  fonctionAfficher();
  // A single digit is shown big, and the cursor goes to its right.
  if (Afficher.size() == 1) {
    CoordX_ = PosXGrandCurs1;
    CoordY_ = PosYGrandCurs;
  } else {
    // The slot right of the digit, in the digit's own row of candidates.
    const int d = ch - '0';
    // Digit 5 gives column 1 + 4 % 3 = 2 and row 4 / 3 = 1, the slot just right of the 5 in the
    // middle row of candidates.
    CoordX_ = PosXPetitCurs[size_t(1 + (d - 1) % 3)];
    CoordY_ = PosYPetitCurs[size_t((d - 1) / 3)];
  }
  Set_Cursor(TCaseOn);
}

void TCase::DelChar(char ch) {
  const auto pos = Afficher.find(ch);
  if (pos != std::string::npos) {
    Dessinee = false;
    Afficher.erase(pos, 1);
    if (pos < Couleur.size()) Couleur.erase(pos, 1);
    // A cell emptied of all digits is no longer a given.
    if (Afficher.empty()) Fixe = false;
    Form1->Set_Modifie();
    if (!EnTrainDeDefaire) Form1->FillDefaire(DfrDelChar, uint8_t(ch), uint8_t(fnCase), {0});
    EnTrainDeDefaire = false;
  }
  // Runs even when ch was absent; it then repaints only if the picture was already stale.
  fonctionAfficher();
}

void TCase::InvaliderChiffre(uint16_t key) {
  Set_Cursor(TCaseOff);
  const char ch = ChiffreDeTouche(key);
  // Ignorer holds each ruled-out digit once; a digit that was only ruled out and not shown is not
  // repainted here.
  if (!Dans(Ignorer, ch)) Ignorer.push_back(ch), Dessinee = false;
  const auto pos = Afficher.find(ch);
  if (pos != std::string::npos) {
    Dessinee = false;
    Afficher.erase(pos, 1);
    if (pos < Couleur.size()) Couleur.erase(pos, 1);
    Form1->Set_Modifie();
    if (!EnTrainDeDefaire) Form1->FillDefaire(DfrInvalidChar, uint8_t(ch), uint8_t(fnCase), {0});
    EnTrainDeDefaire = false;
    fonctionAfficher();
  }
  Set_Cursor(TCaseOn);
}

void TCase::RevaliderChiffre(uint16_t key, const std::string& NonVus) {
  // The caller may pass our own exclusions: read them as they were on entry.
  const std::string nonVus = NonVus;
  Set_Cursor(TCaseOff);
  const char ch = ChiffreDeTouche(key);
  const auto pos = Ignorer.find(ch);
  if (pos == std::string::npos) {
    Set_Cursor(TCaseOn);
    return;
  }
  Ignorer.erase(pos, 1);
  Dessinee = false;
  // The digit is shown again only if NonVus holds it; otherwise it is merely no longer ruled out.
  if (Dans(nonVus, ch)) {
    InsererChiffre(ch);
    Form1->Set_Modifie();
    if (!EnTrainDeDefaire) Form1->FillDefaire(DfrRevalideChar, uint8_t(ch), uint8_t(fnCase), {0});
    EnTrainDeDefaire = false;
    fonctionAfficher();
  }
  Set_Cursor(TCaseOn);
}

void TCase::mettreEnSurbrillance(uint16_t Key) {
  const char ch = ChiffreDeTouche(Key);
  // A cell holding one big digit keeps its colouring.
  if (Afficher.size() == 1) return;
  std::string codes;
  if (ch == '0') {
    codes.assign(Afficher.size(), ColorStandard);
  } else {
    // With shown digits "147" and the key for 4, the codes become "010".
    for (char a : Afficher) codes.push_back(a == ch ? ColorSurbrillance : ColorStandard);
  }
  Changer(Couleur, codes);
  fonctionAfficher();
}

// A leading '0' in Chiffres clears all highlighting.
void TCase::mettreEnSurbrillance(const std::string& Chiffres, bool DoiventSeuls) {
  if (Afficher.size() == 1) return;
  std::string codes;
  if (!Chiffres.empty() && Chiffres[0] == '0') {
    codes.assign(Afficher.size(), ColorStandard);
  } else if (DoiventSeuls) {
    bool tous = true;
    for (char a : Afficher) tous = tous && Dans(Chiffres, a);
    codes.assign(Afficher.size(), tous ? ColorSurbrillance : ColorStandard);
  } else {
    for (char a : Afficher) codes.push_back(Dans(Chiffres, a) ? ColorSurbrillance : ColorStandard);
  }
  Changer(Couleur, codes);
  fonctionAfficher();
}

void TCase::Barrer() {
  Dessinee = false;
  platform::TPicture& cv = Img_->Canvas();
  cv.PenColor = platform::clRed;
  // Draws a red stroke from (0,25) to (25,0) over the picture; the cleared flag makes the next
  // fonctionAfficher paint over it.
  cv.Line(0, 25, 25, 0);
}

void TCase::fonctionAfficher() {
  const uint64_t generation = GenerationReglages();
  // Skipped only when nothing was drawn over the picture and it was painted under the current
  // settings.
  if (Dessinee && Generation == generation) return;
  // Cleared before painting, so a conversion error thrown from DessinerCandidats leaves the
  // picture marked stale.
  Dessinee = false;
  platform::TPicture& cv = Img_->Canvas();
  cv.BrushColor = platform::clWhite;
  cv.BrushSolid = true;
  cv.FillRect(0, 0, cv.Width(), cv.Height());
  if (Afficher.size() == 1) {
    cv.Font.Name = PoliceGrandCaracteres;
    cv.Font.Size = TailPoliceGrand;
    cv.Font.Bold = BoldGrand;
    // A given is drawn in its own colour.
    cv.Font.Color = platform::TColor(Fixe ? CouleurFixe : CouleurGrand);
    cv.TextOut(PosXGrandChiffre, PosYGrandChiffre, Afficher);
  } else if (!Afficher.empty()) {
    DessinerCandidats(cv);
  }
  Dessinee = true;
  Generation = generation;
}

void TCase::DessinerCandidats(platform::TPicture& cv) {
  // Each candidate has one place; a digit written again covers the one
  // before it there. A cell line of a hand-edited file may repeat digits
  // without end, so only the last digit of each place, the one that can be
  // seen, is drawn, in the order of the line. A code or digit that is no
  // number ends the drawing where its turn comes, with the conversion error.
  bool ignore[256] = {};
  // Ruled-out digits present in Afficher are skipped entirely: neither drawn nor checked.
  for (char c : Ignorer) ignore[static_cast<unsigned char>(c)] = true;
  std::array<size_t, 10> dernier;
  dernier.fill(std::string::npos);
  std::array<char, 10> code{};
  size_t i = 0;
  const size_t n = Afficher.size();
  for (; i < n; ++i) {
    const char k = Afficher[i];
    if (ignore[static_cast<unsigned char>(k)]) continue;
    const char c = i < Couleur.size() ? Couleur[i] : '\0';
    // i stops at the first character that is no digit, marking it for the conversions after
    // drawing.
    if (c < '0' || c > '9' || k < '0' || k > '9') break;
    // "0" has no place among the nine candidates: it is not drawn.
    if (k == '0') continue;
    // Later occurrences overwrite earlier ones: "353" with codes "012" keeps 3 at index 2 with
    // code '2', and 5 at index 1.
    dernier[size_t(k - '0')] = i;
    code[size_t(k - '0')] = c;
  }
  std::array<int, 9> ordre;
  int nb = 0;
  for (int d = 1; d <= 9; ++d)
    if (dernier[size_t(d)] != std::string::npos) ordre[size_t(nb++)] = d;
  // Drawn in order of last index, so with "353" the 5 is drawn before the 3.
  std::sort(ordre.begin(), ordre.begin() + nb,
            [&](int a, int b) { return dernier[size_t(a)] < dernier[size_t(b)]; });
  cv.Font.Name = PolicePetitCaracteres;
  cv.Font.Size = TailPolicePetit;
  cv.Font.Bold = BoldPetit;
  static const std::string chiffres[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  for (int j = 0; j < nb; ++j) {
    const int d = ordre[size_t(j)];
    cv.Font.Color = CouleurDuCode(code[size_t(d)]);
    cv.TextOut(PosXChiffre[size_t(d)], PosYChiffre[size_t(d)], chiffres[d]);
  }
  if (i < n) {
    // The same conversions as the digit's turn makes, in the same order.
    CouleurDuCode(i < Couleur.size() ? Couleur[i] : '\0');
    platform::StrToInt(std::string(1, Afficher[i]));
  }
}

void TCase::Set_Cursor(bool OnOff) {
  // The bar changes the picture, so the next fonctionAfficher must repaint.
  Dessinee = false;
  // A cell with at most one digit takes the big bar height.
  cHauteur = Afficher.size() <= 1 ? HauteurGrandCurs : HauteurPetitCurs;
  platform::TPicture& cv = Img_->Canvas();
  cv.PenColor = OnOff ? platform::clBlack : platform::clWhite;
  if (Afficher.empty()) {
    // An empty cell puts the bar at the big digit's centre.
    cX = CntrXGrandChiffre;
    CY = PosYGrandCurs;
  } else if (Afficher.size() == 1) {
    // The big digit's centre line decides whether the bar stands left or right of it.
    cX = CoordX_ <= CntrXGrandChiffre ? PosXGrandCurs0 : PosXGrandCurs1;
    CY = PosYGrandCurs;
  } else {
    // Thresholds at the centres of the three candidate columns snap CoordX_ to one of the four bar
    // slots.
    if (CoordX_ < CntrXPetitChiffreG) cX = PosXPetitCurs[0];
    else if (CoordX_ < CntrXPetitChiffreM) cX = PosXPetitCurs[1];
    else if (CoordX_ < CntrXPetitChiffreD) cX = PosXPetitCurs[2];
    else cX = PosXPetitCurs[3];
    if (CoordY_ < PosYPetitCurs[1]) CY = PosYPetitCurs[0];
    else if (CoordY_ < PosYPetitCurs[2]) CY = PosYPetitCurs[1];
    else CY = PosYPetitCurs[2];
  }
  // cX, CY and cHauteur keep where this bar went, for the next wipe and for the key handlers.
  cv.Line(cX, CY, cX, CY + cHauteur);
}

void TCase::GestCurseur(uint16_t Key) {
  // Moves the bar one slot from where the last bar stands; any key other than left, up or right is
  // taken as down.
  if (Afficher.empty()) return;
  if (Afficher.size() == 1) {
    // With one big digit, only left and right act, toggling between its two sides.
    if (Key == Inttoucheflgch && cX == PosXGrandCurs1) {
      Set_Cursor(TCaseOff);
      CoordX_ = PosXGrandCurs0;
      CoordY_ = PosYGrandCurs;
      Set_Cursor(TCaseOn);
    } else if (Key == Inttouchefldr && cX == PosXGrandCurs0) {
      Set_Cursor(TCaseOff);
      CoordX_ = PosXGrandCurs1;
      CoordY_ = PosYGrandCurs;
      Set_Cursor(TCaseOn);
    }
    return;
  }
  // A bar position not found on the slot grid leaves -1, and every move except left and up is then
  // refused.
  int xi = -1, yi = -1;
  for (int i = 0; i < 4; ++i)
    if (PosXPetitCurs[size_t(i)] == cX) { xi = i; break; }
  for (int i = 0; i < 3; ++i)
    if (PosYPetitCurs[size_t(i)] == CY) { yi = i; break; }
  switch (Key) {
    case Inttoucheflgch:
      if (xi <= 0) return;
      Set_Cursor(TCaseOff);
      CoordX_ = PosXPetitCurs[size_t(xi - 1)];
      break;
    case Inttoucheflht:
      if (yi <= 0) return;
      Set_Cursor(TCaseOff);
      CoordY_ = PosYPetitCurs[size_t(yi - 1)];
      break;
    case Inttouchefldr:
      if (xi < 0 || xi == 3) return;
      Set_Cursor(TCaseOff);
      CoordX_ = PosXPetitCurs[size_t(xi + 1)];
      break;
    default:
      if (yi < 0 || yi == 2) return;
      Set_Cursor(TCaseOff);
      CoordY_ = PosYPetitCurs[size_t(yi + 1)];
      break;
  }
  Set_Cursor(TCaseOn);
}

void TCase::GestEffacement(uint16_t key) {
  if (Afficher.empty()) return;
  // Backspace removes the candidate left of the bar, and any other key removes the one right of
  // it.
  const bool arriere = key == IntToucheBksp;
  if (Afficher.size() == 1) {
    if (arriere && cX == PosXGrandCurs0) return;
    if (!arriere && cX == PosXGrandCurs1) return;
    // A given belongs to the problem: only a correction opens it to editing.
    if (Fixe) return;
    Set_Cursor(TCaseOff);
    // Erased like a candidate: the problem is changed, and undoing the
    // erasure brings the digit back.
    DelChar(Afficher[0]);
    Set_Cursor(TCaseOn);
    return;
  }
  const int32_t xi = GetIndiceCurseurX(cX);
  const int32_t yi = GetIndiceCurseurY(CY);
  if (arriere) {
    // The first slot of the top row has nothing before it.
    if (xi == 0 && yi == 0) return;
    Set_Cursor(TCaseOff);
    // Slot (xi, yi) stands right of digit 3*yi+xi: column 2, row 1 with backspace deletes '5' and
    // moves the bar to column 1.
    DelChar(char('0' + 3 * yi + xi));
    if (xi > 0) {
      CoordX_ = PosXPetitCurs[size_t(xi - 1)];
    } else {
      // From column 0, the bar wraps to the end of the row above, just after the digit that was
      // deleted.
      CoordX_ = PosXPetitCurs[2];
      CoordY_ = PosYPetitCurs[size_t(yi - 1)];
    }
  } else {
    if (xi == 3 && yi == 2) return;
    Set_Cursor(TCaseOff);
    // At column 3, row 0, this deletes '4', the first digit of the next row, and the bar moves to
    // column 1 of row 1.
    DelChar(char('0' + 3 * yi + xi + 1));
    if (xi < 3) {
      CoordX_ = PosXPetitCurs[size_t(xi + 1)];
    } else {
      CoordX_ = PosXPetitCurs[1];
      CoordY_ = PosYPetitCurs[size_t(yi + 1)];
    }
  }
  Set_Cursor(TCaseOn);
}

// Any position off the grid counts as the last slot: 3 in x here, 2 in y below.
int32_t TCase::GetIndiceCurseurX(int32_t Curseur) {
  if (Curseur == PosXPetitCurs[0]) return 0;
  if (Curseur == PosXPetitCurs[1]) return 1;
  if (Curseur == PosXPetitCurs[2]) return 2;
  return 3;
}

int32_t TCase::GetIndiceCurseurY(int32_t Curseur) {
  if (Curseur == PosYPetitCurs[0]) return 0;
  if (Curseur == PosYPetitCurs[1]) return 1;
  return 2;
}
