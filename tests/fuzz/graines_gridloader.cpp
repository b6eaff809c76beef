// Writes the grid loader fuzz target's seed pages into two folders, made at
// build time from the fixtures rather than kept as megabytes in the tree:
// into the first, saved pages of each site of 8, 16 and 64 KiB (ordinary HTML
// around the grid, or HTML between every two cells), a page of several
// hundred inputs, and 64 KiB pages of unending inputs and of cells whose tag
// never closes (every cell or every other one); into the second, the same
// shapes at the largest input the fuzzer makes.
//
// graines_gridloader FIXTURES_FOLDER OUT_FOLDER LONG_FOLDER MAX_LEN

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "pages_longues.h"

namespace {

bool ecrire(const std::string& dossier, const std::string& nom, const std::string& page, std::size_t max) {
  if (page.size() > max) {
    std::fprintf(stderr, "%s: %zu bytes, over %zu\n", nom.c_str(), page.size(), max);
    return false;
  }
  std::ofstream f(dossier + "/" + nom, std::ios::binary | std::ios::trunc);
  f << page;
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s FIXTURES_FOLDER OUT_FOLDER LONG_FOLDER MAX_LEN\n", argv[0]);
    return 2;
  }
  const std::string fixtures = argv[1];
  const std::string moyennes = argv[2];
  const std::string longues = argv[3];
  const std::size_t max = std::strtoull(argv[4], nullptr, 10);
  // Room for the bytes the page makers add to round a page off.
  const std::size_t tailles[] = {std::size_t{8} << 10, std::size_t{16} << 10, std::size_t{64} << 10, max - 4096};
  const auto dossier = [&](std::size_t t) { return t > (std::size_t{64} << 10) ? longues : moyennes; };
  const struct {
    const char* fixture;
    const char* debutDeCase;
  } sites[] = {{"esudoku.html", "<td>"}, {"lesudokulobs.html", "<div id=\"case"}, {"programmetv.html", "<td "}};

  bool ok = true;
  uint64_t graine = 1;
  for (const auto& s : sites) {
    const std::string f = pages::lire(fixtures + "/" + s.fixture);
    if (f.empty()) {
      std::fprintf(stderr, "%s/%s: not read\n", fixtures.c_str(), s.fixture);
      return 1;
    }
    for (std::size_t t : tailles) {
      const std::string k = std::to_string(t >> 10) + "k-";
      ok = ecrire(dossier(t), k + "typique-" + s.fixture, pages::typique(f, t, graine++), max) && ok;
      ok = ecrire(dossier(t), k + "etalee-" + s.fixture, pages::etalee(f, s.debutDeCase, t, graine++), max) && ok;
    }
  }

  // Several hundred inputs, hidden fields and buttons, before and among the
  // 81 cells of the grid.
  const std::string es = pages::lire(fixtures + "/esudoku.html");
  std::string entrees;
  for (int k = 0; k < 300; ++k) entrees += "<input type=\"hidden\" name=\"h" + std::to_string(k) + "\" value=\"0\">\n";
  std::string beaucoup = pages::etalee(es, "<td>", 64 << 10, graine++);
  beaucoup.insert(beaucoup.find("<body>") + 6, entrees);
  ok = ecrire(moyennes, "entrees-par-centaines.html", beaucoup, max) && ok;

  for (std::size_t t : {std::size_t{64} << 10, max - 4096}) {
    const std::string k = std::to_string(t >> 10) + "k-";
    ok = ecrire(dossier(t), k + "entrees-sans-fin.html", pages::entreesSansFin(t, graine++), max) && ok;
    ok = ecrire(dossier(t), k + "case-sans-balise.html", pages::caseSansFinDeBalise(t, graine++), max) && ok;
    ok = ecrire(dossier(t), k + "case-sans-balise-1-2.html", pages::caseSansFinUnSurDeux(t, graine++), max) && ok;
  }
  return ok ? 0 : 1;
}
