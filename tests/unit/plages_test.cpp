// The ranges of the settings hold everything the preferences dialog can make:
// a value the program wrote itself is never refused at the next start.
#include <gtest/gtest.h>

#include "workbench/parametrage.h"
#include "workbench/parametrage_form.h"
#include "workbench/reglages.h"

using namespace parametrage;

namespace {

// True only when a range is registered under nom and holds v; an unknown name gives false rather
// than a null dereference, so a misspelt setting name fails its check.
bool Dans(const char* nom, int32_t v) {
  const TPlage* p = PlageDe(nom);
  return p && p->Contient(v);
}

// Walks every width the dialog accepts and checks each value derived from the cell size c =
// DimCasePourLargeur(W) against its setting's range. Percentages use integer division, so c * P /
// 100 truncates. ASSERT stops at the first failing width, which the message names.
TEST(Plages, EveryWidthTheDialogTakesGivesAGeometryInRange) {
  ASSERT_NE(PlageDe("TailleHorizontaleForm"), nullptr);
  EXPECT_EQ(PlageDe("TailleHorizontaleForm")->mini, LargeurFormMini);
  EXPECT_EQ(PlageDe("TailleHorizontaleForm")->maxi, LargeurFormMaxi);
  for (int32_t W = LargeurFormMini; W <= LargeurFormMaxi; ++W) {
    const int32_t c = DimCasePourLargeur(W);
    ASSERT_TRUE(Dans("DimCase", c)) << W << " -> " << c;
    // The form height is the grid size plus 60, the same sum the checks after the loop compare
    // with HauteurFormMini and HauteurFormMaxi.
    ASSERT_TRUE(Dans("TailleVerticaleForm", TailleGrille(c) + 60)) << W;
    ASSERT_TRUE(Dans("DimBord", c * PcentBordGaucheSurCase / 100)) << W;
    ASSERT_TRUE(Dans("DimBordRight", c * PcentBordDroitSurcase / 100)) << W;
    ASSERT_TRUE(Dans("DimEtroit", c * PcentTraitFinSurCase / 100)) << W;
    ASSERT_TRUE(Dans("DimLarge", c * PcentTraitEpaisSurCase / 100)) << W;
    ASSERT_TRUE(Dans("TaillePolicepetit", c * PcentPolicePetitSurCase / 100)) << W;
    ASSERT_TRUE(Dans("TaillePoliceGrand", c * PcentPoliceGrandSurCase / 100)) << W;
  }
  // The bounds are reached: they are the dialog's own extremes, not guesses.
  EXPECT_EQ(DimCasePourLargeur(LargeurFormMini), DimCaseMini);
  EXPECT_EQ(DimCasePourLargeur(LargeurFormMaxi), DimCaseMaxi);
  EXPECT_EQ(TailleGrille(DimCaseMini) + 60, HauteurFormMini);
  EXPECT_EQ(TailleGrille(DimCaseMaxi) + 60, HauteurFormMaxi);
}

// The layout functions run for the smallest, default and largest cell size, with measured digit
// sizes from zero up to 2000x4000. Every resulting position and size must fall in the range of the
// setting it is saved under, and so must the measured sizes themselves.
TEST(Plages, LayoutsOfEveryFontSizeInRangeStayInRange) {
  // The widest and tallest "9" a font of the largest size gives, in the
  // smallest and the largest cell: every layout value must load back.
  const int32_t mesures[][2] = {{0, 0}, {1, 1}, {800, 1600}, {2000, 4000}};
  for (const int32_t S : {DimCaseMini, DftDimCase, DimCaseMaxi})
    for (const auto& m : mesures) {
      SCOPED_TRACE(std::to_string(S) + " " + std::to_string(m[0]) + "x" + std::to_string(m[1]));
      const TDispositionGrand g = DisposerGrandChiffre(S, m[0], m[1]);
      for (const auto& [nom, v] : std::initializer_list<std::pair<const char*, int32_t>>{
               {"CntrXGrandChiffre", g.CntrX}, {"PosXGrandChiffre", g.PosX}, {"PosYGrandChiffre", g.PosY},
               {"PosXGrandCurs0", g.PosXCurs0}, {"PosXGrandCurs1", g.PosXCurs1},
               {"PosYGrandCurs", g.PosYCurs}, {"HauteurGrandCurs", g.Hauteur},
               {"SizeXGrandChiffre", m[0]}, {"SizeYGrandChiffre", m[1]}})
        EXPECT_TRUE(Dans(nom, v)) << nom << " " << v;
      const TDispositionPetit p = DisposerPetitsChiffres(S, m[0], m[1]);
      // Digit positions are checked for indices 1 to 9, under PosXChiffre1 to PosXChiffre9; index
      // 0 is not checked.
      for (size_t d = 1; d <= 9; ++d) {
        EXPECT_TRUE(Dans(("PosXChiffre" + std::to_string(d)).c_str(), p.PosX[d]));
        EXPECT_TRUE(Dans(("PosYChiffre" + std::to_string(d)).c_str(), p.PosY[d]));
      }
      for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Dans(("PosXPetitCurs" + std::to_string(i)).c_str(), p.PosXCurs[i]));
      for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(Dans(("PosYPetitCurs" + std::to_string(i)).c_str(), p.PosYCurs[i]));
      EXPECT_TRUE(Dans("CntrXPetitChiffreD", p.CntrXD));
      EXPECT_TRUE(Dans("HauteurPetitCurs", p.Hauteur));
    }
}

// RamenerDansPlages returns the names of the settings it reset, with an array element named by its
// index appended, as in PosXChiffre9. Each reset setting takes its default, and a value equal to a
// bound is left alone.
TEST(Plages, OutOfRangeValuesTakeTheirDefaultAndAreNamed) {
  AffecterValeursParDefaut();
  EXPECT_TRUE(RamenerDansPlages().empty()) << "every default lies in its range";
  DimCase = DimCaseMaxi + 1;
  PosXChiffre[9] = -PositionCaseMaxi - 1;
  PrtTop_Nom_Pb = ImpressionMaxi;  // a bound itself is in range
  CouleurHorsJeu = -1;
  EXPECT_EQ(RamenerDansPlages(), (std::vector<std::string>{"CouleurHorsJeu", "DimCase", "PosXChiffre9"}));
  EXPECT_EQ(DimCase, DftDimCase);
  EXPECT_EQ(PosXChiffre[9], DfltPosXChiffre[9]);
  EXPECT_EQ(CouleurHorsJeu, DfltCouleurHorsJeu);
  EXPECT_EQ(PrtTop_Nom_Pb, ImpressionMaxi);
}

TEST(Plages, TypedNumbersAreCheckedAgainstTheRangeOfTheirSetting) {
  EXPECT_EQ(EntierDansPlage("1000", "TaillePoliceGrand", "taille"), 1000);
  // Leading blanks are skipped and a '$' prefix reads hexadecimal, so ' $10' gives 16.
  EXPECT_EQ(EntierDansPlage(" $10", "PrtTraitFin", "traits"), 16);
  try {
    // 2147483647 is beyond the 0 to 1000 range of TaillePoliceGrand; the message quotes the typed
    // text, the label passed in and the bounds.
    EntierDansPlage("2147483647", "TaillePoliceGrand", "« Taille grands ch. »");
    FAIL() << "no error";
  } catch (const EHorsPlage& e) {
    EXPECT_STREQ(e.what(), "« 2147483647 » : « Taille grands ch. » doit être entre 0 et 1000.");
  }
  EXPECT_THROW(EntierDansPlage("-1", "PrtLargeurCase", "case"), EHorsPlage);
  // Text that is not a number throws EConvertError instead of EHorsPlage, so a typing error can be
  // told apart from a range error.
  EXPECT_THROW(EntierDansPlage("12a", "PrtLargeurCase", "case"), platform::EConvertError);
}

}  // namespace
