// The key translation table: the user's key codes of the 36 command keys,
// sorted, each beside the key it stands for, and its binary search.
#include <utility>

#include "workbench/parametrage.h"
#include "workbench/tableau.h"

using namespace parametrage;

std::array<uint16_t, 36> TableLocaleTouches{};
std::array<uint16_t, 36> TableInternTouches{};

void PrendreTouchesApprises(const std::array<uint16_t, 36>& codes, int32_t nb) {
  // The key settings in prompt order.
  uint16_t* const reglages[36] = {
      &touche1,     &touche2,       &touche3,        &touche4,     &touche5,
      &touche6,     &touche7,       &touche8,        &touche9,     &touche0,
      &TouchePlus,  &touchebksp,    &touchetab,      &toucheflgch, &toucheflht,
      &touchefldr,  &toucheflbas,   &touchesuppr,    &ToucheSlash, &toucheX,
      &ToucheN_Tuples, &ToucheSurbrillance, &touchepad0, &touchepad1, &touchepad2,
      &touchepad3,  &touchepad4,    &touchepad5,     &touchepad6,  &touchepad7,
      &touchepad8,  &touchepad9,    &TouchePlusPad,  &ToucheMoinsPad, &ToucheSlashPad,
      &ToucheSupprPad};
  for (int32_t i = 0; i < nb; ++i) *reglages[i] = codes[size_t(i)];
}

void TForm1::CreerTabloTouches() {
  const uint16_t locales[36] = {
      touchebksp, touchetab,  toucheflgch, toucheflht, touchefldr, toucheflbas, touchesuppr,
      touche0,    touche1,    touche2,     touche3,    touche4,    touche5,     touche6,
      touche7,    touche8,    touche9,     touchepad0, touchepad1, touchepad2,  touchepad3,
      touchepad4, touchepad5, touchepad6,  touchepad7, touchepad8, touchepad9,  TouchePlus,
      TouchePlusPad, ToucheSupprPad, ToucheMoinsPad, ToucheSlashPad, ToucheSlash,
      ToucheSurbrillance, ToucheN_Tuples, toucheX};
  const uint16_t internes[36] = {
      IntToucheBksp, IntToucheTab, Inttoucheflgch, Inttoucheflht, Inttouchefldr, Inttoucheflbas,
      IntToucheSuppr, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 49, 50, 51, 52, 53, 54, 55, 56,
      57, IntTouchePlus, IntTouchePlus, IntToucheSuppr, IntToucheMoins, IntToucheSlash,
      IntToucheSlash, IntToucheSurbrillance, IntToucheN_Tuples, IntToucheMoins};
  for (size_t i = 0; i < 36; ++i) {
    TableLocaleTouches[i] = locales[i];
    TableInternTouches[i] = internes[i];
  }
  quicksort(TableLocaleTouches, TableInternTouches, 0, MAX_TOUCHES - 1);
}

// This partition scheme decides which pair a shared user code finds: keep it.
void TForm1::quicksort(std::array<uint16_t, 36>& TableauOriginal,
                       std::array<uint16_t, 36>& TableauInterne, int32_t l, int32_t r) {
  int32_t i = l, j = r;
  const uint16_t pivot = TableauOriginal[size_t((l + r) / 2)];
  do {
    while (TableauOriginal[size_t(i)] < pivot) ++i;
    while (TableauOriginal[size_t(j)] > pivot) --j;
    if (i <= j) {
      std::swap(TableauOriginal[size_t(i)], TableauOriginal[size_t(j)]);
      std::swap(TableauInterne[size_t(i)], TableauInterne[size_t(j)]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (j > l) quicksort(TableauOriginal, TableauInterne, l, j);
  if (i < r) quicksort(TableauOriginal, TableauInterne, i, r);
}

int32_t TForm1::dichotoWord(const std::array<uint16_t, 36>& tablo, uint16_t achercher) {
  int32_t low = 0, high = int32_t(tablo.size()) - 1;
  while (low <= high) {
    const int32_t middle = (low + high) / 2;
    if (tablo[size_t(middle)] == achercher) return middle;
    if (tablo[size_t(middle)] > achercher) high = middle - 1;
    else low = middle + 1;
  }
  return -1;
}
