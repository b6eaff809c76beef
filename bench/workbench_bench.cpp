// The solving aids on a real main window: the n-tuple command per region
// kind with its cell redraws, the same searches without them, the candidates
// command, and a typed digit next to the redraw of one cell. Also the
// download command's site lookup on the worst page it can be given, and the
// settings store's part of a start, on a small store and on one of 1 MiB;
// reading a problem file, and refusing one too large.
//
// The grid is empty with VerifSequentiels on: every open cell has all nine
// candidates, so each region tries every set of 2 to 8 digits with both
// tests, the most work the search can have.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/fenetre_de_banc.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/workbench/ntuples_reference.h"
#include "workbench/parametrage.h"
#include "workbench/tableau.h"
#include "workbench/tableau_fichiers_lignes.h"

using namespace parametrage;

namespace {

// Answers every box at once: nothing here should show one, but for the
// download's open dialog, which is given `page`.
class Muet : public platform::TDialogResponder {
public:
  int Answer(const platform::ShownDialog& d, std::string& choisi) override {
    if (d.kind != platform::ShownDialog::OpenFile || page.empty()) return platform::mrCancel;
    choisi = page;
    return platform::mrOk;
  }
  std::string page;
};
Muet muet;

using banc::Pomper;

void ViderGrille() {
  for (auto& c : tabCase) {
    c->SetAfficher("");
    c->SetIgnorer("");
    c->SetFixe(false);
    c->fonctionAfficher();
  }
  VerifSequentiels = true;
  Pomper();
}

void BM_NTuples(benchmark::State& state) {
  const int32_t sens = int32_t(state.range(0));
  ViderGrille();
  for (auto _ : state) {
    Form1->NTuples(sens);
    state.PauseTiming();
    Pomper();
    state.ResumeTiming();
  }
}

// The two searches of the nine regions alone: no rewrite, no redraw.
template <typename Chercher>
void NeufRegions(benchmark::State& state, Chercher chercher) {
  const int32_t sens = int32_t(state.range(0));
  ViderGrille();
  Form1->MenuTVPClick();
  Pomper();
  TForm1::TListeCases liste;
  auto remplir = [&](int32_t i) {
    if (sens == EnLigne) TForm1::LesCasesDeLaLigne(i, liste);
    else if (sens == EnColonne) TForm1::LesCasesDeLaColonne(i, liste);
    else TForm1::LesCasesDuSecteur(i, liste);
  };
  for (auto _ : state) {
    for (int32_t i = 0; i < 9; ++i) {
      nbAffCoul = 0;
      remplir(i);
      benchmark::DoNotOptimize(chercher(TypeRechercheNPA, liste));
      remplir(i);
      benchmark::DoNotOptimize(chercher(TypeRechercheTSDLC, liste));
    }
  }
}

void BM_RechercheSeule(benchmark::State& state) {
  NeufRegions(state, [](int32_t type, TForm1::TListeCases& l) { return Form1->TrouverLesNTuples(type, l); });
}

// The reference: the plain search on candidate texts.
void BM_RechercheReference(benchmark::State& state) {
  NeufRegions(state, [](int32_t type, TForm1::TListeCases& l) {
    return ntuples_reference::TrouverLesNTuples(type, l).size();
  });
}

void BM_MenuTVPClick(benchmark::State& state) {
  ViderGrille();
  for (auto _ : state) {
    Form1->MenuTVPClick();
    state.PauseTiming();
    Pomper();
    state.ResumeTiming();
  }
}

// The n-tuple command as the user sees it: the command, the event loop that
// paints what it changed, and a round trip after which the X server holds
// the pixels. The yardstick is one frame of a 60 Hz screen, 16 ms.
void BM_NTuplesJusquAuServeur(benchmark::State& state) {
  const int32_t sens = int32_t(state.range(0));
  ViderGrille();
  for (auto _ : state) {
    Form1->NTuples(sens);
    Pomper();
    gdk_display_sync(gdk_display_get_default());
  }
  // The time of one command over the frame's: a ratio, on the wall clock.
  state.counters["par_trame"] = benchmark::Counter(0.016 * double(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A digit typed into the empty current cell until the server has the new
// picture; the cell is emptied again untimed.
void BM_ChiffreJusquAuServeur(benchmark::State& state) {
  ViderGrille();
  TCase& c = *tabCase[size_t(CaseActive)];
  for (auto _ : state) {
    Form1->FormKeyDown(dfttouche1, 0);
    Pomper();
    gdk_display_sync(gdk_display_get_default());
    state.PauseTiming();
    c.SetAfficher("");
    c.fonctionAfficher();
    Pomper();
    gdk_display_sync(gdk_display_get_default());
    state.ResumeTiming();
  }
}

// A digit typed into the empty current cell: translation, AddChar, undo
// entry, redraw and cursor. The cell is emptied again untimed.
void BM_FormKeyDownChiffre(benchmark::State& state) {
  ViderGrille();
  TCase& c = *tabCase[size_t(CaseActive)];
  for (auto _ : state) {
    Form1->FormKeyDown(dfttouche1, 0);
    state.PauseTiming();
    c.SetAfficher("");
    c.fonctionAfficher();
    Pomper();
    state.ResumeTiming();
  }
}

// The redraw alone of a cell holding one digit (0) or nine candidates (1),
// each after the event loop has shown the last one, as after a key press.
void BM_FonctionAfficher(benchmark::State& state) {
  ViderGrille();
  TCase& c = *tabCase[40];
  c.SetAfficher(state.range(0) == 0 ? "1" : "123456789");
  // Codes that change at each turn: a cell whose picture would not change is
  // not drawn again.
  const std::string codes[2] = {std::string(c.GetAfficher().size(), '0'), std::string(c.GetAfficher().size(), '1')};
  int k = 0;
  for (auto _ : state) {
    c.SetCouleurs(codes[++k & 1]);
    c.fonctionAfficher();
    state.PauseTiming();
    Pomper();
    state.ResumeTiming();
  }
}

// The same redraws in a row, the event loop run once per 81 of them, as in
// a command that rewrites the grid: the picture is then warm.
void BM_FonctionAfficherEnRafale(benchmark::State& state) {
  ViderGrille();
  TCase& c = *tabCase[40];
  c.SetAfficher(state.range(0) == 0 ? "1" : "123456789");
  const std::string codes[2] = {std::string(c.GetAfficher().size(), '0'), std::string(c.GetAfficher().size(), '1')};
  int k = 0;
  for (auto _ : state) {
    c.SetCouleurs(codes[k & 1]);
    c.fonctionAfficher();
    if (++k % 81 == 0) {
      state.PauseTiming();
      Pomper();
      state.ResumeTiming();
    }
  }
}

// The settings part of a start, CreerRegistre then ChargerRegistre, on the
// store the bench window's first start wrote (0), and on that store after
// 1 MiB of values of other names in its settings key (1): the largest store
// read, of the shape that costs most to look values up in.
std::string DossierDuMagasin(bool gros) {
  const std::string dossier = std::string(std::getenv("HOME")) + (gros ? "/gros" : "/petit");
  const std::string fichier = dossier + "/carrelune/reg.xml";
  if (platform::FileExists(fichier)) return dossier;
  std::string magasin =
      platform::ReadFileBytes(std::string(std::getenv("XDG_CONFIG_HOME")) + "/carrelune/reg.xml", SIZE_MAX);
  if (gros) {
    const std::string cle = "<Key Name=\"CarreluneLaz\">\n";
    std::string remplissage;
    for (int n = 0;; ++n) {
      const std::string ligne = "        <Value Name=\"AutreProgramme" + std::to_string(n) +
                                "\" Type=\"2\">valeur " + std::to_string(n) + " d'un autre programme</Value>\n";
      if (magasin.size() + remplissage.size() + ligne.size() > (1u << 20)) break;
      remplissage += ligne;
    }
    magasin.insert(magasin.find(cle) + cle.size(), remplissage);
  }
  platform::ForceDirectories(dossier + "/carrelune");
  platform::WriteTextFile(fichier, magasin);
  return dossier;
}

void BM_ReglagesAuDemarrage(benchmark::State& state) {
  const std::string avant = std::getenv("XDG_CONFIG_HOME");
  setenv("XDG_CONFIG_HOME", DossierDuMagasin(state.range(0) != 0).c_str(), 1);
  for (auto _ : state)
    if (!Form1->CreerRegistre()) Form1->ChargerRegistre();
  setenv("XDG_CONFIG_HOME", avant.c_str(), 1);
}

void Ecrire(const std::string& chemin, const std::string& texte) {
  std::FILE* f = std::fopen(chemin.c_str(), "wb");
  if (!f) return;
  std::fwrite(texte.data(), 1, texte.size(), f);
  std::fclose(f);
}

// The download command, from its menu to the "page inconnue" box, on a page
// of 8 MiB that no site of the table matches. The worst signature (1) is
// 100,000 bytes that the page repeats, then one it lacks: a search costing
// page x signature would take minutes. The reference (0) is a signature of
// one byte the page lacks: the same reading of the page and of the table.
void BM_TelechargerSansSite(benchmark::State& state) {
  const std::string home = std::getenv("HOME");
  mkdir((home + "/Documents").c_str(), 0755);
  mkdir((home + "/.carrelune").c_str(), 0755);
  muet.page = home + "/page.txt";
  Ecrire(muet.page, std::string(8 << 20, 'a'));
  const std::string signature = state.range(0) == 0 ? std::string("b") : std::string(100000, 'a') + "b";
  Ecrire(home + "/.carrelune/carrelune.ini", "signature=" + signature + "\ntitre=x\nlib=/nulle/part.so\n");
  for (auto _ : state) {
    Form1->MenuTelechargerClick();
    state.PauseTiming();
    Pomper();
    state.ResumeTiming();
  }
  muet.page.clear();
}

// Reading a problem file into its lines: a usual one (0), the largest
// accepted made of short comment lines (1, the most lines) and of one line
// (2). The reference reads the same file whole with one read(), nothing else.
std::string FichierDeForme(int64_t forme) {
  const std::string chemin = std::string(std::getenv("HOME")) + "/forme" + std::to_string(forme) + ".sdq";
  std::string texte;
  for (int n = 0; n < 81; ++n) texte += n % 3 ? "1234589-6-7\n" : "5i\n";
  if (forme == 0) texte += "Une grille du journal\r\ndifficile\r\n\n";
  while (forme != 0 && texte.size() < TailleMaxiProbleme) texte += forme == 1 ? "c\r\n" : "c";
  texte.resize(std::min(texte.size(), TailleMaxiProbleme));
  Ecrire(chemin, texte);
  return chemin;
}

void BM_LireProbleme(benchmark::State& state) {
  const std::string chemin = FichierDeForme(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReadTextLines(chemin, TailleMaxiProbleme));
}

void BM_LectureBrute(benchmark::State& state) {
  const std::string chemin = FichierDeForme(state.range(0));
  std::string tampon(TailleMaxiProbleme + 1, '\0');
  for (auto _ : state) {
    const int fd = open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(read(fd, tampon.data(), tampon.size()));
    close(fd);
  }
}

// A problem file refused for its size: a sparse one of 1 GiB, next to one a
// byte over the limit (the reference). The refusal costs the same.
void BM_RefusTropGrand(benchmark::State& state) {
  const std::string chemin = std::string(std::getenv("HOME")) + "/trop" + std::to_string(state.range(0)) + ".sdq";
  Ecrire(chemin, "5i\n");
  if (truncate(chemin.c_str(), state.range(0) ? off_t(1) << 30 : off_t(TailleMaxiProbleme + 1)) != 0) {
    state.SkipWithError("no sparse file");
    return;
  }
  for (auto _ : state) {
    try {
      platform::ReadTextLines(chemin, TailleMaxiProbleme);
    } catch (const platform::EInOutError&) {
    }
  }
}

void Repetees(benchmark::internal::Benchmark* b) {
  // A short minimum time: the untimed event loop of each turn dominates.
  b->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond)->MinTime(0.05);
}

BENCHMARK(BM_NTuples)->ArgName("sens")->Arg(EnLigne)->Arg(EnColonne)->Arg(EnSecteur)->Apply(Repetees);
BENCHMARK(BM_RechercheSeule)->ArgName("sens")->Arg(EnLigne)->Arg(EnColonne)->Arg(EnSecteur)->Apply(Repetees);
BENCHMARK(BM_RechercheReference)->ArgName("sens")->Arg(EnLigne)->Apply(Repetees);
BENCHMARK(BM_NTuplesJusquAuServeur)->ArgName("sens")->Arg(EnLigne)->UseRealTime()->Apply(Repetees);
BENCHMARK(BM_MenuTVPClick)->Apply(Repetees);
BENCHMARK(BM_ChiffreJusquAuServeur)->Apply(Repetees);
BENCHMARK(BM_FormKeyDownChiffre)->Apply(Repetees);
BENCHMARK(BM_FonctionAfficher)->ArgName("candidats")->Arg(0)->Arg(1)->Apply(Repetees);
BENCHMARK(BM_FonctionAfficherEnRafale)->ArgName("candidats")->Arg(0)->Arg(1)->Apply(Repetees);
BENCHMARK(BM_ReglagesAuDemarrage)->ArgName("mio")->Arg(0)->Arg(1)->Apply(Repetees);
BENCHMARK(BM_LireProbleme)->ArgName("forme")->Arg(0)->Arg(1)->Arg(2)->Apply(Repetees);
BENCHMARK(BM_LectureBrute)->ArgName("forme")->Arg(0)->Arg(1)->Arg(2)->Apply(Repetees);
BENCHMARK(BM_RefusTropGrand)->ArgName("giga")->Arg(0)->Arg(1)->Apply(Repetees);
BENCHMARK(BM_TelechargerSansSite)
    ->ArgName("signature_longue")
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Shows the runs as usual and keeps each benchmark's medians, so that a
// figure can be printed next to its reference from the same run. The CPU
// time is that of the thread running the benchmark: the main thread.
class Medianes : public benchmark::ConsoleReporter {
public:
  struct Temps {
    double mur = 0, cpu = 0;
  };
  Medianes() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medianes[r.run_name.function_name + "/" + r.run_name.args] = {
            r.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(r.time_unit),
            r.GetAdjustedCPUTime() * 1e6 / benchmark::GetTimeUnitMultiplier(r.time_unit)};
  }
  void Rapport(const char* quoi, const std::string& mesure, const std::string& reference) const {
    const auto m = medianes.find(mesure), r = medianes.find(reference);
    if (m == medianes.end() || r == medianes.end()) return;
    std::printf("%s: %.1f us wall, %.1f us CPU; reference %.1f us wall, %.1f us CPU; ratio %.4f wall, %.4f CPU\n",
                quoi, m->second.mur, m->second.cpu, r->second.mur, r->second.cpu, m->second.mur / r->second.mur,
                m->second.cpu / r->second.cpu);
  }

private:
  std::map<std::string, Temps> medianes;
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") || !gtk_init_check(&argc, &argv)) {
    std::printf("workbench_bench: no display, nothing measured\n");
    return 0;
  }
  banc::FenetreDeBanc fenetre("workbench_bench", muet);
  if (fenetre.Home().empty()) return 1;
  if (!fenetre.Peinte()) {
    std::fprintf(stderr, "workbench_bench: the window was never painted\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  Medianes medianes;
  benchmark::RunSpecifiedBenchmarks(&medianes);
  medianes.Rapport("n-tuple search, rows, empty grid (medians; reference: the search on texts)",
                   "BM_RechercheSeule/sens:1", "BM_RechercheReference/sens:1");
  medianes.Rapport("settings at a start, store of 1 MiB (medians; reference: the store a first start writes)",
                   "BM_ReglagesAuDemarrage/mio:1", "BM_ReglagesAuDemarrage/mio:0");
  medianes.Rapport("download, 8 MiB page, 100,001-byte signature it lacks (medians; reference: a 1-byte one)",
                   "BM_TelechargerSansSite/signature_longue:1", "BM_TelechargerSansSite/signature_longue:0");
  for (const char* forme : {"0", "1", "2"})
    medianes.Rapport((std::string("problem file read into lines, shape ") + forme +
                      " (medians; reference: one read() of the same file)")
                         .c_str(),
                     std::string("BM_LireProbleme/forme:") + forme, std::string("BM_LectureBrute/forme:") + forme);
  medianes.Rapport("sparse 1 GiB problem file refused (medians; reference: one a byte over 1 MiB)",
                   "BM_RefusTropGrand/giga:1", "BM_RefusTropGrand/giga:0");
  benchmark::Shutdown();
  return 0;
}
