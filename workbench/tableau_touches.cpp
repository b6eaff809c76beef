// The key translation table: the user's key codes of the 36 command keys,
// sorted, each beside the key it stands for, and its binary search.
#include "workbench/tableau_touches.h"

#include <utility>

using namespace parametrage;

TTableTouches TableLocaleTouches{};
TTableTouches TableInternTouches{};

void PrendreTouchesApprises(const TTableTouches& codes, int32_t nb) {
  for (int32_t i = 0; i < nb; ++i) *TouchesDeCommande[OrdreDesInvites[size_t(i)]].reglage = codes[size_t(i)];
}

namespace touches {

void CreerTabloTouches() {
  for (size_t i = 0; i < size_t(MAX_TOUCHES); ++i) {
    const TToucheDeCommande& t = TouchesDeCommande[OrdreDeLaTable[i]];
    TableLocaleTouches[i] = *t.reglage;
    TableInternTouches[i] = t.interne;
  }
  quicksort(TableLocaleTouches, TableInternTouches, 0, MAX_TOUCHES - 1);
}

// This partition scheme decides which pair a shared user code finds: keep it.
void quicksort(TTableTouches& TableauOriginal, TTableTouches& TableauInterne, int32_t l, int32_t r) {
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

int32_t dichotoWord(const TTableTouches& tablo, uint16_t achercher) {
  int32_t low = 0, high = int32_t(tablo.size()) - 1;
  while (low <= high) {
    const int32_t middle = (low + high) / 2;
    if (tablo[size_t(middle)] == achercher) return middle;
    if (tablo[size_t(middle)] > achercher) high = middle - 1;
    else low = middle + 1;
  }
  return -1;
}

}  // namespace touches
