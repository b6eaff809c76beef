// Keyboard and mouse: the dispatch of keys and clicks to the current cell.
#include <cstring>

#include "platform/strtoint.h"
#include "workbench/parametrage.h"
#include "workbench/tableau.h"

using namespace parametrage;

namespace {
void RemettreToutesCouleurs() {
  for (auto& c : tabCase) c->mettreEnSurbrillance(IntTouche0);
}

// Moves the current cell to the next (pas = 1) or previous (pas = -1) cell
// that is not a given; at the ends of the grid nothing moves.
void AllerCaseNonFixe(int32_t pas) {
  int32_t n = CaseActive + pas;
  while (n >= 0 && n <= 80 && tabCase[size_t(n)]->GetFixe()) n += pas;
  if (n < 0 || n > 80) return;
  tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOff);
  CaseActive = n;
  tabCase[size_t(n)]->Set_Coordonnees(0, 0);
  tabCase[size_t(n)]->Set_Cursor(TCaseOn);
}
}  // namespace

bool TForm1::FormKeyDown(uint16_t Key, platform::TShiftState Shift) {
  const int32_t idx = dichotoWord(TableLocaleTouches, Key);
  // Before the first paint there is no cell for a key to act on.
  if (idx < 0 || !tabCase[size_t(CaseActive)]) return false;
  const uint16_t k = TableInternTouches[size_t(idx)];
  TCase& active = *tabCase[size_t(CaseActive)];
  if (k >= IntTouche0 && k <= IntTouche9) {
    if (Exclamation) {
      Exclamation = false;
      if (k == IntTouche0) {
        RemettreToutesCouleurs();
      } else if (!RefusSequentiel()) {
        for (auto& c : tabCase) {
          c->mettreEnSurbrillance(IntTouche0);
          c->mettreEnSurbrillance(k);
        }
      }
    } else if (GererPlus) {
      if (k == IntTouche0) return false;
      GererPlus = GererMoins = false;
      active.RevaliderChiffre(k, active.ChiffresAIgnorer());
    } else if (GererMoins) {
      if (k == IntTouche0) return false;
      GererMoins = GererPlus = false;
      active.InvaliderChiffre(k);
    } else if (GererNTuples) {
      GererNTuples = false;
      if (k == IntTouche1) NTuples(EnLigne);
      else if (k == IntTouche2) NTuples(EnColonne);
      else if (k == IntTouche3) NTuples(EnSecteur);
      else RemettreToutesCouleurs();
    } else {
      if (k == IntTouche0) return false;
      active.AddChar(k);
      ProblemeModifie = true;
    }
    return false;
  }
  switch (k) {
    case Inttoucheflgch:
    case Inttoucheflht:
    case Inttouchefldr:
    case Inttoucheflbas: active.GestCurseur(k); break;
    case IntToucheBksp:
    case IntToucheSuppr: active.GestEffacement(k); break;
    case IntToucheSlash: active.Barrer(); break;
    case IntToucheTab: AllerCaseNonFixe((Shift & platform::ssShift) ? -1 : 1); break;
    case IntToucheSurbrillance: Exclamation = true; break;
    case IntTouchePlus: GererPlus = true; break;
    case IntToucheMoins: GererMoins = true; break;
    case IntToucheN_Tuples: GererNTuples = true; break;
    default: break;
  }
  // The handler never marks the key as handled, except Tab, which would
  // otherwise also move the keyboard focus between the window's widgets.
  return k == IntToucheTab;
}

void TForm1::CaseMouseDown(platform::TImage& Sender, platform::TMouseButton, platform::TShiftState,
                           int32_t X, int32_t Y) {
  const int32_t n = platform::StrToInt(Sender.Name().substr(std::strlen(PrefixeImageCase)));
  if (n < 0 || n > 80) return;
  if (tabCase[size_t(n)]->GetFixe()) return;
  tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOff);
  CaseActive = n;
  tabCase[size_t(n)]->Set_Coordonnees(X, Y);
  tabCase[size_t(n)]->Set_Cursor(TCaseOn);
}
