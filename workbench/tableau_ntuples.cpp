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

bool ContientChiffre(const std::string& candidats, int32_t d) {
  return candidats.find(char('0' + d)) != std::string::npos;
}

// Keeps in Cases, on success, the n concerned cells followed by -1.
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


}  // namespace

int32_t TForm1::Dans(const TListeCases& tabl, int32_t ch) {
  for (int32_t i = 0; i < 9; ++i)
    if (tabl[size_t(i)] == ch) return i;
  return -1;
}

bool TForm1::NullePartAilleurs(std::vector<int32_t> ChiffresATester, TListeCases& Cases) {
  return ChercherCasesConcernees(ChiffresATester, Cases, [&](const std::string& candidats) {
    for (int32_t d : ChiffresATester)
      if (ContientChiffre(candidats, d)) return true;
    return false;
  });
}

bool TForm1::ToutSeulsDansLeurCase(std::vector<int32_t> ChiffresATester, TListeCases& Cases) {
  return ChercherCasesConcernees(ChiffresATester, Cases, [&](const std::string& candidats) {
    for (char c : candidats)
      if (std::find(ChiffresATester.begin(), ChiffresATester.end(), c - '0') == ChiffresATester.end())
        return false;
    return true;
  });
}

bool TForm1::TrouverLesNTuples(int32_t typeRecherche, TListeCases& Cases) {
  bool trouve = false;
  std::array<bool, 10> note{};
  for (int32_t& n : Cases) {
    const std::string candidats = ChiffresNonVisiblesExcl(n);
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
  TListeCases compactee;
  compactee.fill(-1);
  std::copy_if(Cases.begin(), Cases.end(), compactee.begin(), [](int32_t n) { return n >= 0; });
  Cases = compactee;

  TCombinaisons combinaisons;
  for (int32_t n = 2; n <= c - 1; ++n) {
    combinaisons.SetNbElt(int16_t(c));
    combinaisons.SetNbPap(int16_t(n));
    while (combinaisons.Combinaison()) {
      std::vector<int32_t> chiffres;
      for (int16_t i : combinaisons.Combi) chiffres.push_back(Valeurs[size_t(i)]);
      Cases = compactee;
      const bool ok = typeRecherche == TypeRechercheTSDLC ? ToutSeulsDansLeurCase(chiffres, Cases)
                                                          : NullePartAilleurs(chiffres, Cases);
      if (!ok) continue;
      trouve = true;
      if (nbAffCoul < limAffCoul) {
        auto& ligneChiffres = tabAffCoulChiff[size_t(nbAffCoul)];
        ligneChiffres.fill(0);
        std::copy(chiffres.begin(), chiffres.end(), ligneChiffres.begin());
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
