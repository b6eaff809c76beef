// N-tuples: sets of n digits confined to n cells of a row, column or
// sector, found hidden and naked, and coloured group by group.
#include <algorithm>

#include "platform/dialogs.h"
#include "workbench/combinaisons.h"
#include "workbench/parametrage.h"
#include "workbench/tableau.h"

using namespace parametrage;

std::array<std::array<int32_t, 9>, 4> tabAffCoulChiff;
std::array<std::array<int32_t, 9>, 4> tabAffCoulCases;
int32_t nbAffCoul = 0;

namespace {

void RemplirRegion(int32_t sens, int32_t i, TForm1::TListeCases& liste) {
  if (sens == EnLigne) TForm1::LesCasesDeLaLigne(i, liste);
  else if (sens == EnColonne) TForm1::LesCasesDeLaColonne(i, liste);
  else TForm1::LesCasesDuSecteur(i, liste);
}

// A set of digits: bit d for the digit d, 1 to 9.
using Chiffres = uint16_t;

Chiffres EnMasque(const std::string& candidats) {
  Chiffres m = 0;
  for (char c : candidats) m = Chiffres(m | 1u << (c - '0'));
  return m;
}

int32_t Taille(uint32_t m) { return __builtin_popcount(m); }

// A region as its search sees it. Its candidates cannot change while it is
// searched, so each cell's are read once, not once per tested digit set.
struct Region {
  TForm1::TListeCases cases;        // the cells examined, then -1
  std::array<Chiffres, 9> masques;  // their candidates, entry by entry
  int32_t nb = 0;                   // how many such cells
  Chiffres valeurs = 0;             // every digit among them
  // For each digit, the entries of `cases` (bit i for entry i) holding it.
  std::array<uint16_t, 10> ou{};
  // The digits some open cell has as its only candidate: that cell is where
  // the digit goes, so it can belong to no hidden n-tuple of the others.
  Chiffres seuls = 0;
};

// Reads the candidates of the listed cells in list order, so that an
// unreadable cell stops the command where any other reading would. The
// search (`compacter`) keeps the cells with two or more candidates, wherever
// they stand; a single test examines the leading cells of its list as given.
Region LireRegion(const TForm1::TListeCases& liste, bool compacter) {
  Region r;
  r.cases.fill(-1);
  for (int32_t n : liste) {
    if (n < 0) {
      if (compacter) continue;
      break;
    }
    const std::string candidats = Form1->ChiffresNonVisiblesExcl(n);
    const Chiffres m = EnMasque(candidats);
    if (compacter && candidats.size() == 1) r.seuls = Chiffres(r.seuls | m);
    if (compacter && candidats.size() < 2) continue;
    for (int32_t d = 1; d <= 9; ++d)
      if (m >> d & 1) r.ou[size_t(d)] = uint16_t(r.ou[size_t(d)] | 1u << r.nb);
    r.cases[size_t(r.nb)] = n;
    r.masques[size_t(r.nb)] = m;
    r.valeurs = Chiffres(r.valeurs | m);
    ++r.nb;
  }
  return r;
}

// On success, Cases holds the concerned entries (bit i for entry i) in list
// order, then -1.
bool GarderSiN(const Region& r, uint32_t concernees, int32_t n, TForm1::TListeCases& Cases) {
  if (Taille(concernees) != n) return false;
  Cases.fill(-1);
  size_t k = 0;
  for (int32_t i = 0; i < r.nb; ++i)
    if (concernees >> i & 1) Cases[k++] = r.cases[size_t(i)];
  return true;
}

// Hidden: exactly n cells hold any of the n digits.
bool Caches(const Region& r, Chiffres tester, int32_t n, TForm1::TListeCases& Cases) {
  if (tester & r.seuls) return false;
  uint32_t concernees = 0;
  for (int32_t d = 1; d <= 9; ++d)
    if (tester >> d & 1) concernees |= r.ou[size_t(d)];
  return GarderSiN(r, concernees, n, Cases);
}

// Naked: exactly n cells hold nothing but the n digits.
bool Nus(const Region& r, Chiffres tester, int32_t n, TForm1::TListeCases& Cases) {
  uint32_t concernees = 0;
  for (int32_t i = 0; i < r.nb; ++i)
    if ((r.masques[size_t(i)] & ~tester) == 0) concernees |= 1u << i;
  return GarderSiN(r, concernees, n, Cases);
}

Chiffres EnMasque(const std::vector<int32_t>& chiffres) {
  Chiffres m = 0;
  for (int32_t d : chiffres)
    if (d >= 1 && d <= 9) m = Chiffres(m | 1u << d);
  return m;
}

}  // namespace

int32_t TForm1::Dans(const TListeCases& tabl, int32_t ch) {
  for (int32_t i = 0; i < 9; ++i)
    if (tabl[size_t(i)] == ch) return i;
  return -1;
}

bool TForm1::NullePartAilleurs(std::vector<int32_t> ChiffresATester, TListeCases& Cases) {
  return Caches(LireRegion(Cases, false), EnMasque(ChiffresATester), int32_t(ChiffresATester.size()), Cases);
}

bool TForm1::ToutSeulsDansLeurCase(std::vector<int32_t> ChiffresATester, TListeCases& Cases) {
  return Nus(LireRegion(Cases, false), EnMasque(ChiffresATester), int32_t(ChiffresATester.size()), Cases);
}

bool TForm1::TrouverLesNTuples(int32_t typeRecherche, TListeCases& Cases) {
  const Region r = LireRegion(Cases, true);
  std::array<int32_t, 9> Valeurs{};
  int32_t c = 0;
  for (int32_t d = 1; d <= 9; ++d)
    if (r.valeurs >> d & 1) Valeurs[size_t(c++)] = d;
  Cases = r.cases;

  bool trouve = false;
  TCombinaisons combinaisons;
  for (int32_t n = 2; n <= c - 1; ++n) {
    combinaisons.SetNbElt(int16_t(c));
    combinaisons.SetNbPap(int16_t(n));
    while (combinaisons.Combinaison()) {
      Chiffres tester = 0;
      for (int16_t i : combinaisons.Combi) tester = Chiffres(tester | 1u << Valeurs[size_t(i)]);
      Cases = r.cases;
      const bool ok = typeRecherche == TypeRechercheTSDLC ? Nus(r, tester, n, Cases) : Caches(r, tester, n, Cases);
      if (!ok) continue;
      trouve = true;
      if (nbAffCoul < limAffCoul) {
        auto& ligneChiffres = tabAffCoulChiff[size_t(nbAffCoul)];
        ligneChiffres.fill(0);
        size_t k = 0;
        for (int32_t d = 1; d <= 9; ++d)
          if (tester >> d & 1) ligneChiffres[k++] = d;
        tabAffCoulCases[size_t(nbAffCoul)] = Cases;
        ++nbAffCoul;
      }
    }
  }
  return trouve;
}

void TForm1::AfficherCouleurs(TListeCases listeCase) {
  static const char codesGroupes[limAffCoul] = {ColorTuple1, ColorTuple2, ColorTuple3, ColorTuple4};
  for (int32_t g = nbAffCoul; g < limAffCoul; ++g) {
    tabAffCoulChiff[size_t(g)].fill(0);
    tabAffCoulCases[size_t(g)].fill(-1);
  }
  for (int32_t n : listeCase) {
    TCase& cell = *tabCase[size_t(n)];
    if (cell.GetAfficher().size() == 1) continue;
    const std::string AF = ChiffresNonVisiblesExcl(n);
    std::string codes;
    for (char c : AF) {
      const int32_t d = c - '0';
      char code = ColorStandard;
      for (int32_t g = 0; g < limAffCoul && code == ColorStandard; ++g)
        if (Dans(tabAffCoulChiff[size_t(g)], d) >= 0 && Dans(tabAffCoulCases[size_t(g)], n) >= 0)
          code = codesGroupes[g];
      for (int32_t g = 0; g < limAffCoul && code == ColorStandard; ++g)
        if (Dans(tabAffCoulChiff[size_t(g)], d) >= 0) code = ColorHorsjeu;
      codes.push_back(code);
    }
    if (codes.size() != AF.size()) {
      platform::ShowMessage("Displaying colors: Number=" + AF + ", Colors=" + codes + " --> Abort");
      Close();
      continue;
    }
    cell.ModifAfficheEtCouleur(AF, codes);
    cell.fonctionAfficher();
  }
}

void TForm1::NTuples(int32_t sens) {
  if (RefusSequentiel()) return;
  std::vector<uint8_t> avant(size_t(2 * CompterCasesA1()));
  CollecterCasesA1(avant);
  {
    CurseurMasque curseur;
    TListeCases liste;
    for (int32_t i = 0; i < 9; ++i) {
      nbAffCoul = 0;
      RemplirRegion(sens, i, liste);
      const bool caches = TrouverLesNTuples(TypeRechercheNPA, liste);
      RemplirRegion(sens, i, liste);
      const bool nus = TrouverLesNTuples(TypeRechercheTSDLC, liste);
      RemplirRegion(sens, i, liste);
      if (caches || nus) {
        AfficherCouleurs(liste);
      } else {
        for (int32_t n : liste) {
          if (tabCase[size_t(n)]->GetAfficher().size() == 1) continue;
          tabCase[size_t(n)]->SetAfficher(ChiffresNonVisiblesExcl(n));
          tabCase[size_t(n)]->fonctionAfficher();
        }
      }
    }
  }
  if (!ComparerCasesA1(avant)) FillDefaire(DfrNtuples, 0, 0, avant);
}

void TForm1::MenuNtuplesLignesClick() {
  if (!RefusSequentiel()) NTuples(EnLigne);
}

void TForm1::MenuNTuplesColonnesClick() {
  if (!RefusSequentiel()) NTuples(EnColonne);
}

void TForm1::MenuNTuplesSecteursClick() {
  if (!RefusSequentiel()) NTuples(EnSecteur);
}
