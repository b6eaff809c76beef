// libFuzzer target for gridLoading: every page, under every site title and
// any highest index, must give a well-formed reply that stays in its buffer.

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gridloading.h"

namespace {

struct Site {
  const char* titre;
  const char* prefixe;  // every name starts with it
  const char* raisons[3];
};

const Site kSites[] = {
    {"e-sudoku", "e-sudoku-", {"page web sudoku inconnue", nullptr, nullptr}},
    {"lesudokulobs", "SudokuNouvelObs-", {"Page web sudoku inconnue", "case non trouvée", nullptr}},
    {"programmetv", "ProgrammeTv_", {"Page web sudoku inconnue", "tableau grid-Game non trouvé", nullptr}},
    {"e-sudoku ", nullptr, {"Titre du site non trouvé", nullptr, nullptr}},
};

constexpr std::size_t kGarde = 32;
constexpr char kMotifGarde = 0x5A;

void exiger(bool ok, const char* quoi, const char* titre, int32_t plusHaut) {
  if (ok) return;
  std::fprintf(stderr, "gridLoading(%s, highest index %d): %s\n", titre, plusHaut, quoi);
  std::abort();
}

// What a call left in its buffer: the bytes before the first NUL (all of
// them when there is none), and whether only NULs follow that first one.
struct Reponse {
  std::string texte;
  bool nul = false;
  bool rienApres = true;
};

// One buffer for every call, grown as needed: a fresh mapping of megabytes
// for each call would cost the run far more than the call itself.
std::vector<char>& Tampon() {
  static std::vector<char> t;
  return t;
}

// One call on a buffer of indexes 0 to plusHaut filled with `remplissage`.
// Everything after it is poisoned, so ASan stops at the first write past the
// highest index, and its first bytes are checked again once the call is over.
Reponse appeler(const uint8_t* data, std::size_t size, const char* titre, int32_t plusHaut, char remplissage) {
  const std::size_t taille = plusHaut >= 0 ? static_cast<std::size_t>(plusHaut) + 1 : 0;
  std::vector<char>& t = Tampon();
  if (t.size() < taille + kGarde) t.resize(taille + kGarde);
  char* buf = t.data();
  std::memset(buf, remplissage, taille);
  std::memset(buf + taille, kMotifGarde, kGarde);
  ASAN_POISON_MEMORY_REGION(buf + taille, t.size() - taille);
  gridLoading(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), titre,
              static_cast<int32_t>(std::strlen(titre)), buf, plusHaut);
  ASAN_UNPOISON_MEMORY_REGION(buf + taille, t.size() - taille);
  for (std::size_t i = taille; i < taille + kGarde; ++i) {
    exiger(buf[i] == kMotifGarde, "wrote past the highest index", titre, plusHaut);
  }
  Reponse r;
  const char* nul = static_cast<const char*>(std::memchr(buf, '\0', taille));
  r.nul = nul != nullptr;
  r.texte.assign(buf, r.nul ? static_cast<std::size_t>(nul - buf) : taille);
  if (r.nul) {
    // All NULs when each byte equals the next one.
    const std::size_t reste = taille - static_cast<std::size_t>(nul - buf) - 1;
    r.rienApres = reste == 0 || (nul[1] == '\0' && std::memcmp(nul + 1, nul + 2, reste - 1) == 0);
  }
  return r;
}

bool commencePar(const std::string& s, const std::string& debut) { return s.compare(0, debut.size(), debut) == 0; }

void verifierReponse(const Site& site, const Reponse& rep, int32_t plusHaut) {
  const char* t = site.titre;
  const std::string& r = rep.texte;
  for (std::size_t n = 0; n < 81; ++n) {
    exiger(2 * n < r.size(), "a cell is NUL", t, plusHaut);
    exiger(2 * n + 1 < r.size() && r[2 * n + 1] == ',', "a cell is not followed by a comma", t, plusHaut);
  }
  exiger(rep.nul, "no NUL ends the reply", t, plusHaut);
  exiger(rep.rienApres, "wrote after the reply's NUL", t, plusHaut);

  const std::string texte = r.substr(162);
  bool raison = false;
  for (const char* x : site.raisons) raison = raison || (x != nullptr && texte == x);
  if (raison) {
    for (int n = 0; n < 81; ++n) exiger(r[2 * n] == '0', "a failure reply holds a cell", t, plusHaut);
  } else {
    exiger(site.prefixe != nullptr && commencePar(texte, site.prefixe), "neither a name nor a reason", t, plusHaut);
  }
  if (std::strcmp(site.titre, "programmetv") == 0) {
    exiger(texte.find('/') == std::string::npos, "a programmetv name holds a '/'", t, plusHaut);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 0x7fffffff) return 0;
  // The highest index of the third call follows from the input, so that the
  // fuzzer reaches every cut of the reply, from none at all up to past its end.
  const int32_t plusHautVariable =
      static_cast<int32_t>((size * 31 + (size > 0 ? data[0] : 0) + (size > 1 ? data[size - 1] * 7 : 0)) % 424) - 4;

  for (const Site& site : kSites) {
    // The program's own call.
    const Reponse r = appeler(data, size, site.titre, 399, '\0');
    verifierReponse(site, r, 399);

    // Room for any name (a prefix and up to two slices of the page, which may
    // overlap), and never less than the program's own: the 400-character
    // reply must be its cut.
    const int32_t plusHautLarge =
        static_cast<int32_t>(std::min<std::size_t>(std::max<std::size_t>(399, 4 * size + 512), 0x7ffffff0));
    const Reponse large = appeler(data, size, site.titre, plusHautLarge, '\0');
    verifierReponse(site, large, plusHautLarge);
    exiger(commencePar(large.texte, r.texte), "the short reply is not a cut of the long one", site.titre, 399);

    // A buffer the library must end itself, of any size.
    const Reponse petit = appeler(data, size, site.titre, plusHautVariable, '#');
    if (plusHautVariable < 0) continue;
    exiger(petit.nul, "no NUL within the highest index", site.titre, plusHautVariable);
    exiger(commencePar(large.texte, petit.texte), "a cut reply is not a prefix", site.titre, plusHautVariable);
    // Only a UTF-8 character cut in two is given up, at most three bytes.
    const std::size_t attendu = std::min<std::size_t>(large.texte.size(), static_cast<std::size_t>(plusHautVariable));
    exiger(petit.texte.size() + 3 >= attendu, "a cut reply is shorter than the room it had", site.titre,
           plusHautVariable);
  }
  return 0;
}
