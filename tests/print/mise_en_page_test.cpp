// The printed page's layout from the print settings, in printer pixels.
#include <gtest/gtest.h>

#include "workbench/parametrage.h"
#include "workbench/tableau.h"

using namespace parametrage;

namespace {

class MiseEnPage : public ::testing::Test {
protected:
  void SetUp() override { AffecterValeursParDefaut(); }
  void TearDown() override { AffecterValeursParDefaut(); }
};

TEST_F(MiseEnPage, GridIsCentredWithTheOddPixelOnTheLeft) {
  struct Cas {
    int32_t largeurPage, largeurGrille, gauche;
  };
  const Cas cas[] = {
      {2480, 1023, 729},  // 1457 to share: 729 left, 728 right
      {2479, 1023, 728},  // both margins equal
      {2480, 1000, 740},
      {1000, 1023, -10},  // a grid wider than the page: drawn as computed
      {1023, 1023, 0},
  };
  for (const Cas& c : cas) {
    PrtLargeurTotale = c.largeurGrille;
    EXPECT_EQ(impression::MargeGauche(c.largeurPage), c.gauche) << c.largeurPage << " " << c.largeurGrille;
  }
}

TEST_F(MiseEnPage, CellOriginsWithTheDefaults) {
  const int32_t offsets[9] = {9, 120, 231, 347, 458, 569, 685, 796, 907};
  for (int32_t n = 0; n < 81; ++n) {
    int32_t x, y;
    impression::OrigineCase(n, 100, 200, x, y);
    EXPECT_EQ(x, 100 + offsets[n % 9]) << n;
    EXPECT_EQ(y, 200 + offsets[n / 9]) << n;
  }
  int32_t x, y;
  impression::OrigineCase(0, 729, 660, x, y);
  EXPECT_EQ(x, 738);
  EXPECT_EQ(y, 669);
  impression::OrigineCase(80, 729, 660, x, y);
  EXPECT_EQ(x, 1636);
  EXPECT_EQ(y, 1567);
}

TEST_F(MiseEnPage, TwentyBarsThickFirstThenThin) {
  const auto b = impression::BarresDeLaGrille(729, 660);
  const int32_t epais[4] = {0, 338, 676, 1014};
  const int32_t fins[6] = {116, 227, 454, 565, 792, 903};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ((std::array<int32_t, 4>{b[k].Left, b[k].Top, b[k].Right, b[k].Bottom}),
              (std::array<int32_t, 4>{729, 660 + epais[k], 729 + 1023, 660 + epais[k] + 9}))
        << "horizontal thick " << k;
    EXPECT_EQ((std::array<int32_t, 4>{b[4 + k].Left, b[4 + k].Top, b[4 + k].Right, b[4 + k].Bottom}),
              (std::array<int32_t, 4>{729 + epais[k], 660, 729 + epais[k] + 9, 660 + 1023}))
        << "vertical thick " << k;
  }
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ((std::array<int32_t, 4>{b[8 + k].Left, b[8 + k].Top, b[8 + k].Right, b[8 + k].Bottom}),
              (std::array<int32_t, 4>{729, 660 + fins[k], 729 + 1023, 660 + fins[k] + 4}))
        << "horizontal thin " << k;
    EXPECT_EQ((std::array<int32_t, 4>{b[14 + k].Left, b[14 + k].Top, b[14 + k].Right, b[14 + k].Bottom}),
              (std::array<int32_t, 4>{729 + fins[k], 660, 729 + fins[k] + 4, 660 + 1023}))
        << "vertical thin " << k;
  }
  // The last thick bar ends at the grid's far edge.
  EXPECT_EQ(b[3].Bottom, 660 + 1023);
}

TEST_F(MiseEnPage, ShorterGridShortensTheBarsAndKeepsTheCells) {
  PrtLargeurTotale = 1000;
  for (const auto& r : impression::BarresDeLaGrille(0, 0))
    EXPECT_EQ(std::max(r.Right - r.Left, r.Bottom - r.Top), 1000);
  // The bars' positions do not follow the total width either.
  EXPECT_EQ(impression::BarresDeLaGrille(0, 0)[3].Top, 1014);
  int32_t x, y;
  impression::OrigineCase(80, 0, 0, x, y);
  EXPECT_EQ(x, 907);
  EXPECT_EQ(y, 907);
  EXPECT_GT(x + PrtLargeurCase, 1000);
}

TEST_F(MiseEnPage, CandidatesInTheirThreeByThreeSlots) {
  // Digits 20 x 30 in a 107 square: gaps of 11 across, 4 down.
  const int32_t colonnes[3] = {11, 42, 73}, lignes[3] = {4, 38, 72};
  for (int32_t d = 1; d <= 9; ++d) {
    int32_t x, y;
    impression::PositionPetitChiffre(d, 20, 30, 1000, 2000, x, y);
    EXPECT_EQ(x, 1000 + colonnes[(d - 1) % 3]) << d;
    EXPECT_EQ(y, 2000 + lignes[(d - 1) / 3]) << d;
  }
  // Digits too large for the square: the gaps go negative, nothing clamps them.
  int32_t x, y;
  impression::PositionPetitChiffre(5, 40, 40, 0, 0, x, y);
  EXPECT_EQ(x, 2 * -3 + 40);
  EXPECT_EQ(y, 2 * -3 + 40);
}

}  // namespace
