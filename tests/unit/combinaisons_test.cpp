// The k-element subsets of 0 .. n-1 in lexicographic order, and the end of
// the enumeration.
#include "workbench/combinaisons.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Combi = std::vector<int16_t>;

// Every combination until the first false, then the marker left in Combi.
std::vector<Combi> Toutes(TCombinaisons& c, Combi& fin) {
  std::vector<Combi> r;
  for (int garde = 0; garde < 1000 && c.Combinaison(); ++garde) r.push_back(c.Combi);
  fin = c.Combi;
  return r;
}

TEST(Combinaisons, FourChooseTwoInLexicographicOrder) {
  TCombinaisons c;
  c.SetNbElt(4);
  c.SetNbPap(2);
  Combi fin;
  const std::vector<Combi> attendu = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  EXPECT_EQ(Toutes(c, fin), attendu);
  EXPECT_EQ(fin, Combi{-1});
  // Exhausted: it stays so, with the marker in place.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(c.Combinaison());
    EXPECT_EQ(c.Combi, Combi{-1});
  }
}

TEST(Combinaisons, CountOfCombinationsAndBounds) {
  // n choose k for every size the n-tuple search uses, and nothing outside
  // 0 .. n-1 nor out of ascending order.
  const int binom[10][10] = {
      {1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}, {1, 4, 6, 4, 1}, {1, 5, 10, 10, 5, 1},
      {1, 6, 15, 20, 15, 6, 1}, {1, 7, 21, 35, 35, 21, 7, 1}, {1, 8, 28, 56, 70, 56, 28, 8, 1},
      {1, 9, 36, 84, 126, 126, 84, 36, 9, 1}};
  for (int16_t n = 1; n <= 9; ++n) {
    for (int16_t k = 1; k <= n; ++k) {
      SCOPED_TRACE(::testing::Message() << n << " take " << k);
      TCombinaisons c;
      c.SetNbElt(n);
      c.SetNbPap(k);
      Combi fin;
      const auto toutes = Toutes(c, fin);
      ASSERT_EQ(int(toutes.size()), binom[n][k]);
      for (size_t i = 0; i < toutes.size(); ++i) {
        ASSERT_EQ(int(toutes[i].size()), k);
        EXPECT_GE(toutes[i].front(), 0);
        EXPECT_LT(toutes[i].back(), n);
        for (size_t j = 1; j < toutes[i].size(); ++j) EXPECT_LT(toutes[i][j - 1], toutes[i][j]);
        if (i > 0) {
          EXPECT_LT(toutes[i - 1], toutes[i]);
        }
      }
      EXPECT_EQ(fin, Combi{-1});
    }
  }
}

TEST(Combinaisons, CasesThatGiveNothing) {
  struct Cas {
    const char* nom;
    bool fixerNb, fixerPar;
    int16_t nb, par;
  };
  const Cas cas[] = {
      {"Par greater than nbElts", true, true, 3, 4},
      {"no setter called", false, false, 0, 0},
      {"only SetNbElt", true, false, 4, 0},
      {"only SetNbPap", false, true, 0, 2},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    TCombinaisons c;
    if (k.fixerNb) c.SetNbElt(k.nb);
    if (k.fixerPar) c.SetNbPap(k.par);
    EXPECT_FALSE(c.Combinaison());
    EXPECT_EQ(c.Combi, Combi{-1});
    EXPECT_FALSE(c.Combinaison());
  }
}

TEST(Combinaisons, ChoosingZeroGivesOneEmptyCombinationThenTheEnd) {
  TCombinaisons c;
  c.SetNbElt(5);
  c.SetNbPap(0);
  ASSERT_TRUE(c.Combinaison());
  EXPECT_TRUE(c.Combi.empty());
  EXPECT_FALSE(c.Combinaison());
  EXPECT_EQ(c.Combi, Combi{-1});
  EXPECT_FALSE(c.Combinaison());
}

TEST(Combinaisons, ASetterRestartsTheEnumeration) {
  TCombinaisons c;
  c.SetNbElt(4);
  c.SetNbPap(2);
  ASSERT_TRUE(c.Combinaison());
  ASSERT_TRUE(c.Combinaison());
  EXPECT_EQ(c.Combi, (Combi{0, 2}));
  // Mid-way: a setter starts again from the first combination.
  c.SetNbPap(3);
  ASSERT_TRUE(c.Combinaison());
  EXPECT_EQ(c.Combi, (Combi{0, 1, 2}));
  // Exhausted: each setter brings it back to life.
  Combi fin;
  EXPECT_EQ(Toutes(c, fin).size(), 3u);
  EXPECT_FALSE(c.Combinaison());
  c.SetNbElt(3);
  ASSERT_TRUE(c.Combinaison());
  EXPECT_EQ(c.Combi, (Combi{0, 1, 2}));
  EXPECT_FALSE(c.Combinaison());
  c.SetNbPap(2);
  const std::vector<Combi> attendu = {{0, 1}, {0, 2}, {1, 2}};
  EXPECT_EQ(Toutes(c, fin), attendu);
}

}  // namespace
