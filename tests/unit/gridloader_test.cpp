// The grid loader, reached the way carrelune reaches it: the module loaded
// with dlopen and gridLoading looked up by name.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gridloading.h"
#include "gridloader_pages.h"
#include "lirenot_textes.h"

namespace {

// The puzzle of the three fixture pages, cells 0 to 80 row by row.
const std::string kGrille = "530070000600195000098000060800060003400803001700020006060000280000419005000080079";
const std::string kVide(81, '0');

PGrid gridLoadingCharge() {
  static PGrid fn = chargerGridLoading(LIRENOT_MODULE);
  return fn;
}

std::string remplacer(std::string s, const std::string& de, const std::string& par) {
  std::size_t i = s.find(de);
  EXPECT_NE(i, std::string::npos) << "fixture lacks: " << de;
  if (i != std::string::npos) s.replace(i, de.size(), par);
  return s;
}

std::string remplacerDernier(std::string s, const std::string& de, const std::string& par) {
  std::size_t i = s.rfind(de);
  EXPECT_NE(i, std::string::npos) << "fixture lacks: " << de;
  if (i != std::string::npos) s.replace(i, de.size(), par);
  return s;
}

constexpr int kGarde = 64;
constexpr char kMotifGarde = 0x5A;

// Indexes 0 to plusHaut of the buffer after one call. The buffer is filled
// with `remplissage` and followed by guard bytes that must come back intact.
std::string brut(const std::string& page, const std::string& titre, int32_t plusHaut, char remplissage = '\0') {
  const std::size_t taille = plusHaut >= 0 ? static_cast<std::size_t>(plusHaut) + 1 : 0;
  std::vector<char> buf(taille + kGarde, kMotifGarde);
  std::fill(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(taille), remplissage);
  PGrid fn = gridLoadingCharge();
  EXPECT_NE(fn, nullptr) << dlerror();
  if (fn == nullptr) return {};
  fn(page.data(), static_cast<int32_t>(page.size()), titre.data(), static_cast<int32_t>(titre.size()), buf.data(),
     plusHaut);
  for (std::size_t i = taille; i < buf.size(); ++i) {
    EXPECT_EQ(buf[i], kMotifGarde) << "written past highest index " << plusHaut << " at " << i;
  }
  return std::string(buf.data(), taille);
}

struct Reply {
  std::string cases;
  std::string texte;
};

// The reply as the program reads it, from its 400-character buffer.
Reply appeler(const std::string& page, const std::string& titre) {
  std::string r = brut(page, titre, 399);
  Reply rep;
  if (r.size() != 400) return rep;
  for (int n = 0; n < 81; ++n) {
    rep.cases += r[2 * n];
    EXPECT_EQ(r[2 * n + 1], ',') << "after cell " << n;
  }
  rep.texte = std::string(r.c_str() + 162);
  return rep;
}

std::string texteDe(const std::string& brut) { return std::string(brut.c_str()); }

// ------------------------------------------------------------ INSTR, BLKTFR

struct CasInstr {
  std::string chaine;
  lirenot::Position debut;
  std::string aiguille;
  lirenot::Position attendu;
};

TEST(Instr, FindsWithinTheStretchBeforeTheFirstNul) {
  const std::vector<CasInstr> cas = {
      {"abcabc", 1, "c", 3},
      {"abcabc", 4, "c", 6},
      {"abcabc", 7, "c", 0},   // past the end
      {"abcabc", 0, "c", 0},   // below 1
      {"abcabc", -3, "c", 0},
      {"abcabc", 1, "", 0},    // empty needle
      {"abcabc", 5, "bc", 5},
      {"abcabc", 6, "bc", 0},  // would run past the end
      {"abc", 1, "abcd", 0},
      {std::string("ab\0cd", 5), 1, "cd", 0},  // beyond a NUL
      {std::string("ab\0cd", 5), 1, "ab", 1},
      {std::string("ab\0cd", 5), 3, "cd", 0},  // the stretch from a NUL is empty
      {std::string("ab\0cd", 5), 4, "cd", 4},  // a start after the NUL searches on
      {std::string("abcabc\0c", 8), 4, "c", 6},
  };
  for (const CasInstr& c : cas) {
    lirenot::Page page(c.chaine.data(), static_cast<lirenot::Position>(c.chaine.size()));
    lirenot::Texte aiguille{c.aiguille.data(), static_cast<lirenot::Position>(c.aiguille.size())};
    EXPECT_EQ(lirenot::INSTR(c.debut, page, aiguille), c.attendu)
        << "needle '" << c.aiguille << "' from " << c.debut << " in " << c.chaine.size() << "-byte text";
  }
}

// Pages are long and dense in "<" and quotes: every start and needle of a
// long text over a small alphabet against a plain search.
TEST(Instr, AgreesWithAPlainSearchOnALongText) {
  std::string s;
  uint32_t x = 12345;
  for (int i = 0; i < 300; ++i) {
    x = x * 1103515245u + 12345u;
    s += "<a\"b"[(x >> 16) % 4];
  }
  s[150] = '\0';
  lirenot::Page page(s.data(), static_cast<lirenot::Position>(s.size()));
  for (std::size_t k = 1; k <= 20; ++k) {
    for (std::size_t depart : {std::size_t{0}, std::size_t{7}, std::size_t{151}, 280 - k}) {
      const std::string aiguille = s.substr(depart, k);
      if (aiguille.find('\0') != std::string::npos) continue;
      for (lirenot::Position debut = 1; debut <= 300; ++debut) {
        std::size_t nul = s.find('\0', static_cast<std::size_t>(debut - 1));
        std::size_t fin = nul == std::string::npos ? s.size() : nul;
        std::size_t i = s.substr(0, fin).find(aiguille, static_cast<std::size_t>(debut - 1));
        lirenot::Position attendu = i == std::string::npos ? 0 : static_cast<lirenot::Position>(i) + 1;
        lirenot::Texte t{aiguille.data(), static_cast<lirenot::Position>(k)};
        ASSERT_EQ(lirenot::INSTR(debut, page, t), attendu) << "needle of " << k << " from " << debut;
      }
    }
  }
}

TEST(Instr, BoundedSearchAgreesWithInstrBeforeTheLimit) {
  const std::string s = "xxcxxcxx";
  lirenot::Page page(s.data(), 8);
  for (lirenot::Position debut = 0; debut <= 9; ++debut) {
    for (lirenot::Position limite = -1; limite <= 9; ++limite) {
      lirenot::Position plein = lirenot::INSTR(debut, page, lirenot::lit("cx"));
      lirenot::Position attendu = plein != 0 && plein <= limite ? plein : 0;
      EXPECT_EQ(lirenot::INSTRjusqua(debut, page, lirenot::lit("cx"), limite), attendu)
          << "from " << debut << " to " << limite;
    }
  }
}

// The remembered search gives INSTR's answer for any run of starts, across
// the NULs that end a search and where the marker is missing.
TEST(Instr, RememberedSearchAgreesWithInstrForEveryRunOfStarts) {
  const std::string s = std::string("xx</div>yy\0zz</div>\0\0ab</div>cd", 31) + " tail without it";
  lirenot::Page page(s.data(), static_cast<lirenot::Position>(s.size()));
  const lirenot::Texte fin = lirenot::lit("</div>");
  const lirenot::Position n = page.longueur();
  for (lirenot::Position a = -1; a <= n + 1; ++a) {
    for (lirenot::Position b = a; b <= n + 1; ++b) {
      for (lirenot::Position c : {b, b + 1, b + 7, a - 1}) {
        lirenot::INSTRsuivi suivi(page, fin);
        for (lirenot::Position debut : {a, b, c}) {
          ASSERT_EQ(suivi(debut), lirenot::INSTR(debut, page, fin)) << "starts " << a << ", " << b << ", " << c;
        }
      }
    }
  }
}

TEST(Blktfr, WritesNothingForAnEmptyTextAndStopsBeforeTheHighestIndex) {
  char buf[8];
  std::memset(buf, '.', sizeof buf);
  lirenot::Reponse r(buf, 5);
  EXPECT_EQ(lirenot::BLKTFR(r, 2, lirenot::Texte{}), 2);
  EXPECT_EQ(std::string(buf, 8), "........");
  EXPECT_EQ(lirenot::BLKTFR(r, 2, lirenot::lit("abcdef")), 8);
  // Index 5 is kept for the ending NUL.
  EXPECT_EQ(std::string(buf, 8), "..abc...");
}

// ---------------------------------------------------------------- dispatch

TEST(GridLoading, UnknownTitleGivesTheFailureReply) {
  const std::string page = fixture("esudoku.html");
  for (const std::string& titre :
       std::vector<std::string>{"E-sudoku", "e-sudoku ", "", "programmeTV", std::string("e-sudoku\0", 9)}) {
    const std::string r = brut(page, titre, 399);
    EXPECT_EQ(r[160], '0');
    EXPECT_EQ(r[161], ',');
    Reply rep = appeler(page, titre);
    EXPECT_EQ(rep.cases, kVide) << titre;
    EXPECT_EQ(rep.texte, "Titre du site non trouvé") << titre;
  }
}

// -------------------------------------------------------------- good pages

struct CasPage {
  std::string titre;
  std::string fixture;
  std::string nom;
};

TEST(GridLoading, GoodPageOfEachSiteGivesItsGridAndName) {
  const std::vector<CasPage> cas = {
      // Open cells alternate between an empty value and no value at all.
      {"e-sudoku", "esudoku.html", "e-sudoku-4521"},
      // Cells are listed column by column: only their numbers place them.
      {"lesudokulobs", "lesudokulobs.html", "SudokuNouvelObs-No 1234 - difficile"},
      // The dates and the level's "/" become "-".
      {"programmetv", "programmetv.html", "ProgrammeTv_Grille du 12-03-2024_Niveau 3-4"},
  };
  for (const CasPage& c : cas) {
    Reply rep = appeler(fixture(c.fixture), c.titre);
    EXPECT_EQ(rep.cases, kGrille) << c.fixture;
    EXPECT_EQ(rep.texte, c.nom) << c.fixture;
  }
}

// ----------------------------------------------------------- failure paths

struct CasEchec {
  const char* quoi;
  std::string titre;
  std::string page;
  std::string raison;
};

TEST(GridLoading, EachFailurePathGivesItsReason) {
  const std::string es = fixture("esudoku.html");
  const std::string obs = fixture("lesudokulobs.html");
  const std::string tv = fixture("programmetv.html");
  const std::string esInconnue = "page web sudoku inconnue";
  const std::string inconnue = "Page web sudoku inconnue";
  const std::string caseAbsente = "case non trouvée";
  const std::string tableau = "tableau grid-Game non trouvé";
  const std::string submit = "<input type=\"submit\" value=\"Vérifier\">";
  const std::vector<CasEchec> cas = {
      {"e-sudoku without grid marker", "e-sudoku", remplacer(es, "class=\"tableau\"", "class=\"grid\""), esInconnue},
      {"e-sudoku page ending its grid with the 81st input", "e-sudoku", remplacer(es, submit, ""), esInconnue},
      {"e-sudoku 82nd input after a NUL", "e-sudoku", remplacer(es, submit, std::string("\0", 1) + submit),
       esInconnue},
      {"e-sudoku row that is no digit", "e-sudoku", remplacer(es, "sudoku[0][0]", "sudoku[a][0]"), esInconnue},
      {"e-sudoku column 9", "e-sudoku", remplacer(es, "sudoku[0][1]", "sudoku[0][9]"), esInconnue},
      {"e-sudoku row 9", "e-sudoku", remplacer(es, "sudoku[8][8]", "sudoku[9][8]"), esInconnue},
      {"empty page", "e-sudoku", "", esInconnue},
      {"lesudokulobs without header", "lesudokulobs", remplacer(obs, "bloc center", "bloc"), inconnue},
      {"lesudokulobs with 80 cell markers", "lesudokulobs",
       remplacer(obs, "<div id=\"case81\" class=\"case fixe\">9</div>", ""), caseAbsente},
      {"lesudokulobs case0", "lesudokulobs", remplacer(obs, "id=\"case12\"", "id=\"case0\""), caseAbsente},
      {"lesudokulobs case82", "lesudokulobs", remplacer(obs, "id=\"case12\"", "id=\"case82\""), caseAbsente},
      {"lesudokulobs case1x", "lesudokulobs", remplacer(obs, "id=\"case12\"", "id=\"case1x\""), caseAbsente},
      {"lesudokulobs case without number", "lesudokulobs", remplacer(obs, "id=\"case12\"", "id=\"case\""),
       caseAbsente},
      {"lesudokulobs huge number", "lesudokulobs",
       remplacer(obs, "id=\"case12\"", "id=\"case99999999999999999999\""), caseAbsente},
      {"programmetv without header", "programmetv", remplacer(tv, "class=\"gridHeader\"", "class=\"g\""), inconnue},
      {"programmetv header after a NUL", "programmetv", remplacer(tv, "<body>", std::string("<body>\0", 7)),
       inconnue},
      {"programmetv without grid marker", "programmetv", remplacer(tv, "id=\"ma-grille", "id=\"grille"), tableau},
      {"programmetv without grid block", "programmetv", remplacer(tv, "class=\"gridGame\"", "class=\"grid\""),
       tableau},
      {"programmetv with 80 cells", "programmetv",
       remplacerDernier(tv, "<td class=\"gridGame-cell\"><span class=\"gridGame-start\">9</span></td>", ""),
       tableau},
      {"programmetv cell with neither marker", "programmetv",
       remplacer(tv, "<span class=\"gridGame-start\">5</span>", "<span>5</span>"), tableau},
      // After the last open cell no open-cell marker follows at all; that
      // must not make this cell an open one.
      {"programmetv last cell with neither marker", "programmetv",
       remplacerDernier(tv, "<span class=\"gridGame-start\">9</span>", "<span>9</span>"), tableau},
  };
  for (const CasEchec& c : cas) {
    Reply rep = appeler(c.page, c.titre);
    EXPECT_EQ(rep.cases, kVide) << c.quoi;
    EXPECT_EQ(rep.texte, c.raison) << c.quoi;
  }
}

// ------------------------------------------------------------------ e-sudoku

// An e-sudoku page built from one input per cell and what follows the grid.
std::string pageEsudoku(const std::string& entreeVide, const std::string& entreeDonnee, const std::string& apres) {
  std::string page = "<table class=tableau>\n";
  for (int n = 0; n < 81; ++n) {
    std::string entree = kGrille[n] == '0' ? entreeVide : entreeDonnee;
    std::string rc = "sudoku[" + std::to_string(n / 9) + "][" + std::to_string(n % 9) + "]";
    entree = remplacer(entree, "RC", rc);
    if (kGrille[n] != '0') entree = remplacer(entree, "V", std::string(1, kGrille[n]));
    page += entree + "\n";
  }
  return page + "</table>\n" + apres;
}

TEST(Esudoku, FormsAreChosenOnceForTheWholeGrid) {
  const std::string numero = "<div id=numero>17 </div>\n";
  struct Cas {
    const char* quoi;
    std::string page;
    std::string cases;
  };
  const std::vector<Cas> cas = {
      {"plain values", pageEsudoku("<td><input name=RC></td>", "<td><input name=RC value=V></td>",
                                   numero + "<input type=submit>"),
       kGrille},
      {"upper-case tags", pageEsudoku("<TD><INPUT name=RC></TD>", "<TD><INPUT name=RC value=\"V\"></TD>",
                                      numero + "<INPUT type=submit>"),
       kGrille},
      // One quoted value after the grid marker switches every input to the
      // quoted form, so the plain values are no longer seen.
      {"plain values and one quoted", pageEsudoku("<td><input name=RC></td>", "<td><input name=RC value=V></td>",
                                                  numero + "<input type=submit value=\"OK\">"),
       kVide},
  };
  for (const Cas& c : cas) {
    Reply rep = appeler(c.page, "e-sudoku");
    EXPECT_EQ(rep.cases, c.cases) << c.quoi;
    EXPECT_EQ(rep.texte, "e-sudoku-17") << c.quoi;
  }
}

TEST(Esudoku, NameFromTheNumberAfterTheLastCell) {
  const std::string es = fixture("esudoku.html");
  const std::string ligne = "<div class=\"info\" id=\"numero\">Grille n° 4521 </div>";
  struct Cas {
    std::string numero;
    std::string nom;
  };
  const std::vector<Cas> cas = {
      {"<div id=numero>Grille 88 </div>", "e-sudoku-88"},
      {"<div id=\"numero\">4521</div>", "e-sudoku-452"},  // the last digit is lost
      {"<DIV id=\"numero\">4521 </DIV>", "e-sudoku-4521"},
      {"<div id=\"numero\">N\xB0 \xBD" "7 </div>", "e-sudoku-\xBD" "7"},  // a Latin-1 one-half is a number
      {"<span id=\"numero\">12</span>", "e-sudoku-"},                    // no end marker follows
      {"<div class=\"info\">4521 </div>", "e-sudoku-Numéro_inconnu"},
      {"<div id=\"numero\">sans numéro</div>", "e-sudoku-Numéro_inconnu"},  // no number character up to the end
  };
  for (const Cas& c : cas) {
    Reply rep = appeler(remplacer(es, ligne, c.numero), "e-sudoku");
    EXPECT_EQ(rep.cases, kGrille) << c.numero;
    EXPECT_EQ(rep.texte, c.nom) << c.numero;
  }
}

// -------------------------------------------------------------- lesudokulobs

TEST(Lesudokulobs, CellNumberPlacesTheDigitAndTheLaterOneWins) {
  const std::string obs = fixture("lesudokulobs.html");

  std::string attendu = kGrille;
  attendu[11] = '7';
  EXPECT_EQ(appeler(remplacer(obs, "id=\"case12\" class=\"case\"></div>", "id=\"case12\" class=\"case\">7</div>"),
                    "lesudokulobs")
                .cases,
            attendu);

  // case81 is the last one listed; renamed case1, it overwrites cell 0.
  attendu = kGrille;
  attendu[0] = '9';
  attendu[80] = '0';
  EXPECT_EQ(appeler(remplacer(obs, "id=\"case81\"", "id=\"case1\""), "lesudokulobs").cases, attendu);
}

// A cell marker with no tag end after it (none at all, or none before a NUL)
// sends the scan back to the page's first byte: from there it meets case9
// (only found from the start), case1 twice (5, then 7) and case2 again, one
// round each. The 78 rounds after the first return are 19 such turns and
// two rounds more, which leave cell 0 at 5.
TEST(Lesudokulobs, ScanSentBackToTheStartEndsMidTurn) {
  for (const std::string& sansFin : {std::string(" plus rien"), std::string("\0>8</div>", 9)}) {
    const std::string page = "<div id=\"case9\">4</div><div class=\"bloc center\"><b>N°</b> 12<br />"
                             "<div id=\"grille\"><div id=\"case1\">5</div><div id=\"case1\">7</div>"
                             "<div id=\"case2\" class=\"case\"" +
                             sansFin;
    std::string attendu = kVide;
    attendu[0] = '5';
    attendu[8] = '4';
    Reply rep = appeler(page, "lesudokulobs");
    EXPECT_EQ(rep.cases, attendu) << sansFin.size();
    EXPECT_EQ(rep.texte, "SudokuNouvelObs-No 12") << sansFin.size();
  }
}

// --------------------------------------------------------------- programmetv

TEST(Programmetv, GivensAfterTheLastOpenCellAreKept) {
  std::string page =
      "<div class=\"gridHeader\" id=\"ma-grille\"><p class=\"gridHeader-subtitle\">Du 1/2</p>"
      "<a class=\"levelListItemLink active\" title=\"Facile\">x</a><table class=\"gridGame\">";
  std::string attendu = "0";
  page += "<td class=\"c\"><input class=\"gridGame-solution\"></td>";
  for (int k = 1; k < 81; ++k) {
    char chiffre = static_cast<char>('1' + k % 9);
    attendu += chiffre;
    page += "<td class=\"c\"><b class=\"gridGame-start\">" + std::string(1, chiffre) + "</b></td>";
  }
  Reply rep = appeler(page, "programmetv");
  EXPECT_EQ(rep.cases, attendu);
  EXPECT_EQ(rep.texte, "ProgrammeTv_Du 1-2_Facile");
}

// ---------------------------------------------------------------- the bound

TEST(Bound, NoHighestIndexIsWrittenPast) {
  const std::string longNumero(400, '7');
  const std::string page = remplacer(fixture("esudoku.html"), "Grille n° 4521", longNumero);
  const std::string complet = texteDe(brut(page, "e-sudoku", 4095));
  ASSERT_EQ(complet.size(), 162u + 9 + longNumero.size());
  for (int32_t plusHaut : {-5, -1, 0, 1, 2, 100, 160, 161, 162, 163, 170, 398, 399, 400}) {
    // A non-zero fill shows that the library ends the reply itself.
    const std::string r = brut(page, "e-sudoku", plusHaut, '#');
    if (plusHaut < 0) {
      EXPECT_TRUE(r.empty());
      continue;
    }
    const std::string t = texteDe(r);
    EXPECT_LT(t.size(), r.size()) << "no NUL within highest index " << plusHaut;
    EXPECT_EQ(t.size(), std::min<std::size_t>(complet.size(), static_cast<std::size_t>(plusHaut)));
    EXPECT_EQ(complet.compare(0, t.size(), t), 0) << "not a prefix of the whole reply at " << plusHaut;
  }
}

TEST(Bound, ShortenedTextNeverEndsInsideACharacter) {
  const std::string sansNumero =
      remplacer(fixture("esudoku.html"), "id=\"numero\"", "class=\"numero\"");
  struct Cas {
    std::string titre;
    int32_t plusHaut;
    std::string texte;
  };
  const std::vector<Cas> cas = {
      {"e-sudoku", 162 + 13, "e-sudoku-Num"},   // "é" would be cut in two
      {"e-sudoku", 162 + 14, "e-sudoku-Numé"},
      {"e-sudoku", 162 + 12, "e-sudoku-Num"},
      {"xx", 162 + 24, "Titre du site non trouv"},
      {"xx", 162 + 25, "Titre du site non trouvé"},
  };
  for (const Cas& c : cas) {
    const std::string r = brut(sansNumero, c.titre, c.plusHaut);
    EXPECT_EQ(std::string(r.c_str() + 162), c.texte) << c.plusHaut;
  }
}

TEST(Bound, MissingBuffersAndTextsAreSafe) {
  PGrid fn = gridLoadingCharge();
  ASSERT_NE(fn, nullptr);
  fn("x", 1, "e-sudoku", 8, nullptr, 399);  // must simply not crash

  std::vector<char> buf(400, '\0');
  fn(nullptr, 1000, "e-sudoku", 8, buf.data(), 399);
  EXPECT_EQ(std::string(buf.data() + 162), "page web sudoku inconnue");
  std::fill(buf.begin(), buf.end(), '\0');
  fn("abc", -3, nullptr, 8, buf.data(), 399);
  EXPECT_EQ(std::string(buf.data() + 162), "Titre du site non trouvé");
}

}  // namespace
