// gridLoading on a 1 MiB page of each site, next to a plain memchr scan of
// the same page (the floor for anything that reads every byte once) and next
// to the grid loader as it was before its searches were rewritten. Every
// figure is the median of the repetitions; the table at the end gives them as
// ratios to memchr, wall time and the benchmark thread's CPU time side by side.
//
// "gridLoading" is the built module, loaded as the program loads it; the
// library's source is also compiled in here, to time its search at each width
// the processor has ("SSE2", "AVX2", "AVX-512"): the wider ones are only worth
// their code where they beat the narrower.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gridloading.h"
#include "lirenot_recherche.h"

namespace {

constexpr std::size_t kTaillePage = 1 << 20;
const std::string kRemplissage =
    "<p class=\"texte\">Une ligne de texte courant, sans rien qui ressemble a une grille.</p>\n";

PGrid charger(const char* chemin) {
  void* module = dlopen(chemin, RTLD_NOW | RTLD_LOCAL);
  return module != nullptr ? reinterpret_cast<PGrid>(dlsym(module, "gridLoading")) : nullptr;
}

PGrid nouvelle() {
  static PGrid fn = charger(LIRENOT_MODULE);
  return fn;
}

PGrid ancienne() {
  static PGrid fn = charger(LIRENOT_REFERENCE);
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

std::string repondre(PGrid fn, const std::string& page, const char* titre) {
  char reponse[400];
  std::memset(reponse, 0, sizeof reponse);
  fn(page.data(), static_cast<int32_t>(page.size()), titre, static_cast<int32_t>(std::strlen(titre)), reponse, 399);
  return std::string(reponse, sizeof reponse);
}

void BM_gridLoading(benchmark::State& state, PGrid (*quelle)(), const char* titre, const char* nom,
                    const char* debutDeCase) {
  const std::string page = pageDe(nom, debutDeCase);
  PGrid fn = quelle();
  if (fn == nullptr || ancienne() == nullptr) {
    state.SkipWithError("a grid loader module or its gridLoading was not found");
    return;
  }
  const std::string reponse = repondre(fn, page, titre);
  bool grille = false;
  for (int n = 0; n < 81; ++n) grille = grille || reponse[2 * n] != '0';
  if (!grille) {
    state.SkipWithError((std::string("the page gives no grid: ") + (reponse.c_str() + 162)).c_str());
    return;
  }
  if (reponse != repondre(ancienne(), page, titre)) {
    state.SkipWithError("the two grid loaders give different replies");
    return;
  }
  const int32_t longueurTitre = static_cast<int32_t>(std::strlen(titre));
  char tampon[400];
  for (auto _ : state) {
    std::memset(tampon, 0, sizeof tampon);
    fn(page.data(), static_cast<int32_t>(page.size()), titre, longueurTitre, tampon, 399);
    benchmark::DoNotOptimize(tampon);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
  state.SetLabel(std::to_string(page.size()) + " bytes");
}

// The library's source compiled in, its search held at one width.
void BM_largeur(benchmark::State& state, int largeur, const char* titre, const char* nom, const char* debutDeCase) {
  lirenot::largeurRetenue().store(largeur);
  BM_gridLoading(state, [] { return static_cast<PGrid>(&gridLoading); }, titre, nom, debutDeCase);
  lirenot::largeurRetenue().store(lirenot::largeurDuProcesseur());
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

struct Site {
  const char* nom;
  const char* titre;
  const char* fixture;
  const char* debutDeCase;
};

const Site kSites[] = {
    {"esudoku", "e-sudoku", "esudoku.html", "<td>"},
    {"lesudokulobs", "lesudokulobs", "lesudokulobs.html", "<div id=\"case"},
    {"programmetv", "programmetv", "programmetv.html", "<td "},
};

const char* const kLargeurs[] = {"SSE2", "AVX2", "AVX-512"};

// Keeps the medians of the runs as the console shows them.
class Releve : public benchmark::ConsoleReporter {
 public:
  struct Temps {
    double mur = 0;
    double cpu = 0;
  };
  std::map<std::string, Temps> medianes;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      // Without repetitions the single run stands for the median.
      if (r.run_type == Run::RT_Iteration && r.repetitions > 1) continue;
      medianes[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (const Site& s : kSites) {
    benchmark::RegisterBenchmark((std::string("memchr/") + s.nom).c_str(), BM_memchr, s.fixture, s.debutDeCase)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("ancienne/") + s.nom).c_str(), BM_gridLoading, ancienne, s.titre,
                                 s.fixture, s.debutDeCase)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("gridLoading/") + s.nom).c_str(), BM_gridLoading, nouvelle, s.titre,
                                 s.fixture, s.debutDeCase)
        ->Unit(benchmark::kMicrosecond);
    for (int l = lirenot::LARGEUR_BASE; l <= lirenot::largeurDuProcesseur(); ++l) {
      benchmark::RegisterBenchmark((std::string(kLargeurs[l]) + "/" + s.nom).c_str(), BM_largeur, l, s.titre,
                                   s.fixture, s.debutDeCase)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  // Nine repetitions, run in a random order across the benchmarks so that a
  // busy spell of the machine does not fall on one figure alone; either can
  // be set on the command line.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=9";
  std::string melange = "--benchmark_enable_random_interleaving=true";
  bool repete = false;
  bool melange_donne = false;
  for (int i = 1; i < argc; ++i) {
    repete = repete || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    melange_donne = melange_donne || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
  }
  if (!repete) args.push_back(&repetitions[0]);
  if (!melange_donne) args.push_back(&melange[0]);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  Releve releve;
  benchmark::RunSpecifiedBenchmarks(&releve);

  std::printf("\nMedians, 1 MiB page; ratio = time / memchr's time over the same page\n");
  std::printf("%-13s %-12s %12s %12s %10s %10s\n", "site", "scan", "wall (us)", "CPU (us)", "wall ratio",
              "CPU ratio");
  std::printf("%-13s %-12s %12s %12s\n", "", "", "", "(main thread)");
  for (const Site& s : kSites) {
    const auto base = releve.medianes.find(std::string("memchr/") + s.nom);
    if (base == releve.medianes.end()) continue;
    for (const char* quoi : {"memchr", "ancienne", "gridLoading", kLargeurs[0], kLargeurs[1], kLargeurs[2]}) {
      const auto t = releve.medianes.find(std::string(quoi) + "/" + s.nom);
      if (t == releve.medianes.end()) continue;
      std::printf("%-13s %-12s %12.2f %12.2f %9.2fx %9.2fx\n", s.nom, quoi, t->second.mur, t->second.cpu,
                  t->second.mur / base->second.mur, t->second.cpu / base->second.cpu);
    }
  }
  benchmark::Shutdown();
  return 0;
}
