// Undo: the ring of the last changes, replayed newest first.
#include "workbench/parametrage.h"
#include "workbench/tableau.h"

using namespace parametrage;

namespace {
const char* const messAnnulAjout = "Annuler Ajout de ";
const char* const messAnnulSuppr = "Annuler Suppr de ";
const char* const messAnnulInval = "Annuler Invalidation de ";
const char* const messAnnulReval = "Annuler Revalidation de ";
const char* const messALig = " à Lig";
const char* const messAnnulTout = "Annuler toutes les modifs sur la case";
const char* const messAnnulEvidt = "Annuler Rech des évidents";
const char* const messAnnulAffTVP = "Annuler Afficher les TVP";
const char* const messAnnulNtuples = "Annuler Rech des n-tuples";

// Steps back around the ring, with 0 wrapping to 19.
int32_t Precedent(int32_t i) { return i - 1 < 0 ? MaxDefaire - 1 : i - 1; }

// Only these cells are captured and restored by the bulk entries, so givens are never rewritten by
// undo.
bool EstCaseA1(const TCase& c) { return c.GetAfficher().size() == 1 && !c.GetFixe(); }

// Clears a slot once it has been replayed, dropping its cell list.
void ViderSlot(TDefaire& d) {
  d.TypDefaire = d.ChiffreDefaire = d.CaseDefaire = d.nbCasesADefaire = 0;
  d.CasesADefaire.clear();
}
}  // namespace

int32_t TForm1::CompterCasesA1() {
  int32_t n = 0;
  for (const auto& c : tabCase) n += EstCaseA1(*c) ? 1 : 0;
  return n;
}

// Writes (cell index, digit character) pairs in cell order and returns the bytes written, growing
// a vector that is too short. For example, cells 3='5' and 40='9' give {3,'5',40,'9'} and return
// 4.
int32_t TForm1::CollecterCasesA1(std::vector<uint8_t>& ListeCases) {
  int32_t k = 0;
  for (int32_t n = 0; n < 81; ++n) {
    const TCase& c = *tabCase[size_t(n)];
    if (!EstCaseA1(c)) continue;
    if (size_t(2 * k + 1) >= ListeCases.size()) ListeCases.resize(size_t(2 * k + 2));
    ListeCases[size_t(2 * k)] = uint8_t(n);
    ListeCases[size_t(2 * k + 1)] = uint8_t(c.GetAfficher()[0]);
    ++k;
  }
  return 2 * k;
}

bool TForm1::ComparerCasesA1(const std::vector<uint8_t>& ListeCases) {
  // Equal only when the same cells hold the same digits, so any placed, removed or changed
  // one-digit cell counts as a change.
  std::vector<uint8_t> actuelle(size_t(2 * CompterCasesA1()));
  CollecterCasesA1(actuelle);
  return actuelle == ListeCases;
}

// Moves the cursor to the entry's cell and applies the inverse edit; reversing a revalidation uses
// "123456789" as the allowed list. EnTrainDeDefaire is raised only while the cell is edited.
void TForm1::DefaireChiffre(uint8_t Typ, uint8_t Chif, uint8_t LaCase) {
  tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOff);
  CaseActive = LaCase;
  TCase& c = *tabCase[size_t(CaseActive)];
  EnTrainDeDefaire = true;
  switch (Typ) {
    case DfrAddChar: c.DelChar(char(Chif)); break;
    case DfrDelChar: c.AddChar(Chif); break;
    case DfrInvalidChar: c.RevaliderChiffre(Chif, "123456789"); break;
    case DfrRevalideChar: c.InvaliderChiffre(Chif); break;
    default: break;
  }
  EnTrainDeDefaire = false;
  tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOn);
}

// nbADefaire is the slot the next entry takes. Undo steps back to the newest entry, and when that
// slot is empty the index is put back and nothing happens.
void TForm1::MenuDernModifClick() {
  const int32_t memo = nbADefaire;
  nbADefaire = Precedent(nbADefaire);
  TDefaire& d = ADefaire[size_t(nbADefaire)];
  if (d.TypDefaire == DfrRien) {
    nbADefaire = memo;
    return;
  }
  // Types up to DfrRevalideChar are single-cell edits; the others hold a snapshot of the one-digit
  // cells.
  if (d.TypDefaire <= DfrRevalideChar) {
    DefaireChiffre(d.TypDefaire, d.ChiffreDefaire, d.CaseDefaire);
  } else {
    size_t p = 0;
    // Walks the cells alongside the snapshot, which is sorted by cell index, and p counts bytes,
    // two per cell. A named cell gets its digit back, every other non-given cell is emptied, and
    // all ignored lists are cleared.
    for (int32_t n = 0; n < 81; ++n) {
      TCase& c = *tabCase[size_t(n)];
      if (c.GetFixe()) continue;
      if (p < d.nbCasesADefaire && d.CasesADefaire[p] == n) {
        c.SetAfficher(std::string(1, char(d.CasesADefaire[p + 1])));
        c.SetIgnorer("");
        c.fonctionAfficher();
        p += 2;
      } else {
        c.SetAfficher("");
        c.SetIgnorer("");
        c.fonctionAfficher();
      }
    }
    // The restore redrew the current cell too: show where the cursor is.
    tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOn);
  }
  EnTrainDeDefaire = false;
  ViderSlot(d);
}

void TForm1::MenuAnnulToutCaseClick() {
  int32_t i = Precedent(nbADefaire);
  // Undoes, newest first, the run of single-cell entries on the current cell, stopping at the
  // first entry of another type or another cell.
  while (ADefaire[size_t(i)].TypDefaire >= DfrAddChar && ADefaire[size_t(i)].TypDefaire <= DfrRevalideChar &&
         ADefaire[size_t(i)].CaseDefaire == CaseActive) {
    TDefaire& d = ADefaire[size_t(i)];
    DefaireChiffre(d.TypDefaire, d.ChiffreDefaire, d.CaseDefaire);
    ViderSlot(d);
    i = Precedent(i);
  }
  // The next free slot is the one just after the last entry left, with 19 wrapping to 0.
  nbADefaire = i + 1 == MaxDefaire ? 0 : i + 1;
}

void TForm1::MenuEditionClick() {
  const TDefaire& d = ADefaire[size_t(Precedent(nbADefaire))];
  platform::TMenuItem dern = Menu("MenuDernModif");
  platform::TMenuItem tout = Menu("MenuAnnulToutCase");
  // ChiffreDefaire holds a character code. For example, digit '7' in cell 22 reads "7 à Lig3Col5".
  const std::string lieu = std::string(1, char(d.ChiffreDefaire)) + messALig +
                           std::to_string(d.CaseDefaire / 9 + 1) + messACol +
                           std::to_string(d.CaseDefaire % 9 + 1);
  std::string caption;
  switch (d.TypDefaire) {
    case DfrAddChar: caption = messAnnulAjout + lieu; break;
    case DfrDelChar: caption = messAnnulSuppr + lieu; break;
    case DfrInvalidChar: caption = messAnnulInval + lieu; break;
    case DfrRevalideChar: caption = messAnnulReval + lieu; break;
    case DfrEvident: caption = messAnnulEvidt; break;
    case DfrTVP: caption = messAnnulAffTVP; break;
    case DfrNtuples: caption = messAnnulNtuples; break;
    default: break;
  }
  // The undo item is hidden when the newest slot holds no known type, and "all changes on the
  // cell" is shown only for single-cell entries.
  dern.SetVisible(!caption.empty());
  if (!caption.empty()) dern.SetCaption(caption);
  const bool unique = d.TypDefaire >= DfrAddChar && d.TypDefaire <= DfrRevalideChar;
  if (unique) tout.SetCaption(messAnnulTout);
  tout.SetVisible(unique);
}
