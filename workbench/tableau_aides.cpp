// Solving aids that look at the whole grid: candidates, evident digits,
// the sequential test, highlighting, the end-of-game and save-time checks.
#include <array>

#include "platform/dialogs.h"
#include "platform/strtoint.h"
#include "workbench/formquestion.h"
#include "workbench/parametrage.h"
#include "workbench/tableau.h"

using namespace parametrage;

namespace {
// Shown by both the sequential guard and the sequential-test command when some unsolved cell has
// exactly one candidate left once its ignored digits are removed.
const char* const messResteSequ = "Il reste des cases solubles séquentiellement";
const char* const messTermine = "Jeu terminé, c'est gagné !";
const char* const messPasTermine = "Le problème n'est pas terminé";
const char* const messPasBonneSolut = "Ce n'est pas la bonne solution";
const char* const messCaseLig = "Case Lig";
const char* const messTropChiffres = " contient trop de chiffres";
const char* const messDoublons = "Il y a des doublons dans les lignes, les secteurs ou les colonnes";

// A cell counts as solved when its shown text is exactly one character: a given, a typed digit, or
// any other single character, which ChiffreDe then has to read.
bool EstCaseAUnChiffre(int32_t n) { return tabCase[size_t(n)]->GetAfficher().size() == 1; }

// The digit of a one-digit cell, read as a number: a character that is not
// one stops the command with the conversion error. "0" is a number but no
// digit of the grid: it strikes and counts nothing (returns 0).
int32_t ChiffreDe(int32_t n) {
  const int32_t v = platform::StrToInt(tabCase[size_t(n)]->GetAfficher());
  // Anything outside 1 to 9 maps to slot 0 of the callers' tables, and they never read that slot
  // as a digit.
  return v >= 1 && v <= 9 ? v : 0;
}

// The digits 1 to 9 left once every one-digit cell sharing a region with the
// cell has struck its own.
std::string ChiffresRestants(int32_t LaCase) {
  // Slot 0 collects peers whose text is not a digit 1 to 9; only slots 1 to 9 are read back.
  std::array<bool, 10> possible;
  possible.fill(true);
  TForm1::TListeCases liste;
  // The cell's own text is never struck, so the result depends only on its 20 peers.
  auto frapper = [&](const TForm1::TListeCases& l) {
    for (int32_t n : l)
      if (n != LaCase && EstCaseAUnChiffre(n)) possible[size_t(ChiffreDe(n))] = false;
  };
  // The same list is refilled for each region. A peer in both the row and the sector, such as cell
  // 11 for cell 10, is struck twice, which changes nothing.
  TForm1::LesCasesDeLaLigneDUneCase(LaCase, liste);
  frapper(liste);
  TForm1::LesCasesDeLaColonneDUneCase(LaCase, liste);
  frapper(liste);
  TForm1::LesCasesDuSecteurDUneCase(LaCase, liste);
  frapper(liste);
  std::string r;
  for (int d = 1; d <= 9; ++d)
    if (possible[size_t(d)]) r.push_back(char('0' + d));
  // Digits come out in ascending order, for example "37" when only 3 and 7 are unseen; an empty
  // string means every digit is seen by some peer.
  return r;
}


// Pairs of cell index and digit byte for every one-digit cell that is not a given, sized from
// CompterCasesA1 so that CollecterCasesA1 fills it exactly.
std::vector<uint8_t> ListeCasesA1() {
  std::vector<uint8_t> liste(size_t(2 * Form1->CompterCasesA1()));
  Form1->CollecterCasesA1(liste);
  return liste;
}
}  // namespace

// Cells are numbered row by row from 0 to 80, so row r holds 9r to 9r+8.
void TForm1::LesCasesDeLaLigne(int32_t Ligne, TListeCases& ch) {
  for (int32_t i = 0; i < 9; ++i) ch[size_t(i)] = 9 * Ligne + i;
}

// Column c holds c, c+9, and so on up to c+72.
void TForm1::LesCasesDeLaColonne(int32_t Colonne, TListeCases& ch) {
  for (int32_t i = 0; i < 9; ++i) ch[size_t(i)] = Colonne + 9 * i;
}

void TForm1::LesCasesDuSecteur(int32_t Secteur, TListeCases& ch) {
  // Sectors run 0 to 8 across the 3 x 3 blocks, row by row. For sector 5, first is 1*27 + 2*3 =
  // 33, giving 33, 34, 35, 42, 43, 44, 51, 52 and 53.
  const int32_t first = (Secteur / 3) * 27 + (Secteur % 3) * 3;
  for (int32_t p = 0; p < 3; ++p)
    for (int32_t i = 0; i < 3; ++i) ch[size_t(3 * p + i)] = first + 9 * p + i;
}

void TForm1::LesCasesDeLaLigneDUneCase(int32_t LaCase, TListeCases& ch) { LesCasesDeLaLigne(LaCase / 9, ch); }

void TForm1::LesCasesDeLaColonneDUneCase(int32_t LaCase, TListeCases& ch) {
  LesCasesDeLaColonne(LaCase % 9, ch);
}

void TForm1::LesCasesDuSecteurDUneCase(int32_t LaCase, TListeCases& ch) {
  // The block row (n/27) times 3, plus the block column ((n%9)/3). For example, cell 40 gives 1*3
  // + 1 = 4, the centre sector.
  LesCasesDuSecteur((LaCase / 27) * 3 + (LaCase % 9) / 3, ch);
}

std::string TForm1::ChiffresNonVisibles(int32_t LaCase) {
  if (EstCaseAUnChiffre(LaCase)) return "";
  return ChiffresRestants(LaCase);
}

// Same as ChiffresNonVisibles, but also drops the digits the player marked as ignored for this
// cell.
std::string TForm1::ChiffresNonVisiblesExcl(int32_t LaCase) {
  if (EstCaseAUnChiffre(LaCase)) return "";
  const std::string& ignorer = tabCase[size_t(LaCase)]->GetIgnorer();
  std::string r;
  for (char d : ChiffresRestants(LaCase))
    if (ignorer.find(d) == std::string::npos) r.push_back(d);
  return r;
}

// The scan stops at the first unsolved cell left with a single candidate, counting its ignored
// digits as gone.
bool TForm1::RechercherSiYaDesSequentiels() {
  for (int32_t n = 0; n < 81; ++n)
    if (!EstCaseAUnChiffre(n) && ChiffresNonVisiblesExcl(n).size() == 1) return true;
  return false;
}

// VerifSequentiels is the setting that arms the guard; with it off, the guarded commands always
// run.
bool TForm1::RefusSequentiel() {
  if (!VerifSequentiels || !RechercherSiYaDesSequentiels()) return false;
  platform::ShowMessage(messResteSequ);
  return true;
}

void TForm1::MenuInfoSequentielClick() {
  if (RechercherSiYaDesSequentiels()) platform::ShowMessage(messResteSequ);
}

void TForm1::MenuEvidentClick() {
  const std::vector<uint8_t> avant = ListeCasesA1();
  {
    CurseurMasque curseur;
    bool place;
    // Passes repeat until one places nothing, because each placed digit can leave another cell
    // with one candidate. ChiffresRestants reads the grid live, so a digit placed early in a pass
    // is already seen by later cells of the same pass. Ignored digits are not taken into account
    // here.
    do {
      place = false;
      for (int32_t n = 0; n < 81; ++n) {
        if (EstCaseAUnChiffre(n)) continue;
        const std::string restants = ChiffresRestants(n);
        if (restants.size() == 1) {
          tabCase[size_t(n)]->SetAfficher(restants);
          tabCase[size_t(n)]->fonctionAfficher();
          place = true;
        }
      }
      // The finish test runs after every pass, so a completed valid grid ends the loop with the
      // message even when that pass placed digits.
      if (VerifierTermine() == TermineOui) {
        platform::ShowMessage(messTermine);
        break;
      }
    } while (place);
  }
  // An entry is recorded only when the set of one-digit cells changed, and it holds the state from
  // before the command, which undo restores.
  if (!ComparerCasesA1(avant)) FillDefaire(DfrEvident, 0, 0, avant);
}

void TForm1::MenuTVPClick() {
  if (RefusSequentiel()) return;
  const std::vector<uint8_t> avant = ListeCasesA1();
  {
    CurseurMasque curseur;
    for (int32_t n = 0; n < 81; ++n) {
      if (EstCaseAUnChiffre(n)) continue;
      // Each unsolved cell is rewritten with its candidates minus its ignored digits. A cell left
      // with none becomes empty, and one left with a single candidate becomes a one-digit cell.
      tabCase[size_t(n)]->SetAfficher(ChiffresNonVisiblesExcl(n));
      tabCase[size_t(n)]->fonctionAfficher();
    }
  }
  if (!ComparerCasesA1(avant)) FillDefaire(DfrTVP, 0, 0, avant);
}

void TForm1::ChiffreNClick(const platform::TMenuItem& Sender) {
  const std::string nom = Sender.Name();
  // The digit is the last character of the item's name (MenuChiffre7 gives '7'), and that
  // character's code is passed as the key.
  const char d = nom.empty() ? '0' : nom.back();
  if (RefusSequentiel()) return;
  for (auto& c : tabCase) {
    // Each cell has its highlight reset with the 0 key code, then the chosen digit highlighted.
    c->mettreEnSurbrillance(IntTouche0);
    c->mettreEnSurbrillance(uint16_t(d));
  }
}

void TForm1::MenuChiffre1Click() { ChiffreNClick(Menu("MenuChiffre1")); }
void TForm1::MenuChiffre2Click() { ChiffreNClick(Menu("MenuChiffre2")); }
void TForm1::MenuChiffre3Click() { ChiffreNClick(Menu("MenuChiffre3")); }
void TForm1::MenuChiffre4Click() { ChiffreNClick(Menu("MenuChiffre4")); }
void TForm1::MenuChiffre5Click() { ChiffreNClick(Menu("MenuChiffre5")); }
void TForm1::MenuChiffre6Click() { ChiffreNClick(Menu("MenuChiffre6")); }
void TForm1::MenuChiffre7Click() { ChiffreNClick(Menu("MenuChiffre7")); }
void TForm1::MenuChiffre8Click() { ChiffreNClick(Menu("MenuChiffre8")); }
void TForm1::MenuChiffre9Click() { ChiffreNClick(Menu("MenuChiffre9")); }

void TForm1::MenuHighlightPlusClick() {
  {
    TForm2 question;
    question.Tag = HighLightPlusieurs;
    // Cancelling the dialog leaves every highlight as it is.
    if (question.ShowModal() != platform::mrOk) return;
  }
  // The chosen digits packed from the front; the places left hold NUL,
  // which matches no digit.
  std::string Chiffres(9, '\0');
  size_t k = 0;
  for (size_t n = 0; n < 9; ++n)
    if (ChiffresASelectionner[n]) Chiffres[k++] = char('1' + n);
  for (auto& c : tabCase) c->mettreEnSurbrillance(Chiffres, ChiffresDoiventEtreSeuls);
}

// Columns are checked first, then rows, then sectors, and the first failing region decides. A
// duplicate in column 2 therefore gives ErreurPasLaSolution even when column 5 still has an empty
// cell.
int32_t TForm1::VerifierTermine() {
  auto region = [](const TListeCases& l) {
    for (int32_t n : l)
      if (!EstCaseAUnChiffre(n)) return ErreurNonTermine;
    std::array<bool, 10> vu{};
    for (int32_t n : l) {
      const int32_t d = ChiffreDe(n);
      // Text that is not a digit 1 to 9 lands in slot 0, so such a cell makes the grid wrong
      // rather than unfinished.
      if (d == 0 || vu[size_t(d)]) return ErreurPasLaSolution;
      vu[size_t(d)] = true;
    }
    return TermineOui;
  };
  TListeCases l;
  for (int32_t i = 0; i < 9; ++i) {
    LesCasesDeLaColonne(i, l);
    // TermineOui is 0, so any nonzero result ends the whole check.
    if (int32_t r = region(l)) return r;
  }
  for (int32_t i = 0; i < 9; ++i) {
    LesCasesDeLaLigne(i, l);
    if (int32_t r = region(l)) return r;
  }
  for (int32_t i = 0; i < 9; ++i) {
    LesCasesDuSecteur(i, l);
    if (int32_t r = region(l)) return r;
  }
  return TermineOui;
}

void TForm1::MenuVerifTermineClick() {
  switch (VerifierTermine()) {
    case ErreurNonTermine: platform::ShowMessage(messPasTermine); break;
    case ErreurPasLaSolution: platform::ShowMessage(messPasBonneSolut); break;
    default: platform::ShowMessage(messTermine); break;
  }
}

bool TForm1::CntlCasesOntUnSeulChiffre() {
  for (int32_t n = 0; n < 81; ++n) {
    // Stops at the first cell in row order with two or more characters and names it 1-based: cell
    // 40 reads "Case Lig5Col5 contient trop de chiffres".
    if (tabCase[size_t(n)]->GetAfficher().size() >= 2) {
      platform::ShowMessage(messCaseLig + std::to_string(n / 9 + 1) + messACol +
                            std::to_string(n % 9 + 1) + messTropChiffres);
      return false;
    }
  }
  return true;
}

bool TForm1::CntlPasDoublonsChiffres() {
  bool bon = true;
  // All 27 regions are checked without stopping, and one message covers every duplicate. Only
  // one-digit cells count; a non-digit character goes to slot 0, which is never tested.
  auto region = [&](const TListeCases& l) {
    std::array<int, 10> compte{};
    for (int32_t n : l)
      if (EstCaseAUnChiffre(n)) ++compte[size_t(ChiffreDe(n))];
    for (int d = 1; d <= 9; ++d)
      if (compte[size_t(d)] > 1) bon = false;
  };
  TListeCases l;
  // The comma operator refills l and then checks it in the same loop statement.
  for (int32_t i = 0; i < 9; ++i) LesCasesDeLaLigne(i, l), region(l);
  for (int32_t i = 0; i < 9; ++i) LesCasesDeLaColonne(i, l), region(l);
  for (int32_t i = 0; i < 9; ++i) LesCasesDuSecteur(i, l), region(l);
  if (!bon) platform::ShowMessage(messDoublons);
  return bon;
}
