// A simple reference n-tuple search: every test of every digit set computes
// the candidates of each cell again, as text. The program's search on bit
// masks is held to it, in the tests and the benchmark. It reports every
// n-tuple it finds, in search order, instead of storing the first four into
// the group tables.
#pragma once
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "workbench/combinaisons.h"
#include "workbench/tableau.h"

namespace ntuples_reference {

// One n-tuple found: its digits in ascending order and the cells they occupy, packed at the front
// of the list with -1 after them.
struct NTuple {
  std::vector<int32_t> chiffres;
  TForm1::TListeCases cases;
};

inline bool ContientChiffre(const std::string& candidats, int32_t d) {
  return candidats.find(char('0' + d)) != std::string::npos;
}

template <typename Concerne>
bool ChercherCasesConcernees(const std::vector<int32_t>& chiffres, TForm1::TListeCases& Cases,
                             Concerne concerne) {
  std::vector<int32_t> concernees;
  for (int32_t n : Cases) {
    if (n < 0) break;
    if (concerne(Form1->ChiffresNonVisiblesExcl(n))) concernees.push_back(n);
  }
  if (concernees.size() != chiffres.size()) return false;
  Cases.fill(-1);
  std::copy(concernees.begin(), concernees.end(), Cases.begin());
  return true;
}

// Hidden test: the cells holding any of the digits must number the same as the digits.
inline bool NullePartAilleurs(std::vector<int32_t> ChiffresATester, TForm1::TListeCases& Cases) {
  return ChercherCasesConcernees(ChiffresATester, Cases, [&](const std::string& candidats) {
    for (int32_t d : ChiffresATester)
      if (ContientChiffre(candidats, d)) return true;
    return false;
  });
}

// Naked test: the cells whose every candidate is among the digits must number the same as the
// digits.
inline bool ToutSeulsDansLeurCase(std::vector<int32_t> ChiffresATester, TForm1::TListeCases& Cases) {
  return ChercherCasesConcernees(ChiffresATester, Cases, [&](const std::string& candidats) {
    for (char c : candidats)
      if (std::find(ChiffresATester.begin(), ChiffresATester.end(), c - '0') == ChiffresATester.end())
        return false;
    return true;
  });
}

inline std::vector<NTuple> TrouverLesNTuples(int32_t typeRecherche, TForm1::TListeCases Cases) {
  std::vector<NTuple> trouves;
  std::array<bool, 10> note{};
  // Cells with fewer than two candidates drop out as -1, and their digits are not noted.
  for (int32_t& n : Cases) {
    const std::string candidats = Form1->ChiffresNonVisiblesExcl(n);
    if (candidats.size() >= 2) {
      for (char c : candidats) note[size_t(c - '0')] = true;
    } else {
      n = -1;
    }
  }
  std::vector<int32_t> Valeurs;
  for (int32_t d = 1; d <= 9; ++d)
    if (note[size_t(d)]) Valeurs.push_back(d);
  const int32_t c = int32_t(Valeurs.size());
  TForm1::TListeCases compactee;
  compactee.fill(-1);
  std::copy_if(Cases.begin(), Cases.end(), compactee.begin(), [](int32_t n) { return n >= 0; });

  TCombinaisons combinaisons;
  // Sizes run from 2 to one less than the noted digit count. With three digits only pairs are
  // tried; with two or fewer, none.
  for (int32_t n = 2; n <= c - 1; ++n) {
    combinaisons.SetNbElt(int16_t(c));
    combinaisons.SetNbPap(int16_t(n));
    while (combinaisons.Combinaison()) {
      std::vector<int32_t> chiffres;
      for (int16_t i : combinaisons.Combi) chiffres.push_back(Valeurs[size_t(i)]);
      // Each combination starts again from the packed list, because a successful test overwrites
      // Cases.
      Cases = compactee;
      const bool ok = typeRecherche == TypeRechercheTSDLC ? ToutSeulsDansLeurCase(chiffres, Cases)
                                                          : NullePartAilleurs(chiffres, Cases);
      if (ok) trouves.push_back({chiffres, Cases});
    }
  }
  return trouves;
}

}  // namespace ntuples_reference
