// Enumerates the k-element subsets of the elements 0 to n - 1, in
// lexicographic order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class TCombinaisons {
public:
  TCombinaisons() = default;
  virtual ~TCombinaisons() { Combi.clear(); }

  void SetNbElt(int16_t nombreElements);
  void SetNbPap(int16_t nombrePaP);
  // Advances Combi to the next combination; false (and Combi = {-1}) at the end.
  bool Combinaison();

  std::vector<int16_t> Combi;  // the current combination, ascending

private:
  int16_t nbElts = 0;
  int16_t Par = 0;
  bool Commenced = false;
  bool Fini = false;
  bool nbEltsFixed = false;
  bool ParFixed = false;
};
