// The two text routines every page scanner is built on: INSTR, the search,
// and BLKTFR, the reply writer, with the page and the reply they work on.
// Internal to liblirenot; the unit tests include it to pin INSTR down.
#ifndef CARRELUNE_LIRENOT_TEXTES_H
#define CARRELUNE_LIRENOT_TEXTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <string.h>  // memmem, memrchr

namespace lirenot {

// Positions are 1-based as in the scanners' steps. They are kept wider than
// the 32 bits a page length can take, so that "position after a marker"
// arithmetic never overflows near the end of a very large page.
using Position = int64_t;

struct Texte {
  const char* s = "";
  Position len = 0;
};

template <std::size_t N>
constexpr Texte lit(const char (&s)[N]) {
  return Texte{s, static_cast<Position>(N - 1)};
}

inline bool egal(Texte a, Texte b) {
  return a.len == b.len && (a.len == 0 || std::memcmp(a.s, b.s, static_cast<std::size_t>(a.len)) == 0);
}

class Page {
 public:
  Page(const char* s, Position len)
      : s_(s != nullptr && len > 0 ? s : ""), len_(s != nullptr && len > 0 ? len : 0) {}

  Position longueur() const { return len_; }
  const char* octets() const { return s_; }

  // A position outside the page reads as NUL: a scanner that steps off the
  // page then sees what it sees at the page's own NULs, never foreign memory.
  char car(Position p) const { return p >= 1 && p <= len_ ? s_[p - 1] : '\0'; }

  // The text from a up to b: characters a to b - 1, kept inside the page.
  Texte texte(Position a, Position b) const {
    if (a < 1) a = 1;
    if (b > len_ + 1) b = len_ + 1;
    if (b <= a) return Texte{};
    return Texte{s_ + (a - 1), b - a};
  }

 private:
  const char* s_;
  Position len_;
};

// Where NEEDLE first starts in the page at or after DEBUT and no later than
// LIMITE, NULs or not; 0 when nowhere. DEBUT must lie in the page.
inline Position premiere(const Page& CHAINE, Position DEBUT, Texte NEEDLE, Position LIMITE) {
  const Position fin = LIMITE + NEEDLE.len - 1 < CHAINE.longueur() ? LIMITE + NEEDLE.len - 1 : CHAINE.longueur();
  if (fin - DEBUT + 1 < NEEDLE.len) return 0;
  const char* debut = CHAINE.octets() + (DEBUT - 1);
  const void* trouve =
      memmem(debut, static_cast<std::size_t>(fin - DEBUT + 1), NEEDLE.s, static_cast<std::size_t>(NEEDLE.len));
  return trouve != nullptr ? DEBUT + (static_cast<const char*>(trouve) - debut) : 0;
}

// Whether a NUL lies at positions a to b - 1 of the page.
inline bool nulEntre(const Page& CHAINE, Position a, Position b) {
  return b > a && std::memchr(CHAINE.octets() + (a - 1), '\0', static_cast<std::size_t>(b - a)) != nullptr;
}

// INSTR(DEBUT, CHAINE, NEEDLE) when that lies at or before LIMITE, else 0:
// the first occurrence of NEEDLE at or after DEBUT lying wholly before the
// first NUL at or after DEBUT (so a NEEDLE that holds a NUL is never found);
// 0 as well when NEEDLE is empty or DEBUT is outside the page.
inline Position INSTRjusqua(Position DEBUT, const Page& CHAINE, Texte NEEDLE, Position LIMITE) {
  if (NEEDLE.len <= 0 || DEBUT < 1 || DEBUT > CHAINE.longueur() || LIMITE < DEBUT) return 0;
  const Position trouve = premiere(CHAINE, DEBUT, NEEDLE, LIMITE);
  return trouve != 0 && !nulEntre(CHAINE, DEBUT, trouve + NEEDLE.len) ? trouve : 0;
}

inline Position INSTR(Position DEBUT, const Page& CHAINE, Texte NEEDLE) {
  return INSTRjusqua(DEBUT, CHAINE, NEEDLE, CHAINE.longueur());
}

// INSTR(debut, page, marqueur) for one marker asked for again and again,
// from starts that mostly grow. It remembers the last search: from where it
// looked, and where the marker first came after that (or that it never did);
// a start between the two gets that answer without the page being read
// again. Starts that only grow thus read the marker's occurrences once, in
// order, however far apart they lie.
class INSTRsuivi {
 public:
  INSTRsuivi(const Page& page, Texte marqueur) : page_(page), marqueur_(marqueur) {}

  Position operator()(Position debut) {
    if (marqueur_.len <= 0 || debut < 1 || debut > page_.longueur()) return 0;
    if (depuis_ == 0 || debut < depuis_ || (trouve_ != 0 && debut > trouve_)) {
      depuis_ = debut;
      trouve_ = premiere(page_, debut, marqueur_, page_.longueur());
      // The last NUL before the end of that occurrence: the occurrence is
      // INSTR's answer from the starts after it, and from no start before.
      const void* nul = trouve_ != 0 ? memrchr(page_.octets() + (debut - 1), '\0',
                                               static_cast<std::size_t>(trouve_ + marqueur_.len - debut))
                                     : nullptr;
      dernierNul_ = nul != nullptr ? static_cast<const char*>(nul) - page_.octets() + 1 : 0;
    }
    return debut > dernierNul_ ? trouve_ : 0;
  }

 private:
  const Page& page_;
  Texte marqueur_;
  Position depuis_ = 0;      // searched from here: no occurrence starts before trouve_
  Position trouve_ = 0;      // 0: none at all from depuis_ on
  Position dernierNul_ = 0;  // the last NUL from depuis_ to the end of that occurrence, 0 when none
};

// The caller's buffer, indexes 0 to its highest index. Characters stop one
// short of the highest index so that the reply's ending NUL always fits.
class Reponse {
 public:
  Reponse(char* buf, Position plusHautIndice) : buf_(buf), plusHaut_(buf != nullptr ? plusHautIndice : -1) {}

  // Characters may go at indexes 0 to place() - 1.
  Position place() const { return plusHaut_; }

  void ecrire(Position i, Texte t) {
    Position debut = i < 0 ? 0 : i;
    Position fin = i + t.len < plusHaut_ ? i + t.len : plusHaut_;
    if (fin > debut) std::memcpy(buf_ + debut, t.s + (debut - i), static_cast<std::size_t>(fin - debut));
  }

  void terminer(Position i) {
    if (plusHaut_ < 0 || i < 0) return;
    buf_[i < plusHaut_ ? i : plusHaut_] = '\0';
  }

  char lu(Position i) const { return i >= 0 && i < plusHaut_ ? buf_[i] : '\0'; }
  void remplacer(Position i, char c) {
    if (i >= 0 && i < plusHaut_) buf_[i] = c;
  }

 private:
  char* buf_;
  Position plusHaut_;
};

// Copies ORIG to DEST and the indexes after it (as far as the buffer lets
// it), writes no NUL, and returns the index just after ORIG.
inline Position BLKTFR(Reponse& reponse, Position DEST, Texte ORIG) {
  reponse.ecrire(DEST, ORIG);
  return DEST + ORIG.len;
}

}  // namespace lirenot

#endif
