/*
 * Steps through the Par-element subsets of 0 to nbElts-1; setting either size restarts the walk,
 * and the first call afterwards yields 0 to Par-1.
 */
#include "workbench/combinaisons.h"

void TCombinaisons::SetNbElt(int16_t nombreElements) {
  nbElts = nombreElements;
  nbEltsFixed = true;
  Commenced = Fini = false;
}

void TCombinaisons::SetNbPap(int16_t nombrePaP) {
  Par = nombrePaP;
  ParFixed = true;
  Commenced = Fini = false;
}

bool TCombinaisons::Combinaison() {
  auto fin = [this] {
    Combi.assign(1, -1);
    Fini = true;
    return false;
  };
  if (!nbEltsFixed || !ParFixed || Fini || Par > nbElts) return fin();
  if (!Commenced) {
    Combi.clear();
    for (int16_t i = 0; i < Par; ++i) Combi.push_back(i);
    Commenced = true;
    return true;
  }
  // Bumps the rightmost entry below its ceiling nbElts-Par+k and refills the rest consecutively:
  // with n=5 and Par=3, {0,3,4} becomes {1,2,3}.
  for (int k = Par - 1; k >= 0; --k) {
    ++Combi[size_t(k)];
    if (Combi[size_t(k)] <= nbElts - Par + k) {
      for (int j = k + 1; j < Par; ++j) Combi[size_t(j)] = int16_t(Combi[size_t(j - 1)] + 1);
      return true;
    }
  }
  return fin();
}
