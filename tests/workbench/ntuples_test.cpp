// The n-tuple command: hidden and naked n-tuples of the rows, columns and
// sectors, their colours, and what it records for undo.
#include <algorithm>
#include <functional>
#include <random>
#include <utility>

#include "tests/workbench/harness.h"
#include "tests/workbench/ntuples_reference.h"
#include "workbench/parametrage.h"

using namespace harness;
using namespace parametrage;

namespace {

const char* const kResteSequ = "Il reste des cases solubles séquentiellement";

std::string Transposer(const std::string& g) {
  std::string t(81, '.');
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) t[size_t(9 * r + c)] = g[size_t(9 * c + r)];
  return t;
}

// A row whose naked pair the hidden search misses: after 4 to 9 and a 3 in
// columns 6 and 7, cells 6, 7 and 8 have the candidates 1 2, 1 2 and 1 2 3.
const std::string kLigneDuPaire =
    "456789..."
    "........."
    "........."
    "......3.."
    "........."
    "........."
    "........."
    ".......3."
    ".........";

struct Attendu {
  int n;
  const char* afficher;
  const char* couleurs;
};

struct CasRegion {
  const char* nom;
  int32_t sens;
  std::string grille;
  // Exclusions, and digits with colour codes the user had left, per cell.
  std::vector<std::pair<int, std::string>> exclusions;
  std::vector<std::pair<int, std::pair<std::string, std::string>>> avant;
  std::vector<Attendu> attendu;
};

std::vector<CasRegion> CasDeRegions() {
  return {
      {"naked pair 1 2 beside 1 2 3", EnLigne, kLigneDuPaire, {}, {},
       {{6, "12", "22"}, {7, "12", "22"}, {8, "123", "770"}, {0, "4", "0"}}},
      {"the same in a column", EnColonne, Transposer(kLigneDuPaire), {}, {},
       {{54, "12", "22"}, {63, "12", "22"}, {72, "123", "770"}}},
      {"the same in a sector", EnSecteur,
       "456......"
       "789......"
       "........."
       "........."
       "3........"
       "........."
       ".3......."
       "........."
       ".........",
       {}, {},
       {{18, "12", "22"}, {19, "12", "22"}, {20, "123", "770"}}},
      // Candidates 1 3, 2 4 and three times 3 4 (5 excluded everywhere):
      // 1 2 are a hidden pair, and no set of digits is naked.
      {"hidden pair alone", EnLigne, "6789....." + std::string(72, '.'),
       {{4, "245"}, {5, "135"}, {6, "125"}, {7, "125"}, {8, "125"}}, {},
       {{4, "13", "20"}, {5, "24", "20"}, {6, "34", "00"}, {7, "34", "00"}, {8, "34", "00"}}},
      // Four pairs, then 24 more n-tuples of 4 and 6 digits, hidden and
      // naked: only the four pairs, found first, get a colour.
      {"more than four n-tuples", EnLigne, "........9" + std::string(72, '.'),
       {{0, "345678"}, {1, "345678"}, {2, "125678"}, {3, "125678"}, {4, "123478"},
        {5, "123478"}, {6, "123456"}, {7, "123456"}},
       {},
       {{0, "12", "22"}, {1, "12", "22"}, {2, "34", "44"}, {3, "34", "44"}, {4, "56", "55"},
        {5, "56", "55"}, {6, "78", "66"}, {7, "78", "66"}}},
      // 1 2 in cells 0 1 and 3 4 in cells 2 3, each found hidden and naked:
      // the hidden ones are groups 1 and 2 and give the codes.
      {"found by both searches", EnLigne,
       "....56789"
       "........."
       "........."
       "34......."
       "..12....."
       "........."
       "43......."
       "..21....."
       ".........",
       {}, {},
       {{0, "12", "22"}, {1, "12", "22"}, {2, "34", "44"}, {3, "34", "44"}}},
      // Hidden: 2 4, then 1 3 5 and 2 4 5; naked: 1 3 first. Were the naked
      // search run first, 1 3 would be group 1.
      {"hidden search first", EnLigne, ".....6789" + std::string(72, '.'),
       {{0, "245"}, {1, "135"}, {2, "234"}, {3, "135"}, {4, "245"}}, {},
       {{0, "13", "44"}, {1, "24", "22"}, {2, "15", "44"}, {3, "24", "22"}, {4, "13", "44"}}},
      // Two digits among the cells: no set is tried; the codes are reset.
      {"fewer than three digits", EnLigne, "3456789.." + std::string(72, '.'), {},
       {{7, {"12", "12"}}, {8, {"", ""}}},
       {{7, "12", "00"}, {8, "12", "00"}}},
      // A "0" (from a hand-edited file) is left alone and strikes nothing,
      // yet fills a cell of row 1: its 8 open cells share all 9 digits, so
      // every 8 of them are a hidden 8-tuple; the first four are groups.
      {"a cell holding 0", EnLigne, kLigneDuPaire.substr(0, 9) + "0" + kLigneDuPaire.substr(10), {}, {},
       {{6, "12", "22"}, {8, "123", "770"}, {9, "0", "0"}, {10, "123789", "222224"},
        {17, "123456789", "222222224"}}},
      // A deleted candidate comes back, an excluded one stays out, in a
      // coloured region and in a plain one.
      {"deleted and excluded digits", EnLigne, kLigneDuPaire, {{9, "9"}},
       {{8, {"13", "01"}}, {9, {"12", "11"}}},
       {{8, "123", "770"}, {9, "12378", "00000"}, {10, "123789", "000000"}}},
  };
}

CasRegion CasNomme(const std::string& nom) {
  for (const CasRegion& k : CasDeRegions())
    if (k.nom == nom) return k;
  ADD_FAILURE() << "no case " << nom;
  return CasDeRegions().front();
}

class NTuplesTest : public AidesTest {
protected:
  void Preparer(const CasRegion& k) {
    Charger(k.grille);
    for (const auto& [n, ign] : k.exclusions) tabCase[size_t(n)]->SetIgnorer(ign);
    for (const auto& [n, ac] : k.avant) {
      tabCase[size_t(n)]->SetAfficher(ac.first);
      if (!ac.second.empty()) tabCase[size_t(n)]->SetCouleurs(ac.second);
      tabCase[size_t(n)]->fonctionAfficher();
    }
    ProblemeModifie = false;
    responder.shown.clear();
  }
};

TEST_F(NTuplesTest, RegionsColouredByTheMenuAndByTheKeys) {
  const char* menus[4] = {nullptr, "MenuNtuplesLignes", "MenuNTuplesColonnes", "MenuNTuplesSecteurs"};
  for (const CasRegion& k : CasDeRegions()) {
    for (bool touches : {false, true}) {
      SCOPED_TRACE(std::string(k.nom) + (touches ? " (keys)" : " (menu)"));
      Preparer(k);
      if (touches) {
        form->KeyDown(186, 0);
        form->KeyDown(uint16_t(48 + k.sens), 0);
        EXPECT_FALSE(GererNTuples);
      } else {
        form->Menu(menus[k.sens]).Click();
      }
      EXPECT_TRUE(responder.shown.empty()) << ::testing::PrintToString(responder.Texts());
      for (const Attendu& a : k.attendu) {
        EXPECT_EQ(tabCase[size_t(a.n)]->GetAfficher(), a.afficher) << "cell " << a.n;
        EXPECT_EQ(tabCase[size_t(a.n)]->GetCouleurs(), a.couleurs) << "cell " << a.n;
      }
      EXPECT_TRUE(ProblemeModifie);
      EXPECT_EQ(NombreEntrees(), 0);
    }
  }
}

TEST_F(NTuplesTest, TheColoursAreDrawn) {
  Charger(kLigneDuPaire);
  form->Menu("MenuNtuplesLignes").Click();
  const auto tuple1 = platform::TColor(CouleurTuple1);
  const auto horsJeu = platform::TColor(CouleurHorsJeu);
  const auto petit = platform::TColor(CouleurPetit);
  for (int n : {6, 7})
    for (int d : {1, 2}) {
      EXPECT_TRUE(CouleurDuCandidat(n, d, tuple1)) << n << " " << d;
      EXPECT_FALSE(CouleurDuCandidat(n, d, horsJeu)) << n << " " << d;
    }
  for (int d : {1, 2}) {
    EXPECT_TRUE(CouleurDuCandidat(8, d, horsJeu)) << d;
    EXPECT_FALSE(CouleurDuCandidat(8, d, tuple1)) << d;
  }
  EXPECT_TRUE(CouleurDuCandidat(8, 3, petit));
  EXPECT_FALSE(CouleurDuCandidat(8, 3, tuple1));
  // No candidate where there is none.
  EXPECT_FALSE(CouleurDuCandidat(6, 3, petit));
  EXPECT_FALSE(CouleurDuCandidat(6, 3, tuple1));
}

TEST_F(NTuplesTest, TheSearchStoresTheGroups) {
  // Hidden pair alone: the hidden search stores 1 2 in cells 4 5, the naked
  // search finds nothing.
  Preparer(CasNomme("hidden pair alone"));
  TForm1::TListeCases l;
  nbAffCoul = 0;
  TForm1::LesCasesDeLaLigne(0, l);
  EXPECT_TRUE(form->TrouverLesNTuples(TypeRechercheNPA, l));
  TForm1::LesCasesDeLaLigne(0, l);
  EXPECT_FALSE(form->TrouverLesNTuples(TypeRechercheTSDLC, l));
  ASSERT_EQ(nbAffCoul, 1);
  EXPECT_EQ(tabAffCoulChiff[0], (TForm1::TListeCases{1, 2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(tabAffCoulCases[0], (TForm1::TListeCases{4, 5, -1, -1, -1, -1, -1, -1, -1}));

  // Found by both: the same two tuples twice, hidden first.
  Preparer(CasNomme("found by both searches"));
  nbAffCoul = 0;
  TForm1::LesCasesDeLaLigne(0, l);
  EXPECT_TRUE(form->TrouverLesNTuples(TypeRechercheNPA, l));
  TForm1::LesCasesDeLaLigne(0, l);
  EXPECT_TRUE(form->TrouverLesNTuples(TypeRechercheTSDLC, l));
  ASSERT_EQ(nbAffCoul, 4);
  for (int g : {0, 2}) {
    EXPECT_EQ(tabAffCoulChiff[size_t(g)], (TForm1::TListeCases{1, 2, 0, 0, 0, 0, 0, 0, 0})) << g;
    EXPECT_EQ(tabAffCoulCases[size_t(g)], (TForm1::TListeCases{0, 1, -1, -1, -1, -1, -1, -1, -1})) << g;
  }
  EXPECT_EQ(tabAffCoulChiff[1], (TForm1::TListeCases{3, 4, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(tabAffCoulCases[3], (TForm1::TListeCases{2, 3, -1, -1, -1, -1, -1, -1, -1}));

  // More than four: a fifth hit still counts, but is not stored.
  Preparer(CasNomme("more than four n-tuples"));
  nbAffCoul = 3;
  TForm1::LesCasesDeLaLigne(0, l);
  EXPECT_TRUE(form->TrouverLesNTuples(TypeRechercheNPA, l));
  EXPECT_EQ(nbAffCoul, 4);
  EXPECT_EQ(tabAffCoulChiff[3], (TForm1::TListeCases{1, 2, 0, 0, 0, 0, 0, 0, 0}));
  TForm1::LesCasesDeLaLigne(0, l);
  EXPECT_TRUE(form->TrouverLesNTuples(TypeRechercheTSDLC, l));
  EXPECT_EQ(nbAffCoul, 4);

  const TForm1::TListeCases deuxFois{5, 3, 7, 3, 0, 0, 0, 0, 3};
  EXPECT_EQ(TForm1::Dans(deuxFois, 3), 1);
  EXPECT_EQ(TForm1::Dans(deuxFois, 0), 4);
  EXPECT_EQ(TForm1::Dans(deuxFois, 9), -1);
}

TEST_F(NTuplesTest, WithoutTheSequentialCheckAOneDigitCellIsRecorded) {
  VerifSequentiels = false;
  // Row 0 leaves cell 8 the single digit 9; the user placed 1 in cell 80.
  Charger("12345678." + std::string(71, '.') + "a");
  form->Menu("MenuNtuplesLignes").Click();
  EXPECT_TRUE(responder.shown.empty());
  EXPECT_EQ(tabCase[8]->GetAfficher(), "9");
  EXPECT_FALSE(tabCase[8]->GetFixe());
  // The rows after it have lost that 9.
  EXPECT_EQ(tabCase[15]->GetAfficher(), "123456");
  EXPECT_EQ(tabCase[17]->GetAfficher(), "23456");
  ASSERT_EQ(NombreEntrees(), 1);
  EXPECT_EQ(Derniere().TypDefaire, DfrNtuples);
  EXPECT_EQ(Derniere().CasesADefaire, (std::vector<uint8_t>{80, '1'}));
  form->Menu("MenuEdition").Click();
  EXPECT_EQ(form->Menu("MenuDernModif").Caption(), "Annuler Rech des n-tuples");
  form->Menu("MenuDernModif").Click();
  EXPECT_EQ(GridOf(), "12345678." + std::string(71, '.') + "1");
  EXPECT_EQ(tabCase[15]->GetAfficher(), "");
  EXPECT_EQ(NombreEntrees(), 0);

  // Nothing becomes one-digit: nothing is recorded, though cells changed.
  Charger(kLigneDuPaire);
  form->Menu("MenuNTuplesSecteurs").Click();
  EXPECT_EQ(tabCase[6]->GetAfficher(), "12");
  EXPECT_TRUE(ProblemeModifie);
  EXPECT_EQ(NombreEntrees(), 0);
}

TEST_F(NTuplesTest, ANonDigitCellStopsTheRunningCommand) {
  // "x" in cell 80: sectors 0 and 1 are rewritten, sector 2 (which sees
  // column 8) stops the command. Cell 10, all but 9 excluded, has become
  // one-digit by then: still no undo entry.
  VerifSequentiels = false;
  Charger(std::string(80, '.') + "x");
  tabCase[10]->SetIgnorer("12345678");
  tabCase[8]->SetAfficher("12");
  tabCase[8]->SetCouleurs("10");
  form->Menu("MenuNTuplesSecteurs").Click();
  ASSERT_EQ(responder.shown.size(), 1u);
  EXPECT_EQ(responder.shown[0].kind, platform::ShownDialog::Error);
  EXPECT_NE(responder.shown[0].text.find("« x »"), std::string::npos) << responder.shown[0].text;
  EXPECT_EQ(tabCase[10]->GetAfficher(), "9");
  EXPECT_EQ(tabCase[11]->GetAfficher(), "12345678");
  EXPECT_EQ(tabCase[3]->GetAfficher(), "123456789");
  EXPECT_EQ(tabCase[8]->GetAfficher(), "12");
  EXPECT_EQ(tabCase[8]->GetCouleurs(), "10");
  EXPECT_EQ(tabCase[6]->GetAfficher(), "");
  EXPECT_EQ(NombreEntrees(), 0);
  // The cursor of the current cell is shown again.
  ASSERT_EQ(CaseActive, 0);
  EXPECT_EQ(tabCase[0]->Img().Picture().Pixel(PosXPetitCurs[0], PosYPetitCurs[0] + 5), platform::clBlack);
}

TEST_F(NTuplesTest, TheGuardRefusesOnce) {
  Charger("12345678." + std::string(72, '.'));
  tabCase[20]->SetAfficher("45");
  tabCase[20]->SetCouleurs("27");
  ProblemeModifie = false;
  form->Menu("MenuNTuplesColonnes").Click();
  ASSERT_EQ(responder.Texts(), std::vector<std::string>{kResteSequ});
  EXPECT_EQ(tabCase[20]->GetCouleurs(), "27");
  EXPECT_EQ(tabCase[8]->GetAfficher(), "");
  EXPECT_FALSE(ProblemeModifie);
  // Called on its own, the command guards itself.
  responder.shown.clear();
  form->NTuples(EnSecteur);
  EXPECT_EQ(responder.Texts(), std::vector<std::string>{kResteSequ});
  EXPECT_EQ(tabCase[20]->GetAfficher(), "45");
}

void RemplirRegion(int32_t sens, int32_t i, TForm1::TListeCases& l) {
  if (sens == EnLigne) TForm1::LesCasesDeLaLigne(i, l);
  else if (sens == EnColonne) TForm1::LesCasesDeLaColonne(i, l);
  else TForm1::LesCasesDuSecteur(i, l);
}

TForm1::TListeCases Complete(const std::vector<int32_t>& debut, int32_t reste) {
  TForm1::TListeCases l;
  l.fill(reste);
  std::copy(debut.begin(), debut.end(), l.begin());
  return l;
}

// One-digit cells (now and then a "0", which strikes nothing) at a density
// of its own for each grid, and exclusions in any cell: from grids where
// every open cell keeps several candidates to grids full of single ones.
void GrilleAuHasard(std::mt19937& alea) {
  std::uniform_real_distribution<double> u(0, 1);
  const double place = 0.45 * u(alea), exclu = 0.3 * u(alea);
  for (int n = 0; n < 81; ++n) {
    std::string afficher, ignorer;
    if (u(alea) < place) afficher.push_back(u(alea) < 0.02 ? '0' : char('1' + alea() % 9));
    for (char d = '1'; d <= '9'; ++d)
      if (u(alea) < exclu) ignorer.push_back(d);
    tabCase[size_t(n)]->SetAfficher(afficher);
    tabCase[size_t(n)]->SetIgnorer(ignorer);
  }
}

// The search on masks against the reference search on texts, on the 27
// regions of many random grids, both searches in the command's order. Where
// some open cell of the region has a single candidate (the guard off), the
// reference's hidden n-tuples holding that digit are not n-tuples and are
// dropped from it; nothing else may differ.
TEST_F(NTuplesTest, TheMaskSearchFindsWhatTheReferenceSearchFinds) {
  std::mt19937 alea(20261212);
  int gardeOuverte = 0, gardeFermee = 0, cachesEcartes = 0;
  for (int essai = 0; essai < 250; ++essai) {
    GrilleAuHasard(alea);
    ++(form->RechercherSiYaDesSequentiels() ? gardeFermee : gardeOuverte);
    for (int32_t sens : {EnLigne, EnColonne, EnSecteur})
      for (int32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE("grid " + std::to_string(essai) + ", kind " + std::to_string(sens) + ", region " +
                     std::to_string(i));
        TForm1::TListeCases region;
        RemplirRegion(sens, i, region);
        std::string seuls;
        for (int32_t n : region) {
          const std::string c = form->ChiffresNonVisiblesExcl(n);
          if (c.size() == 1) seuls += c;
        }
        auto caches = ntuples_reference::TrouverLesNTuples(TypeRechercheNPA, region);
        const size_t avant = caches.size();
        caches.erase(std::remove_if(caches.begin(), caches.end(),
                                    [&](const ntuples_reference::NTuple& t) {
                                      for (int32_t d : t.chiffres)
                                        if (seuls.find(char('0' + d)) != std::string::npos) return true;
                                      return false;
                                    }),
                     caches.end());
        cachesEcartes += int(avant - caches.size());
        const auto nus = ntuples_reference::TrouverLesNTuples(TypeRechercheTSDLC, region);
        std::vector<ntuples_reference::NTuple> groupes = caches;
        groupes.insert(groupes.end(), nus.begin(), nus.end());

        nbAffCoul = 0;
        TForm1::TListeCases l = region;
        EXPECT_EQ(form->TrouverLesNTuples(TypeRechercheNPA, l), !caches.empty());
        l = region;
        EXPECT_EQ(form->TrouverLesNTuples(TypeRechercheTSDLC, l), !nus.empty());
        ASSERT_EQ(size_t(nbAffCoul), std::min<size_t>(limAffCoul, groupes.size()));
        for (size_t g = 0; g < size_t(nbAffCoul); ++g) {
          EXPECT_EQ(tabAffCoulChiff[g], Complete(groupes[g].chiffres, 0)) << "group " << g;
          EXPECT_EQ(tabAffCoulCases[g], groupes[g].cases) << "group " << g;
        }

        // Each test on its own examines the leading cells of its list as
        // they are, one-digit cells included.
        std::vector<int32_t> chiffres;
        for (int32_t d = 1; d <= 9; ++d)
          if (alea() % 3 == 0) chiffres.push_back(d);
        TForm1::TListeCases coupee = region;
        std::fill(coupee.begin() + alea() % 10, coupee.end(), -1);
        for (bool nu : {false, true}) {
          TForm1::TListeCases attendu = coupee, obtenu = coupee;
          const bool a = nu ? ntuples_reference::ToutSeulsDansLeurCase(chiffres, attendu)
                            : ntuples_reference::NullePartAilleurs(chiffres, attendu);
          const bool o = nu ? form->ToutSeulsDansLeurCase(chiffres, obtenu) : form->NullePartAilleurs(chiffres, obtenu);
          EXPECT_EQ(o, a) << (nu ? "naked" : "hidden");
          EXPECT_EQ(obtenu, attendu) << (nu ? "naked" : "hidden");
        }
      }
  }
  // Both kinds of grid came up, and the single candidates mattered.
  EXPECT_GT(gardeOuverte, 50);
  EXPECT_GT(gardeFermee, 50);
  EXPECT_GT(cachesEcartes, 0);
}

// A single candidate left in an open cell is where that digit goes: the
// digit is not confined to the other cells. On this puzzle, after the
// candidates, cell 61 shows 3 7 with 7 excluded (a problem file may hold
// it so); rows 0 to 5 then place nothing in row 6. A search that let the
// single candidate in would colour 3 and 8 as a hidden pair in cells 56 and
// 60, whose digits in the solution are 8 and 7. The true hidden n-tuple of
// row 6 is 1 5 7 8 9 in the other five open cells.
TEST_F(NTuplesTest, ASingleCandidateEntersNoHiddenNTuple) {
  VerifSequentiels = false;
  Charger(".........2..4....6.7....49..29....841..3....78......2..4...6..2..783....3...9.16.");
  form->Menu("MenuTVP").Click();
  ASSERT_EQ(tabCase[61]->GetAfficher(), "37");
  tabCase[61]->SetIgnorer("7");
  form->Menu("MenuNtuplesLignes").Click();
  EXPECT_TRUE(responder.shown.empty()) << ::testing::PrintToString(responder.Texts());
  const std::vector<Attendu> ligne6 = {{54, "59", "22"},   {55, "4", "0"},     {56, "158", "222"},
                                       {57, "157", "222"}, {58, "157", "222"}, {59, "6", "0"},
                                       {60, "3578", "0222"}, {61, "3", "0"},   {62, "2", "0"}};
  for (const Attendu& a : ligne6) {
    EXPECT_EQ(tabCase[size_t(a.n)]->GetAfficher(), a.afficher) << "cell " << a.n;
    EXPECT_EQ(tabCase[size_t(a.n)]->GetCouleurs(), a.couleurs) << "cell " << a.n;
  }
  // Cell 61 became one-digit: the command can be undone.
  ASSERT_GE(NombreEntrees(), 1);
  EXPECT_EQ(Derniere().TypDefaire, DfrNtuples);
}

TEST_F(NTuplesTest, TheKeyAndAnotherDigitResetTheColours) {
  for (uint16_t chiffre : {48, 222, 53, 189, 57}) {  // 0, 4, 5, 6, 9 with the default codes
    SCOPED_TRACE(chiffre);
    Charger(kLigneDuPaire);
    tabCase[8]->SetAfficher("13");
    tabCase[8]->SetCouleurs("27");
    tabCase[20]->SetAfficher("45");
    tabCase[20]->SetCouleurs("11");
    form->KeyDown(186, 0);
    form->KeyDown(chiffre, 0);
    EXPECT_FALSE(GererNTuples);
    EXPECT_EQ(tabCase[8]->GetAfficher(), "13") << "no search";
    EXPECT_EQ(tabCase[8]->GetCouleurs(), "00");
    EXPECT_EQ(tabCase[20]->GetCouleurs(), "00");
  }
}

}  // namespace
