// gridLoading, the built module loaded as the program loads it, on pages of
// 64 KiB to 64 MiB: saved pages of each site as users save them (ordinary
// HTML around the grid), the same with HTML between every two cells, and
// pages whose grid never ends: inputs without a value up to the page's end,
// and cell tags that no tag end follows. Each figure
// stands next to a memchr over the same page, timed just before it (the floor
// for anything that reads every byte once). Every figure is the median of the
// repetitions; the table at the end gives wall time and the benchmark
// thread's CPU time, their ratios to memchr's, and the time per byte at each
// size over the time per byte at 1 MiB.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gridloading.h"
#include "pages_longues.h"

namespace {

constexpr std::size_t kMio = std::size_t{1} << 20;
const std::size_t kTailles[] = {kMio / 16, kMio / 4, kMio, 4 * kMio, 16 * kMio, 64 * kMio};

PGrid gridLoadingCharge() {
  static PGrid fn = [] {
    void* module = dlopen(LIRENOT_MODULE, RTLD_NOW | RTLD_LOCAL);
    return module != nullptr ? reinterpret_cast<PGrid>(dlsym(module, "gridLoading")) : nullptr;
  }();
  return fn;
}

std::string fixture(const char* nom) { return pages::lire(std::string(LIRENOT_FIXTURES) + "/" + nom); }

enum Forme { TYPIQUE, ETALEE, ENTREES_SANS_FIN, CASE_SANS_BALISE, CASE_SANS_BALISE_UN_SUR_DEUX };

struct Sorte {
  const char* nom;
  const char* titre;
  Forme forme;
  const char* fixture;      // the page must give this fixture's grid; nullptr for the shapes
  const char* debutDeCase;  // where ETALEE puts HTML
};

const Sorte kSortes[] = {
    {"esudoku", "e-sudoku", TYPIQUE, "esudoku.html", nullptr},
    {"lesudokulobs", "lesudokulobs", TYPIQUE, "lesudokulobs.html", nullptr},
    {"programmetv", "programmetv", TYPIQUE, "programmetv.html", nullptr},
    {"esudoku-etalee", "e-sudoku", ETALEE, "esudoku.html", "<td>"},
    {"lesudokulobs-etalee", "lesudokulobs", ETALEE, "lesudokulobs.html", "<div id=\"case"},
    {"programmetv-etalee", "programmetv", ETALEE, "programmetv.html", "<td "},
    {"entrees-sans-fin", "e-sudoku", ENTREES_SANS_FIN, nullptr, nullptr},
    {"case-sans-balise", "lesudokulobs", CASE_SANS_BALISE, nullptr, nullptr},
    {"case-sans-balise-1/2", "lesudokulobs", CASE_SANS_BALISE_UN_SUR_DEUX, nullptr, nullptr},
};

std::string faire(const Sorte& s, std::size_t taille) {
  const uint64_t graine = static_cast<uint64_t>(&s - kSortes) + 1;
  switch (s.forme) {
    case TYPIQUE:
      return pages::typique(fixture(s.fixture), taille, graine);
    case ETALEE:
      return pages::etalee(fixture(s.fixture), s.debutDeCase, taille, graine);
    case ENTREES_SANS_FIN:
      return pages::entreesSansFin(taille, graine);
    case CASE_SANS_BALISE:
      return pages::caseSansFinDeBalise(taille, graine);
    case CASE_SANS_BALISE_UN_SUR_DEUX:
      return pages::caseSansFinUnSurDeux(taille, graine);
  }
  return {};
}

std::string cle(const Sorte& s, std::size_t taille) {
  return std::string(s.nom) + "/" + std::to_string(taille >> 10) + "k";
}

// The page of the benchmark that runs, kept for the next one, which times
// the other side of the same page.
const std::string& page(const Sorte& s, std::size_t taille) {
  static std::string quelle;
  static std::string contenu;
  if (quelle != cle(s, taille)) {
    contenu = faire(s, taille);
    quelle = cle(s, taille);
  }
  return contenu;
}

std::string repondre(const std::string& p, const char* titre) {
  char reponse[400];
  std::memset(reponse, 0, sizeof reponse);
  gridLoadingCharge()(p.data(), static_cast<int32_t>(p.size()), titre, static_cast<int32_t>(std::strlen(titre)),
                      reponse, 399);
  return std::string(reponse, 162);
}

void BM_gridLoading(benchmark::State& state, const Sorte* s, std::size_t taille) {
  if (gridLoadingCharge() == nullptr) {
    state.SkipWithError("the grid loader module or its gridLoading was not found");
    return;
  }
  const std::string& p = page(*s, taille);
  // A page that no longer gives its grid would time a failure path.
  if (s->fixture != nullptr && repondre(p, s->titre) != repondre(fixture(s->fixture), s->titre)) {
    state.SkipWithError("the page does not give the fixture's grid");
    return;
  }
  const int32_t longueurTitre = static_cast<int32_t>(std::strlen(s->titre));
  char tampon[400];
  for (auto _ : state) {
    std::memset(tampon, 0, sizeof tampon);
    gridLoadingCharge()(p.data(), static_cast<int32_t>(p.size()), s->titre, longueurTitre, tampon, 399);
    benchmark::DoNotOptimize(tampon);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(p.size()));
}

void BM_memchr(benchmark::State& state, const Sorte* s, std::size_t taille) {
  const std::string& p = page(*s, taille);
  for (auto _ : state) {
    const char* debut = p.data();
    benchmark::DoNotOptimize(debut);
    const void* trouve = std::memchr(debut, '\x01', p.size());
    benchmark::DoNotOptimize(trouve);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(p.size()));
}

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
  // Each page's memchr runs just before its gridLoading, on the same page in
  // memory, so that a busy spell of the machine falls on both.
  for (const Sorte& s : kSortes) {
    for (std::size_t t : kTailles) {
      benchmark::RegisterBenchmark(("memchr/" + cle(s, t)).c_str(), BM_memchr, &s, t)->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("gridLoading/" + cle(s, t)).c_str(), BM_gridLoading, &s, t)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5";
  bool repete = false;
  for (int i = 1; i < argc; ++i) repete = repete || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  if (!repete) args.push_back(&repetitions[0]);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  Releve releve;
  benchmark::RunSpecifiedBenchmarks(&releve);

  std::printf("\nMedians; ratio = time / memchr's time over the same page; per byte = time per byte / that at 1 MiB\n");
  std::printf("%-22s %7s %11s %11s %11s %11s %8s %8s %8s %8s\n", "page", "KiB", "wall (us)", "CPU (us)",
              "memchr wall", "memchr CPU", "ratio", "CPU ratio", "per byte", "CPU");
  for (const Sorte& s : kSortes) {
    const auto unMio = releve.medianes.find("gridLoading/" + cle(s, kMio));
    for (std::size_t t : kTailles) {
      const auto g = releve.medianes.find("gridLoading/" + cle(s, t));
      const auto m = releve.medianes.find("memchr/" + cle(s, t));
      if (g == releve.medianes.end() || m == releve.medianes.end()) continue;
      const double parOctet = unMio == releve.medianes.end()
                                  ? 0
                                  : (g->second.mur / static_cast<double>(t)) / (unMio->second.mur / kMio);
      const double parOctetCpu = unMio == releve.medianes.end()
                                     ? 0
                                     : (g->second.cpu / static_cast<double>(t)) / (unMio->second.cpu / kMio);
      std::printf("%-22s %7zu %11.1f %11.1f %11.1f %11.1f %7.1fx %7.1fx %7.2fx %7.2fx\n", s.nom, t >> 10,
                  g->second.mur, g->second.cpu, m->second.mur, m->second.cpu, g->second.mur / m->second.mur,
                  g->second.cpu / m->second.cpu, parOctet, parOctetCpu);
    }
  }
  benchmark::Shutdown();
  return 0;
}
