// The grid loader against the loader as it was before its searches were
// rewritten (the reference module, loaded with dlopen): the same reply, byte
// for byte, for tens of thousands of pages made from the three fixtures and
// from the markers, at every search width this processor has.
//
// The library's source is compiled into this test so that the width can be
// lowered; the module itself is tried by gridloader_test.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gridloading.h"
#include "gridloader_pages.h"
#include "lirenot_recherche.h"

namespace {

PGrid reference() {
  static PGrid fn = chargerGridLoading(LIRENOT_REFERENCE);
  return fn;
}

struct Hasard {
  uint64_t x;
  uint32_t operator()(uint32_t n) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return n == 0 ? 0 : static_cast<uint32_t>(x % n);
  }
};

// The widths to try: the processor's own and every narrower one.
std::vector<int> largeurs() {
  std::vector<int> l;
  for (int i = lirenot::LARGEUR_BASE; i <= lirenot::largeurDuProcesseur(); ++i) l.push_back(i);
  return l;
}

const char* nomDeLargeur(int l) {
  return l == lirenot::LARGEUR_AVX512 ? "AVX-512" : l == lirenot::LARGEUR_AVX2 ? "AVX2" : "SSE2";
}

// Puts the processor's width back whatever a test did.
struct Largeur {
  explicit Largeur(int l) { lirenot::largeurRetenue().store(l); }
  ~Largeur() { lirenot::largeurRetenue().store(lirenot::largeurDuProcesseur()); }
};

TEST(SearchAtEveryWidth, AgreesWithAPlainSearch) {
  Hasard h{0x9E3779B97F4A7C15ull};
  for (int l : largeurs()) {
    Largeur largeur(l);
    for (int essai = 0; essai < 3000; ++essai) {
      // Small alphabets make candidates dense; NULs are scattered on purpose.
      const std::size_t n = h(400);
      std::string s(n, 'a');
      for (char& c : s) c = "<a\"b/"[h(5)];
      for (uint32_t k = h(3); k > 0 && n > 0; --k) s[h(static_cast<uint32_t>(n))] = '\0';
      std::string aiguille;
      if (n > 0 && h(4) != 0) {
        const std::size_t de = h(static_cast<uint32_t>(n));
        aiguille = s.substr(de, 1 + h(20));
      } else {
        for (uint32_t k = 1 + h(6); k > 0; --k) aiguille += "<a\"b/"[h(5)];
      }
      const std::size_t nul = s.find('\0');
      const std::size_t i = aiguille.find('\0') != std::string::npos ? std::string::npos
                                                                      : s.substr(0, nul).find(aiguille);
      const std::size_t attendu = aiguille.empty() ? lirenot::PAS_TROUVE : i == std::string::npos ? lirenot::PAS_TROUVE : i;
      ASSERT_EQ(lirenot::chercherAvantNul(s.data(), n, aiguille.data(), aiguille.size()), attendu)
          << nomDeLargeur(l) << ", " << n << "-byte text, needle of " << aiguille.size();
    }
  }
}

// ------------------------------------------------------------------- pages

const char* const kMarqueurs[] = {
    "class=tableau", "class=\"tableau\"", "id=grille", "id=\"grille\"", "id=\"grille-sudoku\"", "value=\"",
    "value=", "<INPUT", "<input", "</TD", "</td", "sudoku[", "sudoku[3][7]", "sudoku[0][0]", "</DIV", "</div",
    "id=\"numero\"", "id=numero", "\xb2", "\xbd", "class=\"bloc center\"", "<b>", "N", "</b>", "<br ",
    "id=\"case", "id=\"case42\">", "id=\"case7\" class=\"case\">3</div>", "\"", ">", "</div>",
    "class=\"gridHeader\"", "id=\"ma-grille", "gridHeader-subtitle\">", "<", "levelListItemLink active",
    "title=\"", "class=\"gridGame\"", "<td ", "</td>", "\"gridGame-solution\">", "gridGame-start\">", "/",
    "\xc3\xa9", "<td><input type=\"text\" name=\"sudoku[4][5]\" value=\"8\"></td>",
    "<td class=\"c\"><span class=\"gridGame-start\">4</span></td>", "7", "12 ", "<p>", " ",
};

const std::string kRemplissage = "<p class=\"texte\">Une ligne de texte courant, sans rien de plus.</p>\n";

std::string marqueur(Hasard& h) { return kMarqueurs[h(sizeof kMarqueurs / sizeof kMarqueurs[0])]; }

// Two cases of every kind of marker, upper and lower case: the forms a page
// takes are chosen by what follows the grid marker.
std::string changerCasse(std::string s, Hasard& h) {
  static const char* const paires[][2] = {{"<input", "<INPUT"}, {"</td", "</TD"}, {"</div", "</DIV"},
                                          {"value=\"", "value="}, {"class=\"tableau\"", "class=tableau"}};
  const auto& p = paires[h(5)];
  const bool versHaut = h(2) == 0;
  const std::string de = versHaut ? p[0] : p[1];
  const std::string vers = versHaut ? p[1] : p[0];
  const bool toutes = h(3) == 0;
  std::size_t i = s.size() > 0 ? h(static_cast<uint32_t>(s.size())) : 0;
  for (i = s.find(de, i); i != std::string::npos; i = s.find(de, i + vers.size())) {
    s.replace(i, de.size(), vers);
    if (!toutes) break;
  }
  return s;
}

std::string muter(std::string s, Hasard& h) {
  const uint32_t fois = 1 + h(6);
  for (uint32_t k = 0; k < fois; ++k) {
    const std::size_t n = s.size();
    const std::size_t i = h(static_cast<uint32_t>(n + 1));
    switch (h(10)) {
      case 0:  // a short piece cut out
        s.erase(i, 1 + h(40));
        break;
      case 1:
      case 2:  // a marker put in
        s.insert(i, marqueur(h));
        break;
      case 3:  // a byte changed, at times into a NUL
        if (n > 0) s[i % n] = h(3) == 0 ? '\0' : static_cast<char>(h(256));
        break;
      case 4:  // the page cut short
        s.resize(i);
        break;
      case 5: {  // a stretch repeated, as many cells or inputs as it holds
        const std::size_t l = 1 + h(600);
        const std::string bout = s.substr(i, l);
        for (uint32_t r = 1 + h(4); r > 0; --r) s.insert(i, bout);
        break;
      }
      case 6:
        s = changerCasse(std::move(s), h);
        break;
      case 7: {  // filler, so that markers fall anywhere in a 64-byte block
        std::string bourre;
        for (uint32_t r = h(30); r > 0; --r) bourre += kRemplissage;
        bourre.resize(bourre.size() - h(static_cast<uint32_t>(kRemplissage.size())) % (bourre.size() + 1));
        s.insert(i, bourre);
        break;
      }
      case 8:  // a NUL just before or after a marker
        if (n > 0) {
          const std::size_t j = s.find(marqueur(h), i % n);
          if (j != std::string::npos) s.insert(std::min(s.size(), j + h(9)), 1, '\0');
        }
        break;
      default:  // a marker taken away
        if (n > 0) {
          const std::string m = marqueur(h);
          const std::size_t j = s.find(m, i % n);
          if (j != std::string::npos) s.erase(j, m.size());
        }
        break;
    }
  }
  return s;
}

// The e-sudoku page with a few hundred more inputs, before its grid or among
// its cells, so that the inputs' places do not all fit in the list kept of
// them.
std::string beaucoupDEntrees(const std::string& es, Hasard& h) {
  const std::string entree = h(2) == 0 ? "<input type=hidden name=x>" : "<INPUT type=hidden>";
  std::string s = es;
  for (uint32_t k = 200 + h(500); k > 0; --k) s.insert(h(2) == 0 ? 0 : h(static_cast<uint32_t>(s.size())), entree);
  return s;
}

// A page made only of markers, digits and blanks.
std::string soupe(Hasard& h) {
  std::string s;
  for (uint32_t k = h(400); k > 0; --k) s += marqueur(h);
  return s;
}

std::string appeler(PGrid fn, const std::string& page, const char* titre, int32_t plusHaut) {
  std::vector<char> buf(static_cast<std::size_t>(plusHaut) + 1, '\0');
  fn(page.data(), static_cast<int32_t>(page.size()), titre, static_cast<int32_t>(std::strlen(titre)), buf.data(),
     plusHaut);
  return std::string(buf.data(), buf.size());
}

// Writes a page whose replies differ into the build tree, to be read again.
std::string garder(const std::string& page, int essai) {
  const std::string chemin = std::string(LIRENOT_ECARTS) + "/gridloader_reference_ecart_" + std::to_string(essai) + ".html";
  std::ofstream(chemin, std::ios::binary) << page;
  return chemin;
}

TEST(GridLoaderReference, SameRepliesAsTheFormerLoaderAtEveryWidth) {
  PGrid ancienne = reference();
  ASSERT_NE(ancienne, nullptr) << dlerror();
  const std::string fixtures[] = {fixture("esudoku.html"), fixture("lesudokulobs.html"),
                                  fixture("programmetv.html")};
  const char* const titres[] = {"e-sudoku", "lesudokulobs", "programmetv", "e-sudoku "};
  Hasard h{0x2545F4914F6CDD1Dull};
  int grilles = 0;
  int comparees = 0;
  for (int essai = 0; essai < 20000; ++essai) {
    const uint32_t origine = h(9);
    std::string page = origine < 6    ? fixtures[origine % 3]
                       : origine == 6 ? soupe(h)
                       : origine == 7 ? fixtures[h(3)] + soupe(h)
                                      : beaucoupDEntrees(fixtures[0], h);
    page = muter(std::move(page), h);
    const int32_t plusHaut = h(4) == 0 ? static_cast<int32_t>(150 + h(100)) : 399;
    for (const char* titre : titres) {
      const std::string attendu = appeler(ancienne, page, titre, plusHaut);
      bool grille = false;
      for (int n = 0; n < 81; ++n) grille = grille || attendu[2 * n] != '0';
      grilles += grille ? 1 : 0;
      for (int l : largeurs()) {
        Largeur largeur(l);
        const std::string obtenu = appeler(gridLoading, page, titre, plusHaut);
        ++comparees;
        ASSERT_EQ(obtenu, attendu) << titre << " at " << nomDeLargeur(l) << ", page #" << essai << " kept as "
                                   << garder(page, essai);
      }
    }
  }
  std::printf("%d replies compared, %d of the pages gave a grid\n", comparees, grilles);
  // The pages must reach the scanners' grid paths, not only their failures.
  EXPECT_GT(grilles, 2000);
}

}  // namespace
