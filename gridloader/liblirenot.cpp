// liblirenot: turns the saved source of a puzzle page into a grid reply.
//
// The library is built without exceptions and allocates nothing: the names
// are kept as slices of the page and written straight into the caller's
// buffer, so no error of any kind can leave a call, and the reply is the one
// thing a call leaves behind.

#include "gridloading.h"
#include "lirenot_textes.h"

#include <array>
#include <type_traits>

static_assert(std::is_same<decltype(&gridLoading), PGrid>::value,
              "the export and the program's PGrid must be one type");

namespace lirenot {
namespace {

constexpr Position DEBUT_DU_NOM = 162;

// A name or reason text, made of a few pieces (fixed texts or slices of the
// page) written one after the other.
struct Nom {
  static constexpr int MAX = 5;
  Texte morceaux[MAX];
  int n = 0;

  Nom& operator+=(Texte t) {
    if (n < MAX) morceaux[n++] = t;
    return *this;
  }
  Position longueur() const {
    Position l = 0;
    for (int i = 0; i < n; ++i) l += morceaux[i].len;
    return l;
  }
  unsigned char octet(Position i) const {
    for (int k = 0; k < n; ++k) {
      if (i < morceaux[k].len) return static_cast<unsigned char>(morceaux[k].s[i]);
      i -= morceaux[k].len;
    }
    return 0;
  }
};

bool suite(unsigned char c) { return (c & 0xC0) == 0x80; }

// Where to cut a text of which only `garde` bytes fit: not inside a UTF-8
// character, so that a shortened "Numéro" does not leave half an "é" in the
// name the user is offered. A page in a one-byte encoding may lose up to
// three more bytes where its bytes happen to look like a UTF-8 sequence.
Position coupure(const Nom& nom, Position garde) {
  if (!suite(nom.octet(garde))) return garde;
  for (Position k = 1; k <= 3 && garde - k >= 0; ++k) {
    unsigned char c = nom.octet(garde - k);
    if (suite(c)) continue;
    int longueur = c >= 0xF0 && c <= 0xF7 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC0 && c <= 0xDF ? 2 : 1;
    return k < longueur ? garde - k : garde;
  }
  return garde;
}

// The text after the cells, then its NUL, shortened so that both fit below
// the caller's highest index. The NUL is written even though the caller
// zero-fills: a reply must end where the library says it ends.
void ecrireFin(Reponse& reponse, Position DEST, const Nom& nom) {
  Position garde = nom.longueur();
  Position place = reponse.place() - DEST;
  if (garde > place) garde = coupure(nom, place < 0 ? 0 : place);
  Position p = DEST;
  for (int k = 0; k < nom.n && garde > 0; ++k) {
    Texte t = nom.morceaux[k];
    if (t.len > garde) t.len = garde;
    p = BLKTFR(reponse, p, t);
    garde -= t.len;
  }
  reponse.terminer(p);
}

constexpr std::array<char, DEBUT_DU_NOM> casesVides() {
  std::array<char, DEBUT_DU_NOM> t{};
  for (std::size_t n = 0; n < 81; ++n) {
    t[2 * n] = '0';
    t[2 * n + 1] = ',';
  }
  return t;
}

// The failure text's 81 empty cells; each failure joins its reason to them.
constexpr std::array<char, DEBUT_DU_NOM> TXANNUL = casesVides();

void echouer(Reponse& reponse, Texte raison) {
  Position p = BLKTFR(reponse, 0, Texte{TXANNUL.data(), DEBUT_DU_NOM});
  Nom nom;
  nom += raison;
  ecrireFin(reponse, p, nom);
}

struct Tablo {
  char c[81];
  Tablo() {
    for (char& x : c) x = '0';
  }
};

void ecrireGrille(Reponse& reponse, const Tablo& TABLO, const Nom& nom) {
  char cases[DEBUT_DU_NOM];
  for (int n = 0; n < 81; ++n) {
    cases[2 * n] = TABLO.c[n];
    cases[2 * n + 1] = ',';
  }
  Position p = BLKTFR(reponse, 0, Texte{cases, DEBUT_DU_NOM});
  ecrireFin(reponse, p, nom);
}

// ---------------------------------------------------------------- e-sudoku

constexpr Texte RAISON_ESUDOKU = lit("page web sudoku inconnue");

constexpr Texte MARQUEURS_DE_GRILLE[] = {
    lit("class=tableau"), lit("class=\"tableau\""), lit("id=grille"), lit("id=\"grille\""),
    lit("id=\"grille-sudoku\""),
};
constexpr Texte VALEUR_GUILLEMETS = lit("value=\"");
constexpr Texte VALEUR_SIMPLE = lit("value=");
constexpr Texte ENTREE_MAJ = lit("<INPUT");
constexpr Texte ENTREE_MIN = lit("<input");
constexpr Texte FIN_CASE_MAJ = lit("</TD");
constexpr Texte FIN_CASE_MIN = lit("</td");
constexpr Texte LIGNE_COLONNE = lit("sudoku[");
constexpr Texte FIN_BLOC_MAJ = lit("</DIV");
constexpr Texte FIN_BLOC_MIN = lit("</div");
constexpr Texte NUMERO_GUILLEMETS = lit("id=\"numero\"");
constexpr Texte NUMERO_SIMPLE = lit("id=numero");
constexpr Texte PREFIXE_ESUDOKU = lit("e-sudoku-");
constexpr Texte NUMERO_INCONNU = lit("e-sudoku-Numéro_inconnu");

// A byte read as the Unicode character of the same value that is a number.
bool caractereNumerique(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || u == 0xB2 || u == 0xB3 || u == 0xB9 || u == 0xBC || u == 0xBD || u == 0xBE;
}

bool chiffreDeGrille(char c) { return c >= '0' && c <= '8'; }

void PROCEDEESUDOKU(const Page& codeSource, Reponse& reponse) {
  Tablo TABLO;

  Position p = 0;
  for (Texte marqueur : MARQUEURS_DE_GRILLE) {
    p = INSTR(1, codeSource, marqueur);
    if (p != 0) break;
  }
  if (p == 0) return echouer(reponse, RAISON_ESUDOKU);

  const Texte valeur = INSTR(p, codeSource, VALEUR_GUILLEMETS) != 0 ? VALEUR_GUILLEMETS : VALEUR_SIMPLE;
  const Texte entree = INSTR(p, codeSource, ENTREE_MAJ) != 0 ? ENTREE_MAJ : ENTREE_MIN;
  const Texte finCase = INSTR(p, codeSource, FIN_CASE_MAJ) != 0 ? FIN_CASE_MAJ : FIN_CASE_MIN;

  // Every start below only grows: each marker's occurrences are read once.
  INSTRsuivi entrees(codeSource, entree);
  INSTRsuivi finsDeCase(codeSource, finCase);
  INSTRsuivi valeurs(codeSource, valeur);
  INSTRsuivi lignesColonnes(codeSource, LIGNE_COLONNE);
  p = entrees(p);
  Position last = 0;
  for (int fois = 0; fois < 81 && p != 0; ++fois) {
    last = p;
    Position e = finsDeCase(p);
    Position v = valeurs(p);
    if (v != 0 && v < e) {
      char caractere = codeSource.car(v + valeur.len);
      if (caractere == '"') caractere = '0';
      Position s = lignesColonnes(p);
      char ligne = codeSource.car(s + 7);
      char colonne = codeSource.car(s + 10);
      // A cell we cannot place would leave a wrong grid, or be written
      // outside it: the page is not one we can read.
      if (!chiffreDeGrille(ligne) || !chiffreDeGrille(colonne)) return echouer(reponse, RAISON_ESUDOKU);
      TABLO.c[(ligne - '0') * 9 + (colonne - '0')] = caractere;
    }
    p = entrees(p + 1);
  }
  if (p == 0) return echouer(reponse, RAISON_ESUDOKU);

  Nom nom;
  const Texte finBloc = INSTR(last, codeSource, FIN_BLOC_MAJ) != 0 ? FIN_BLOC_MAJ : FIN_BLOC_MIN;
  Texte numero;
  if (INSTR(last, codeSource, NUMERO_GUILLEMETS) != 0) {
    numero = NUMERO_GUILLEMETS;
  } else if (INSTR(last, codeSource, NUMERO_SIMPLE) != 0) {
    numero = NUMERO_SIMPLE;
  } else {
    nom += NUMERO_INCONNU;
    return ecrireGrille(reponse, TABLO, nom);
  }

  Position q = INSTR(last, codeSource, numero);
  while (q <= codeSource.longueur() && !caractereNumerique(codeSource.car(q))) ++q;
  if (q > codeSource.longueur()) {
    nom += NUMERO_INCONNU;
    return ecrireGrille(reponse, TABLO, nom);
  }
  Position d = INSTR(q, codeSource, finBloc);
  nom += PREFIXE_ESUDOKU;
  nom += codeSource.texte(q, d - 1);
  ecrireGrille(reponse, TABLO, nom);
}

// ------------------------------------------------------------ lesudokulobs

constexpr Texte RAISON_PAGE = lit("Page web sudoku inconnue");
constexpr Texte RAISON_CASE = lit("case non trouvée");

constexpr Texte ENTETE_OBS = lit("class=\"bloc center\"");
constexpr Texte GRAS = lit("<b>");
constexpr Texte LETTRE_N = lit("N");
constexpr Texte FIN_GRAS = lit("</b>");
constexpr Texte SAUT_DE_LIGNE = lit("<br ");
constexpr Texte GRILLE_OBS = lit("id=\"grille\"");
constexpr Texte CASE_OBS = lit("id=\"case");
constexpr Texte GUILLEMET = lit("\"");
constexpr Texte FIN_DE_BALISE = lit(">");
constexpr Texte FIN_DIV = lit("</div>");
constexpr Texte PREFIXE_OBS = lit("SudokuNouvelObs-");
constexpr Texte LETTRE_O = lit("o");

// A cell number 1 to 81 written in decimal digits, as cell 0 to 80.
bool numeroDeCase(Texte t, int& cellule) {
  if (t.len < 1 || t.len > 9) return false;
  int valeur = 0;
  for (Position i = 0; i < t.len; ++i) {
    if (t.s[i] < '0' || t.s[i] > '9') return false;
    valeur = valeur * 10 + (t.s[i] - '0');
  }
  if (valeur < 1 || valeur > 81) return false;
  cellule = valeur - 1;
  return true;
}

void PROCEDELESUDOKULOBS(const Page& codeSource, Reponse& reponse) {
  Tablo TABLO;

  Position p = INSTR(1, codeSource, ENTETE_OBS);
  if (p == 0) return echouer(reponse, RAISON_PAGE);

  Nom nom;
  Position a = INSTR(p, codeSource, GRAS) + GRAS.len;
  Position b = INSTR(a, codeSource, LETTRE_N) + 1;
  nom += PREFIXE_OBS;
  nom += codeSource.texte(a, b);
  nom += LETTRE_O;
  a = INSTR(a, codeSource, FIN_GRAS) + FIN_GRAS.len;
  b = INSTR(a, codeSource, SAUT_DE_LIGNE);
  nom += codeSource.texte(a, b);

  p = INSTR(a, codeSource, GRILLE_OBS) + GRILLE_OBS.len;
  INSTRsuivi finDiv(codeSource, FIN_DIV);
  // A cell marker with no tag end after it sends p back to 1, and a round
  // depends on p alone: from there the same rounds come again and again. The
  // rounds since p was last 1 are kept, and once p is 1 again the remaining
  // rounds are those over again, without reading the page once more for each.
  struct Tour {
    int cellule;
    char car;
  };
  Tour depuisUn[81];
  int tours = -1;  // rounds kept since p was 1; -1 while it never was
  for (int k = 0; k < 81; ++k) {
    if (p == 1 && tours > 0) {
      for (int j = 0; k < 81; ++k, j = (j + 1) % tours) TABLO.c[depuisUn[j].cellule] = depuisUn[j].car;
      break;
    }
    if (p == 1) tours = 0;
    p = INSTR(p, codeSource, CASE_OBS);
    if (p == 0) return echouer(reponse, RAISON_CASE);
    p += CASE_OBS.len;
    Position q = INSTR(p, codeSource, GUILLEMET);
    // A cell marker without a readable number 1 to 81 is no cell of the grid.
    int cellule = 0;
    if (!numeroDeCase(codeSource.texte(p, q), cellule)) return echouer(reponse, RAISON_CASE);
    p = INSTR(p, codeSource, FIN_DE_BALISE) + 1;
    Position r = finDiv(q);
    Texte t = codeSource.texte(p, r);
    TABLO.c[cellule] = t.len > 0 ? t.s[0] : '0';
    if (tours >= 0) depuisUn[tours++] = Tour{cellule, TABLO.c[cellule]};
  }
  ecrireGrille(reponse, TABLO, nom);
}

// ------------------------------------------------------------- programmetv

constexpr Texte RAISON_GRILLE_TV = lit("tableau grid-Game non trouvé");

constexpr Texte ENTETE_TV = lit("class=\"gridHeader\"");
constexpr Texte GRILLE_TV = lit("id=\"ma-grille");
constexpr Texte SOUS_TITRE = lit("gridHeader-subtitle\">");
constexpr Texte DEBUT_DE_BALISE = lit("<");
constexpr Texte NIVEAU = lit("levelListItemLink active");
constexpr Texte TITRE_ATTRIBUT = lit("title=\"");
constexpr Texte BLOC_GRILLE = lit("class=\"gridGame\"");
constexpr Texte DEBUT_TD = lit("<td ");
constexpr Texte FIN_TD = lit("</td>");
constexpr Texte CASE_OUVERTE = lit("\"gridGame-solution\">");
constexpr Texte CASE_DONNEE = lit("gridGame-start\">");
constexpr Texte PREFIXE_TV = lit("ProgrammeTv_");
constexpr Texte SOULIGNE = lit("_");

void PROCEDEPROGRAMMETV(const Page& codeSource, Reponse& reponse) {
  Tablo TABLO;

  if (INSTR(1, codeSource, ENTETE_TV) == 0) return echouer(reponse, RAISON_PAGE);
  Position p = INSTR(1, codeSource, GRILLE_TV);
  if (p == 0) return echouer(reponse, RAISON_GRILLE_TV);

  Nom nom;
  Position a = INSTR(p, codeSource, SOUS_TITRE) + SOUS_TITRE.len;
  nom += PREFIXE_TV;
  nom += codeSource.texte(a, INSTR(a, codeSource, DEBUT_DE_BALISE));
  p = INSTR(a, codeSource, NIVEAU);
  a = INSTR(p, codeSource, TITRE_ATTRIBUT) + TITRE_ATTRIBUT.len;
  nom += SOULIGNE;
  nom += codeSource.texte(a, INSTR(a, codeSource, GUILLEMET));

  p = INSTR(a, codeSource, BLOC_GRILLE);
  for (int k = 0; k < 81; ++k) {
    p = INSTR(p, codeSource, DEBUT_TD);
    if (p == 0) return echouer(reponse, RAISON_GRILLE_TV);
    Position e = INSTR(p, codeSource, FIN_TD);
    // A marker that is not found at all is not "before the cell end": taken
    // as position 0 it would empty every given after the last open cell.
    const bool ouverte = e != 0 && INSTRjusqua(p, codeSource, CASE_OUVERTE, e) != 0;
    const Position g = ouverte || e == 0 ? 0 : INSTRjusqua(p, codeSource, CASE_DONNEE, e);
    if (!ouverte && g == 0) return echouer(reponse, RAISON_GRILLE_TV);
    if (g != 0) TABLO.c[k] = codeSource.car(g + CASE_DONNEE.len);
    p = e + FIN_TD.len;
  }

  ecrireGrille(reponse, TABLO, nom);
  // The name may hold a date or a level such as "3/4"; a "/" would make it a
  // path when the program saves the problem under it.
  Position fin = DEBUT_DU_NOM;
  while (fin < reponse.place() && reponse.lu(fin) != '\0') {
    if (reponse.lu(fin) == '/') reponse.remplacer(fin, '-');
    ++fin;
  }
}

// ----------------------------------------------------------------- dispatch

void GRIDLOADING(const Page& codeSource, Texte titre, Reponse& reponse) {
  if (egal(titre, lit("e-sudoku"))) {
    PROCEDEESUDOKU(codeSource, reponse);
  } else if (egal(titre, lit("lesudokulobs"))) {
    PROCEDELESUDOKULOBS(codeSource, reponse);
  } else if (egal(titre, lit("programmetv"))) {
    PROCEDEPROGRAMMETV(codeSource, reponse);
  } else {
    echouer(reponse, lit("Titre du site non trouvé"));
  }
}

}  // namespace
}  // namespace lirenot

extern "C" void gridLoading(const char* codeSource, int32_t codeSourceLen, const char* titre, int32_t titreLen,
                            char* reponse, int32_t highestIndex) {
  const lirenot::Page page(codeSource, codeSourceLen);
  lirenot::Texte leTitre;
  if (titre != nullptr && titreLen > 0) leTitre = lirenot::Texte{titre, titreLen};
  lirenot::Reponse laReponse(reponse, highestIndex);
  lirenot::GRIDLOADING(page, leTitre, laReponse);
}
