// The two text routines every page scanner is built on: INSTR, the search,
// and BLKTFR, the reply writer, with the page and the reply they work on.
// Internal to liblirenot; the unit tests include it to pin INSTR down.
#ifndef CARRELUNE_LIRENOT_TEXTES_H
#define CARRELUNE_LIRENOT_TEXTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lirenot_recherche.h"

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

// First occurrence of NEEDLE at or after DEBUT, lying wholly before the first
// NUL at or after DEBUT and wholly before position finMax; 0 when there is
// none, when NEEDLE is empty, or when DEBUT is outside the page. The NUL is
// looked for in the same walk as NEEDLE, so a search reads the page only as
// far as its answer.
inline Position chercher(Position DEBUT, const Page& CHAINE, Texte NEEDLE, Position finMax) {
  if (NEEDLE.len <= 0 || DEBUT < 1 || DEBUT > CHAINE.longueur()) return 0;
  Position fin = CHAINE.longueur() + 1;
  if (finMax < fin) fin = finMax;
  if (fin - DEBUT < NEEDLE.len) return 0;
  const std::size_t trouve = chercherAvantNul(CHAINE.octets() + (DEBUT - 1), static_cast<std::size_t>(fin - DEBUT),
                                              NEEDLE.s, static_cast<std::size_t>(NEEDLE.len));
  return trouve != PAS_TROUVE ? DEBUT + static_cast<Position>(trouve) : 0;
}

inline Position INSTR(Position DEBUT, const Page& CHAINE, Texte NEEDLE) {
  return chercher(DEBUT, CHAINE, NEEDLE, CHAINE.longueur() + 1);
}

// INSTR(DEBUT, CHAINE, NEEDLE) when that lies at or before LIMITE, else 0.
// The scanners only ask whether a marker comes before a cell's end; bounding
// the search there keeps a page whose marker is missing from being walked to
// its end once per cell.
inline Position INSTRjusqua(Position DEBUT, const Page& CHAINE, Texte NEEDLE, Position LIMITE) {
  if (LIMITE < DEBUT) return 0;
  return chercher(DEBUT, CHAINE, NEEDLE, LIMITE + NEEDLE.len);
}

// INSTR(debut, page, marqueur) for one marker asked for cell after cell, from
// starts that mostly grow: an answer that still lies at or after the new
// start, or a "none" given for an earlier start with no NUL since, is given
// again without walking the page once more. A page that lacks the marker
// after its first cells is then walked once, not once per cell.
class INSTRsuivi {
 public:
  INSTRsuivi(const Page& page, Texte marqueur) : page_(page), marqueur_(marqueur) {}

  Position operator()(Position debut) {
    if (debut_ >= 1 && debut >= debut_) {
      if (reponse_ >= debut) return reponse_;
      if (reponse_ == 0 && debut <= page_.longueur() &&
          std::memchr(page_.octets() + (debut_ - 1), '\0', static_cast<std::size_t>(debut - debut_)) == nullptr) {
        debut_ = debut;
        return 0;
      }
    }
    debut_ = debut;
    reponse_ = INSTR(debut, page_, marqueur_);
    return reponse_;
  }

 private:
  const Page& page_;
  Texte marqueur_;
  Position debut_ = 0;
  Position reponse_ = 0;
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
