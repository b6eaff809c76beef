// gridLoading on a 1 MiB page of each site, next to a plain memchr scan of
// the same page: the floor for anything that reads every byte once.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "gridloading.h"

namespace {

constexpr std::size_t kTaillePage = 1 << 20;
const std::string kRemplissage =
    "<p class=\"texte\">Une ligne de texte courant, sans rien qui ressemble a une grille.</p>\n";

PGrid gridLoadingCharge() {
  static void* module = dlopen(LIRENOT_MODULE, RTLD_NOW | RTLD_LOCAL);
  static PGrid fn = module != nullptr ? reinterpret_cast<PGrid>(dlsym(module, "gridLoading")) : nullptr;
  return fn;
}

std::string fixture(const std::string& nom) {
  std::ifstream f(std::string(LIRENOT_FIXTURES) + "/" + nom, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The fixture with filler before each of its cells, up to about 1 MiB: the
// scan has to walk the whole page to collect the 81 cells.
std::string pageDe(const std::string& nom, const std::string& debutDeCase) {
  const std::string f = fixture(nom);
  std::size_t cases = 0;
  for (std::size_t i = f.find(debutDeCase); i != std::string::npos; i = f.find(debutDeCase, i + 1)) ++cases;
  if (cases == 0 || f.size() >= kTaillePage) return f;
  std::string bourre;
  while (bourre.size() + kRemplissage.size() <= (kTaillePage - f.size()) / cases) bourre += kRemplissage;
  std::string page;
  page.reserve(kTaillePage);
  std::size_t de = 0;
  for (std::size_t i = f.find(debutDeCase); i != std::string::npos; i = f.find(debutDeCase, i + 1)) {
    page.append(f, de, i - de);
    page += bourre;
    de = i;
  }
  page.append(f, de, std::string::npos);
  return page;
}

void BM_gridLoading(benchmark::State& state, const char* titre, const char* nom, const char* debutDeCase) {
  const std::string page = pageDe(nom, debutDeCase);
  PGrid fn = gridLoadingCharge();
  if (fn == nullptr) {
    state.SkipWithError("liblirenot.so or gridLoading not found");
    return;
  }
  const int32_t longueurTitre = static_cast<int32_t>(std::strlen(titre));
  char reponse[400];
  std::memset(reponse, 0, sizeof reponse);
  fn(page.data(), static_cast<int32_t>(page.size()), titre, longueurTitre, reponse, 399);
  bool grille = false;
  for (int n = 0; n < 81; ++n) grille = grille || reponse[2 * n] != '0';
  if (!grille) {
    state.SkipWithError((std::string("the page gives no grid: ") + (reponse + 162)).c_str());
    return;
  }
  for (auto _ : state) {
    std::memset(reponse, 0, sizeof reponse);
    fn(page.data(), static_cast<int32_t>(page.size()), titre, longueurTitre, reponse, 399);
    benchmark::DoNotOptimize(reponse);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
  state.SetLabel(std::to_string(page.size()) + " bytes");
}

void BM_memchr(benchmark::State& state, const char* nom, const char* debutDeCase) {
  const std::string page = pageDe(nom, debutDeCase);
  for (auto _ : state) {
    const void* trouve = std::memchr(page.data(), '\x01', page.size());
    benchmark::DoNotOptimize(trouve);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
  state.SetLabel(std::to_string(page.size()) + " bytes");
}

BENCHMARK_CAPTURE(BM_gridLoading, esudoku, "e-sudoku", "esudoku.html", "<td>");
BENCHMARK_CAPTURE(BM_memchr, esudoku, "esudoku.html", "<td>");
BENCHMARK_CAPTURE(BM_gridLoading, lesudokulobs, "lesudokulobs", "lesudokulobs.html", "<div id=\"case");
BENCHMARK_CAPTURE(BM_memchr, lesudokulobs, "lesudokulobs.html", "<div id=\"case");
BENCHMARK_CAPTURE(BM_gridLoading, programmetv, "programmetv", "programmetv.html", "<td ");
BENCHMARK_CAPTURE(BM_memchr, programmetv, "programmetv.html", "<td ");

}  // namespace

BENCHMARK_MAIN();
