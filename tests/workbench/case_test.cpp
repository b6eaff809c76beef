// The cell: its editing operations on a real window, checked on its fields,
// the modified flag, the undo ring and the pixels of its picture.
#include <functional>
#include <sstream>

#include "platform/controls.h"
#include "platform/errors.h"
#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"

using namespace harness;
using namespace parametrage;

namespace {

constexpr int kCase = 10;  // an ordinary cell, away from the start cursor of cell 0

struct ContenuCase {
  std::string afficher;
  std::string couleur;
  std::string ignorer;
  bool fixe = false;
};

struct Boite {
  int x, y, w, h;
};

// The place of candidate d: one column and one row of the 3 x 3 block.
Boite Place(int d) { return {PosXChiffre[size_t(d)], PosYChiffre[size_t(d)], 15, 16}; }
// The place of a placed digit.
Boite PlaceGrand() { return {PosXGrandChiffre, PosYGrandChiffre, 24, 45}; }

int Nombre(TCase& c, Boite b, platform::TColor couleur) {
  const platform::TPicture& p = c.Img().Picture();
  int n = 0;
  for (int y = b.y; y < b.y + b.h; ++y)
    for (int x = b.x; x < b.x + b.w; ++x) n += p.Pixel(x, y) == couleur ? 1 : 0;
  return n;
}

// Pixels that are neither the white ground nor the black of a cursor bar.
int Encre(TCase& c, Boite b) {
  const platform::TPicture& p = c.Img().Picture();
  int n = 0;
  for (int y = b.y; y < b.y + b.h; ++y)
    for (int x = b.x; x < b.x + b.w; ++x) {
      const platform::TColor v = p.Pixel(x, y);
      n += v != platform::clWhite && v != platform::clBlack ? 1 : 0;
    }
  return n;
}

// The black pixels of the picture read as one vertical bar: "x=35 y=17 h=18",
// "aucun" when there is none, "autre" when they are not one bar.
std::string Curseur(TCase& c) {
  const platform::TPicture& p = c.Img().Picture();
  int x0 = -1, y0 = -1, y1 = -1, n = 0;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) {
      if (p.Pixel(x, y) != platform::clBlack) continue;
      if (x0 < 0) x0 = x, y0 = y;
      if (x != x0) return "autre";
      y1 = y;
      ++n;
    }
  if (n == 0) return "aucun";
  if (n != y1 - y0 + 1) return "autre";
  std::ostringstream s;
  s << "x=" << x0 << " y=" << y0 << " h=" << n;
  return s.str();
}

// The colour setting that draws a candidate of this colour code.
platform::TColor CouleurDuCode(char code) {
  switch (code) {
    case '1': return platform::TColor(CouleurSurbrillance);
    case '2': return platform::TColor(CouleurTuple1);
    case '3': return platform::TColor(CouleurNonTuple);
    case '4': return platform::TColor(CouleurTuple2);
    case '5': return platform::TColor(CouleurTuple3);
    case '6': return platform::TColor(CouleurTuple4);
    case '7': return platform::TColor(CouleurHorsJeu);
    default: return platform::TColor(CouleurPetit);
  }
}

// The picture shows the cell's contents: a placed digit in its colour, each
// candidate that is not excluded in the colour of its code, and nothing in
// the places of the others.
void ExpectDessin(TCase& c, const std::string& cas) {
  const std::string& a = c.GetAfficher();
  if (a.size() == 1) {
    const auto couleur = platform::TColor(c.GetFixe() ? CouleurFixe : CouleurGrand);
    EXPECT_GT(Nombre(c, PlaceGrand(), couleur), 20) << cas;
    return;
  }
  for (int d = 1; d <= 9; ++d) {
    const auto pos = a.find(char('0' + d));
    const bool dessine = pos != std::string::npos && c.GetIgnorer().find(char('0' + d)) == std::string::npos;
    if (dessine)
      EXPECT_GT(Nombre(c, Place(d), CouleurDuCode(c.GetCouleurs()[pos])), 5) << cas << " digit " << d;
    else
      EXPECT_EQ(Encre(c, Place(d)), 0) << cas << " digit " << d;
  }
}

// The undo entries recorded so far, "kind:digit@cell" each.
std::string Annulations() {
  std::string s;
  for (int i = 0; i < nbADefaire; ++i) {
    const TDefaire& d = ADefaire[size_t(i)];
    if (!s.empty()) s += ' ';
    s += std::to_string(d.TypDefaire) + ":" + char(d.ChiffreDefaire) + "@" + std::to_string(d.CaseDefaire);
  }
  return s;
}

std::string Tout(const std::string& chiffres) { return std::string(chiffres.size(), '0'); }

class Cellule : public WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    StartForm();
  }
  void TearDown() override {
    EnTrainDeDefaire = false;
    WorkbenchTest::TearDown();
  }

  // Puts contents into the cell with the plain setters and draws it; the
  // flag and the undo ring start clean.
  TCase& Preparer(const ContenuCase& k) {
    TCase& c = *tabCase[kCase];
    c.SetAfficher(k.afficher);
    c.SetCouleurs(k.couleur.empty() ? Tout(k.afficher) : k.couleur);
    c.SetIgnorer(k.ignorer);
    c.SetFixe(k.fixe);
    c.fonctionAfficher();
    form->ViderDefaire();
    ProblemeModifie = false;
    return c;
  }

  TCase& Cliquer(const ContenuCase& k, int x, int y) {
    TCase& c = Preparer(k);
    c.Img().MouseDown(platform::mbLeft, 0, x, y);
    return c;
  }
};

// One operation on a prepared cell with its cursor at (30, 20), and all that
// it must leave behind.
struct Cas {
  std::string nom;
  ContenuCase avant;
  std::function<void(TCase&)> op;
  ContenuCase apres;
  bool modifie;
  std::string annulations;
  std::string barre;
};

}  // namespace

class CelluleOp : public Cellule {
protected:
  void Verifier(const std::vector<Cas>& cas) {
    for (const Cas& k : cas) {
      TCase& c = Preparer(k.avant);
      c.Set_Coordonnees(30, 20);
      c.Set_Cursor(TCaseOn);
      k.op(c);
      EXPECT_EQ(c.GetAfficher(), k.apres.afficher) << k.nom;
      EXPECT_EQ(c.GetCouleurs(), k.apres.couleur.empty() ? Tout(k.apres.afficher) : k.apres.couleur) << k.nom;
      EXPECT_EQ(c.GetIgnorer(), k.apres.ignorer) << k.nom;
      EXPECT_EQ(c.GetFixe(), k.apres.fixe) << k.nom;
      EXPECT_EQ(ProblemeModifie, k.modifie) << k.nom;
      EXPECT_EQ(Annulations(), k.annulations) << k.nom;
      EXPECT_EQ(Curseur(c), k.barre) << k.nom;
      ExpectDessin(c, k.nom);
    }
  }
};

TEST_F(Cellule, CandidatesAreDrawnInTheirPlacesAndColours) {
  TCase& c = Preparer({"1357", "", ""});
  const platform::TColor petit = platform::TColor(CouleurPetit);
  // The 5 sits in the middle of the block, its box starting at (20, 18).
  EXPECT_EQ(Place(5).x, 20);
  EXPECT_EQ(Place(5).y, 18);
  for (int d : {1, 3, 5, 7}) EXPECT_GT(Nombre(c, Place(d), petit), 5) << d;
  for (int d : {2, 4, 6, 8, 9}) EXPECT_EQ(Encre(c, Place(d)), 0) << d;
  EXPECT_EQ(Curseur(c), "aucun");
}

TEST_F(Cellule, PlacedDigitIsBigInGivenOrPlacedColour) {
  const struct {
    ContenuCase k;
    platform::TColor voulue, absente;
  } cas[] = {
      {{"7", "", "", true}, platform::TColor(CouleurFixe), platform::TColor(CouleurGrand)},
      {{"7", "", "", false}, platform::TColor(CouleurGrand), platform::TColor(CouleurFixe)},
      // Excluded as well, a placed digit is still drawn.
      {{"7", "", "7", false}, platform::TColor(CouleurGrand), platform::TColor(CouleurFixe)},
  };
  for (const auto& k : cas) {
    TCase& c = Preparer(k.k);
    EXPECT_GT(Nombre(c, PlaceGrand(), k.voulue), 20) << k.k.fixe << k.k.ignorer;
    EXPECT_EQ(Nombre(c, PlaceGrand(), k.absente), 0) << k.k.fixe << k.k.ignorer;
  }
}

TEST_F(Cellule, ExcludedCandidateIsNotDrawn) {
  TCase& c = Preparer({"1357", "", "5"});
  EXPECT_EQ(Encre(c, Place(5)), 0);
  for (int d : {1, 3, 7}) EXPECT_GT(Nombre(c, Place(d), platform::TColor(CouleurPetit)), 5) << d;
}

TEST_F(Cellule, EachColourCodeDrawsItsColourSetting) {
  for (char code = '0'; code <= '9'; ++code) {
    TCase& c = Preparer({"35", std::string(1, code) + "0", ""});
    const std::string cas = std::string("code ") + code;
    EXPECT_GT(Nombre(c, Place(3), CouleurDuCode(code)), 5) << cas;
    if (CouleurDuCode(code) != platform::TColor(CouleurPetit)) {
      EXPECT_EQ(Nombre(c, Place(3), platform::TColor(CouleurPetit)), 0) << cas;
    }
    EXPECT_GT(Nombre(c, Place(5), platform::TColor(CouleurPetit)), 5) << cas;
  }
}

TEST_F(Cellule, ClickPutsTheBarAtTheSlotOfThePoint) {
  const struct {
    std::string afficher;
    int x, y;
    std::string barre;
  } cas[] = {
      {"12", 30, 20, "x=35 y=17 h=18"},
      {"12", 7, 16, "x=3 y=2 h=18"},
      {"12", 8, 17, "x=19 y=17 h=18"},  // the bounds are strict among candidates
      {"12", 23, 31, "x=35 y=17 h=18"},
      {"12", 38, 32, "x=46 y=32 h=18"},
      {"12", 51, 51, "x=46 y=32 h=18"},
      {"5", 30, 20, "x=43 y=2 h=44"},
      {"5", 26, 40, "x=7 y=2 h=44"},  // the middle itself counts as before the digit
      {"5", 27, 0, "x=43 y=2 h=44"},
      {"", 40, 40, "x=26 y=2 h=44"},
  };
  for (const auto& k : cas) {
    TCase& c = Cliquer({k.afficher, "", ""}, k.x, k.y);
    const std::string nom = k.afficher + " @" + std::to_string(k.x) + "," + std::to_string(k.y);
    EXPECT_EQ(Curseur(c), k.barre) << nom;
    // The bar snaps to its slot; the point stays where the click fell.
    EXPECT_EQ(c.CoordX(), k.x) << nom;
    EXPECT_EQ(c.CoordY(), k.y) << nom;
  }
}

TEST_F(Cellule, ClickMovesTheCurrentCellAndItsBar) {
  EXPECT_EQ(CaseActive, 0);
  EXPECT_EQ(Curseur(*tabCase[0]), "x=26 y=2 h=44");
  TCase& c = Cliquer({"12", "", ""}, 30, 20);
  EXPECT_EQ(CaseActive, kCase);
  EXPECT_EQ(Curseur(*tabCase[0]), "aucun");
  EXPECT_EQ(Curseur(c), "x=35 y=17 h=18");
  // A wiped bar leaves the digit under it as it was drawn.
  c.Img().MouseDown(platform::mbLeft, 0, 3, 2);
  EXPECT_EQ(Curseur(c), "x=3 y=2 h=18");
  ExpectDessin(c, "after the bar moved");
}

TEST_F(Cellule, ArrowsMoveTheBarWithinTheCellAndStopAtItsEdges) {
  const struct {
    std::string afficher;
    int x, y;
    uint16_t touche;
    std::string barre;
  } cas[] = {
      {"", 0, 0, Inttoucheflgch, "x=26 y=2 h=44"},
      {"", 0, 0, Inttouchefldr, "x=26 y=2 h=44"},
      {"5", 43, 2, Inttoucheflgch, "x=7 y=2 h=44"},
      {"5", 7, 2, Inttoucheflgch, "x=7 y=2 h=44"},
      {"5", 7, 2, Inttouchefldr, "x=43 y=2 h=44"},
      {"5", 43, 2, Inttouchefldr, "x=43 y=2 h=44"},
      {"5", 43, 2, Inttoucheflht, "x=43 y=2 h=44"},
      {"12", 3, 2, Inttoucheflgch, "x=3 y=2 h=18"},
      {"12", 3, 2, Inttouchefldr, "x=19 y=2 h=18"},
      {"12", 46, 2, Inttouchefldr, "x=46 y=2 h=18"},  // no wrap to the next row
      {"12", 3, 2, Inttoucheflht, "x=3 y=2 h=18"},
      {"12", 3, 2, Inttoucheflbas, "x=3 y=17 h=18"},
      {"12", 19, 17, Inttoucheflht, "x=19 y=2 h=18"},
      {"12", 3, 32, Inttoucheflbas, "x=3 y=32 h=18"},
  };
  for (const auto& k : cas) {
    TCase& c = Cliquer({k.afficher, "", ""}, k.x, k.y);
    c.GestCurseur(k.touche);
    EXPECT_EQ(Curseur(c), k.barre) << k.afficher << " @" << k.x << "," << k.y << " key " << k.touche;
    EXPECT_EQ(c.GetAfficher(), k.afficher);
  }
  // Two lefts from after a placed digit: the second does nothing.
  TCase& c = Cliquer({"5", "", ""}, 43, 2);
  c.GestCurseur(Inttoucheflgch);
  c.GestCurseur(Inttoucheflgch);
  EXPECT_EQ(Curseur(c), "x=7 y=2 h=44");
}

TEST_F(Cellule, EraseKeysRemoveTheDigitBesideTheBar) {
  const std::string neuf = "123456789";
  const struct {
    std::string afficher;
    int x, y;
    uint16_t touche;
    std::string apres, barre, annulations;
    bool modifie;
  } cas[] = {
      // Backward from slot 0 of row 1: the 3 at the end of row 0 goes.
      {neuf, 3, 17, IntToucheBksp, "12456789", "x=35 y=2 h=18", "2:3@10", true},
      // Forward from slot 3 of row 0: the 4 at the start of row 1 goes.
      {neuf, 46, 2, IntToucheSuppr, "12356789", "x=19 y=17 h=18", "2:4@10", true},
      {neuf, 19, 32, IntToucheBksp, "12345689", "x=3 y=32 h=18", "2:7@10", true},
      {neuf, 35, 17, IntToucheSuppr, "12345789", "x=46 y=17 h=18", "2:6@10", true},
      // The first slot backward and the last slot forward are the edges.
      {neuf, 3, 2, IntToucheBksp, neuf, "x=3 y=2 h=18", "", false},
      {neuf, 46, 32, IntToucheSuppr, neuf, "x=46 y=32 h=18", "", false},
      // A place that is empty: the bar moves, nothing else.
      {"13", 35, 2, IntToucheBksp, "13", "x=19 y=2 h=18", "", false},
      {"13", 46, 2, IntToucheSuppr, "13", "x=19 y=17 h=18", "", false},
      // A placed digit goes like a candidate: a change, and an undo entry.
      {"5", 43, 2, IntToucheBksp, "", "x=26 y=2 h=44", "2:5@10", true},
      {"5", 7, 2, IntToucheSuppr, "", "x=26 y=2 h=44", "2:5@10", true},
      {"5", 7, 2, IntToucheBksp, "5", "x=7 y=2 h=44", "", false},
      {"5", 43, 2, IntToucheSuppr, "5", "x=43 y=2 h=44", "", false},
      {"", 0, 0, IntToucheBksp, "", "x=26 y=2 h=44", "", false},
  };
  for (const auto& k : cas) {
    TCase& c = Cliquer({k.afficher, "", ""}, k.x, k.y);
    c.GestEffacement(k.touche);
    const std::string nom = k.afficher + " @" + std::to_string(k.x) + "," + std::to_string(k.y) +
                            " key " + std::to_string(k.touche);
    EXPECT_EQ(c.GetAfficher(), k.apres) << nom;
    EXPECT_EQ(Curseur(c), k.barre) << nom;
    EXPECT_EQ(Annulations(), k.annulations) << nom;
    EXPECT_EQ(ProblemeModifie, k.modifie) << nom;
    ExpectDessin(c, nom);
  }
}

TEST_F(Cellule, AGivenIsNotErased) {
  TCase& c = Preparer({"5", "2", "", true});
  c.Set_Coordonnees(43, 2);
  c.Set_Cursor(TCaseOn);
  c.GestEffacement(IntToucheBksp);
  EXPECT_EQ(c.GetAfficher(), "5");
  EXPECT_EQ(c.GetCouleurs(), "2");
  EXPECT_TRUE(c.GetFixe());
  EXPECT_FALSE(ProblemeModifie);
  EXPECT_EQ(Annulations(), "");
  EXPECT_GT(Nombre(c, PlaceGrand(), platform::TColor(CouleurFixe)), 20);
  EXPECT_EQ(Nombre(c, {43, 2, 1, 44}, platform::clBlack), 44) << "the bar stays after the digit";
}

TEST_F(CelluleOp, AddChar) {
  auto ajout = [](uint16_t key) { return [key](TCase& c) { c.AddChar(key); }; };
  Verifier({
      {"5 into 37", {"37", "00", ""}, ajout(53), {"357", "000", ""}, true, "1:5@10", "x=35 y=17 h=18"},
      {"codes move with their digits", {"37", "12", ""}, ajout(53), {"357", "102", ""}, true, "1:5@10",
       "x=35 y=17 h=18"},
      {"keypad 5", {"37", "00", ""}, ajout(101), {"357", "000", ""}, true, "1:5@10", "x=35 y=17 h=18"},
      {"into an empty cell", {"", "", ""}, ajout(53), {"5", "0", ""}, true, "1:5@10", "x=43 y=2 h=44"},
      {"8 into 1", {"1", "0", ""}, ajout(56), {"18", "00", ""}, true, "1:8@10", "x=35 y=32 h=18"},
      {"1 into 9", {"9", "0", ""}, ajout(49), {"19", "00", ""}, true, "1:1@10", "x=19 y=2 h=18"},
      {"9 at the end", {"12", "00", ""}, ajout(57), {"129", "000", ""}, true, "1:9@10", "x=46 y=32 h=18"},
      {"refused: excluded", {"37", "00", "5"}, ajout(53), {"37", "00", "5"}, false, "", "x=35 y=17 h=18"},
      {"refused: shown", {"357", "102", ""}, ajout(53), {"357", "102", ""}, false, "", "x=35 y=17 h=18"},
      {"refused on a placed digit", {"5", "0", ""}, ajout(53), {"5", "0", ""}, false, "", "x=43 y=2 h=44"},
  });
}

TEST_F(CelluleOp, DelChar) {
  auto suppr = [](char ch) { return [ch](TCase& c) { c.DelChar(ch); }; };
  // The redraw wipes the bar: drawing it again is the caller's.
  Verifier({
      {"5 of 357", {"357", "102", ""}, suppr('5'), {"37", "12", ""}, true, "2:5@10", "aucun"},
      {"only digit of a given", {"5", "0", "", true}, suppr('5'), {"", "", "", false}, true, "2:5@10",
       "aucun"},
      {"not shown", {"37", "00", ""}, suppr('5'), {"37", "00", ""}, false, "", "aucun"},
  });
}

TEST_F(CelluleOp, InvaliderChiffre) {
  auto exclure = [](uint16_t key) { return [key](TCase& c) { c.InvaliderChiffre(key); }; };
  Verifier({
      {"shown candidate", {"357", "102", ""}, exclure(53), {"37", "12", "5"}, true, "3:5@10", "x=35 y=17 h=18"},
      {"only digit of a given", {"5", "0", "", true}, exclure(53), {"", "", "5", true}, true, "3:5@10",
       "x=26 y=2 h=44"},
      {"not shown", {"37", "00", ""}, exclure(53), {"37", "00", "5"}, false, "", "x=35 y=17 h=18"},
      {"already excluded", {"37", "00", "5"}, exclure(53), {"37", "00", "5"}, false, "", "x=35 y=17 h=18"},
      {"kept in the order of exclusion", {"37", "00", "6"}, exclure(101), {"37", "00", "65"}, false, "",
       "x=35 y=17 h=18"},
  });
}

TEST_F(CelluleOp, RevaliderChiffre) {
  auto readmettre = [](uint16_t key, std::string nonVus) {
    return [key, nonVus](TCase& c) { c.RevaliderChiffre(key, nonVus); };
  };
  Verifier({
      {"shown again", {"37", "00", "5"}, readmettre(53, "123456789"), {"357", "000", ""}, true, "4:5@10",
       "x=35 y=17 h=18"},
      {"codes move with their digits", {"37", "12", "25"}, readmettre(53, "123456789"), {"357", "102", "2"},
       true, "4:5@10", "x=35 y=17 h=18"},
      {"not among the visible", {"37", "00", "5"}, readmettre(53, "1234"), {"37", "00", ""}, false, "",
       "x=35 y=17 h=18"},
      {"not excluded", {"37", "00", ""}, readmettre(53, "123456789"), {"37", "00", ""}, false, "",
       "x=35 y=17 h=18"},
      // The readmit key passes the cell's own exclusions, which the call changes.
      {"own exclusions", {"37", "00", "65"}, [](TCase& c) { c.RevaliderChiffre(53, c.ChiffresAIgnorer()); },
       {"357", "000", "6"}, true, "4:5@10", "x=35 y=17 h=18"},
  });
}

TEST_F(CelluleOp, MettreEnSurbrillance) {
  auto un = [](uint16_t key) { return [key](TCase& c) { c.mettreEnSurbrillance(key); }; };
  auto plusieurs = [](std::string chiffres, bool seuls) {
    return [chiffres, seuls](TCase& c) { c.mettreEnSurbrillance(chiffres, seuls); };
  };
  // Neither form marks, records or draws the bar; a one-digit cell is left alone.
  Verifier({
      {"one digit", {"357", "245", ""}, un(53), {"357", "010", ""}, false, "", "aucun"},
      {"keypad key", {"357", "000", ""}, un(101), {"357", "010", ""}, false, "", "aucun"},
      {"0 clears n-tuple colours", {"357", "245", ""}, un(48), {"357", "000", ""}, false, "", "aucun"},
      {"one-digit cell", {"5", "2", ""}, un(53), {"5", "2", ""}, false, "", "x=43 y=2 h=44"},
      {"set, alone, all in it", {"35", "00", ""}, plusieurs("35", true), {"35", "11", ""}, false, "", "aucun"},
      {"set, alone, one outside", {"357", "110", ""}, plusieurs("35", true), {"357", "000", ""}, false, "",
       "aucun"},
      {"set, not alone", {"357", "000", ""}, plusieurs("35", false), {"357", "110", ""}, false, "", "aucun"},
      {"set starting with 0", {"357", "245", ""}, plusieurs("05", false), {"357", "000", ""}, false, "",
       "aucun"},
      {"set on an empty cell", {"", "", ""}, plusieurs("35", true), {"", "", ""}, false, "", "aucun"},
      {"set on a one-digit cell", {"5", "0", ""}, plusieurs("5", false), {"5", "0", ""}, false, "",
       "x=43 y=2 h=44"},
  });
}

TEST_F(CelluleOp, WhileUndoingNothingIsRecordedAndTheFlagDropsOnlyOnAChange) {
  struct Rejeu {
    Cas cas;
    bool change;
  };
  const std::vector<Rejeu> rejeux = {
      {{"add", {"37", "00", ""}, [](TCase& c) { c.AddChar(53); }, {"357", "000", ""}, true, "",
        "x=35 y=17 h=18"},
       true},
      {{"remove", {"357", "000", ""}, [](TCase& c) { c.DelChar('5'); }, {"37", "00", ""}, true, "", "aucun"},
       true},
      {{"exclude", {"357", "000", ""}, [](TCase& c) { c.InvaliderChiffre(53); }, {"37", "00", "5"}, true, "",
        "x=35 y=17 h=18"},
       true},
      {{"readmit", {"37", "00", "5"}, [](TCase& c) { c.RevaliderChiffre(53, "123456789"); },
        {"357", "000", ""}, true, "", "x=35 y=17 h=18"},
       true},
      {{"refused add", {"37", "00", "5"}, [](TCase& c) { c.AddChar(53); }, {"37", "00", "5"}, false, "",
        "x=35 y=17 h=18"},
       false},
      {{"remove not shown", {"37", "00", ""}, [](TCase& c) { c.DelChar('5'); }, {"37", "00", ""}, false, "",
        "aucun"},
       false},
      {{"exclude not shown", {"37", "00", ""}, [](TCase& c) { c.InvaliderChiffre(53); }, {"37", "00", "5"},
        false, "", "x=35 y=17 h=18"},
       false},
  };
  for (const Rejeu& r : rejeux) {
    Cas k = r.cas;
    const auto op = k.op;
    k.op = [op](TCase& c) {
      EnTrainDeDefaire = true;
      op(c);
    };
    Verifier({k});
    EXPECT_EQ(EnTrainDeDefaire, !r.change) << k.nom;
    EnTrainDeDefaire = false;
  }
}

TEST_F(Cellule, StrokeIsRedOnTheDiagonalUntilTheNextRedraw) {
  TCase& c = Cliquer({"357", "", ""}, 30, 20);
  c.Barrer();
  for (auto [x, y] : {std::pair{12, 13}, std::pair{20, 5}, std::pair{3, 22}})
    EXPECT_EQ(c.Img().Picture().Pixel(x, y), platform::clRed) << x << "," << y;
  EXPECT_EQ(c.GetAfficher(), "357");
  EXPECT_FALSE(ProblemeModifie);
  EXPECT_EQ(Annulations(), "");
  // The next bar is black again, not in the stroke's red.
  c.Img().MouseDown(platform::mbLeft, 0, 3, 2);
  EXPECT_EQ(Curseur(c), "x=3 y=2 h=18");
  c.fonctionAfficher();
  EXPECT_EQ(c.Img().Picture().Pixel(12, 13), platform::clWhite);
  EXPECT_EQ(c.Img().Picture().Pixel(20, 5), platform::clWhite);
  ExpectDessin(c, "after the redraw");
}

TEST_F(Cellule, NonDigitCandidateOrCodeEndsTheDrawingWithAConversionError) {
  const ContenuCase cas[] = {{"1a", "00", ""}, {"12", "x0", ""}};
  for (const ContenuCase& k : cas) {
    TCase& c = *tabCase[kCase];
    c.SetAfficher(k.afficher);
    c.SetCouleurs(k.couleur);
    EXPECT_THROW(c.fonctionAfficher(), platform::EConvertError) << k.afficher << "/" << k.couleur;
    // Through a handler it reaches the user as the generic error box.
    responder.shown.clear();
    platform::Dispatch([&] { c.fonctionAfficher(); });
    ASSERT_EQ(responder.shown.size(), 1u);
    EXPECT_EQ(responder.shown[0].kind, platform::ShownDialog::Error);
  }
}

// All the pixels of two cells' pictures, compared.
bool MemesPixels(TCase& a, TCase& b) {
  const platform::TPicture& p = a.Img().Picture();
  const platform::TPicture& q = b.Img().Picture();
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x)
      if (p.Pixel(x, y) != q.Pixel(x, y)) return false;
  return true;
}

// A cell line of a hand-edited file can hold a megabyte of digits: only the
// last digit of each of the nine places can be seen, and only those are
// drawn, however long the line.
TEST_F(Cellule, AVeryLongCellLineDrawsOnlyWhatCanBeSeen) {
  std::string longue, codes;
  for (int i = 0; i < 120000; ++i) longue += "123456789", codes += "012345678";
  longue += "2468";
  codes += "2222";
  const struct {
    const char* nom;
    std::string afficher, couleur;
    bool erreur;
  } cas[] = {
      {"digits", longue, codes, false},
      {"then a letter", longue + "x", codes + "0", true},
  };
  for (const auto& k : cas) {
    TCase& c = *tabCase[kCase];
    c.SetAfficher(k.afficher);
    c.SetCouleurs(k.couleur);
    const long avant = c.Img().Canvas().TextsDrawn();
    if (k.erreur) EXPECT_THROW(c.fonctionAfficher(), platform::EConvertError) << k.nom;
    else c.fonctionAfficher();
    EXPECT_LE(c.Img().Canvas().TextsDrawn() - avant, 9) << k.nom;
    // What the cell shows is the line's last digit of each place, in the
    // order the line ends with them.
    TCase& temoin = *tabCase[kCase + 1];
    temoin.SetAfficher("135792468");
    temoin.SetCouleurs("024682222");
    temoin.fonctionAfficher();
    EXPECT_TRUE(MemesPixels(c, temoin)) << k.nom;
  }
}

// A redraw that would draw the same picture again is skipped; any change of
// the contents, a bar or stroke drawn over the picture, or a display setting
// makes the next one draw.
TEST_F(Cellule, ARedrawDrawsOnlyWhenThePictureWouldChange) {
  const int32_t petit = CouleurPetit;
  const struct {
    const char* nom;
    std::function<void(TCase&)> avant;
    bool dessine;
  } cas[] = {
      {"nothing changed", [](TCase&) {}, false},
      {"same codes set again", [](TCase& c) { c.SetCouleurs("000"); }, false},
      {"same digits set again", [](TCase& c) { c.ModifAfficheEtCouleur("357", "000"); }, false},
      {"highlight of a digit not shown", [](TCase& c) { c.mettreEnSurbrillance(uint16_t('0')); }, false},
      {"another code", [](TCase& c) { c.SetCouleurs("010"); }, true},
      {"an exclusion", [](TCase& c) { c.SetIgnorer("5"); }, true},
      {"given flag", [](TCase& c) { c.SetFixe(true); }, true},
      {"cursor bar", [](TCase& c) { c.Set_Cursor(TCaseOn); }, true},
      {"stroke", [](TCase& c) { c.Barrer(); }, true},
      {"colour setting", [](TCase&) { CouleurPetit = 0x00FF00; }, true},
  };
  for (const auto& k : cas) {
    TCase& c = *tabCase[kCase];
    CouleurPetit = petit;
    c.ModifAfficheEtCouleur("357", "000");
    c.SetIgnorer("");
    c.SetFixe(false);
    c.fonctionAfficher();
    k.avant(c);
    const long avant = c.Img().Canvas().TextsDrawn();
    c.fonctionAfficher();
    EXPECT_EQ(c.Img().Canvas().TextsDrawn() > avant, k.dessine) << k.nom;
    EXPECT_EQ(Curseur(c), "aucun") << k.nom;
  }
  EXPECT_TRUE(CouleurDuCandidat(*tabCase[kCase], 3, 0x00FF00)) << "drawn in the new colour";
  CouleurPetit = petit;
}
