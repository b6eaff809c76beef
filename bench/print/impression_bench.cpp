// The time from the print command to the job's file, against `lp` handing
// the same page to the same queue, in one run against the print server that
// tests/print/cupsd_test.sh starts. Wall time runs until the server has
// finished the job (the queue's driver has written the file); the command's
// own CPU time on the main thread is the counter cpu_commande.
#include <benchmark/benchmark.h>
#include <cups/cups.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/fenetre_de_banc.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "workbench/parametrage.h"
#include "workbench/tableau.h"

extern char** environ;
using namespace parametrage;

namespace {

std::string Env(const char* n) {
  const char* v = std::getenv(n);
  return v ? v : "";
}

// Answers the print dialog with the test queue; nothing else should show.
class Imprimante : public platform::TDialogResponder {
public:
  std::string queue;
  int Answer(const platform::ShownDialog& s, std::string& chosen) override {
    if (s.kind == platform::ShownDialog::Error) std::fprintf(stderr, "impression_bench: %s\n", s.text.c_str());
    if (s.kind != platform::ShownDialog::Print) return platform::mrCancel;
    chosen = queue;
    return platform::mrOk;
  }
};

double Mur() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

double CpuThread() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Until the queue has no job left and the driver's file is there.
void AttendreFichier(const std::string& queue, const std::string& fichier) {
  for (int i = 0; i < 20000; ++i) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(n, jobs);
    if (n == 0 && platform::FileExists(fichier)) return;
    usleep(500);
  }
  std::fprintf(stderr, "impression_bench: no job file\n");
  std::exit(1);
}

const std::string& Queue() {
  static const std::string q = Env("CARRELUNE_TEST_QUEUE");
  return q;
}
const std::string& Fichier() {
  static const std::string f = Env("CARRELUNE_TEST_PAGE");
  return f;
}
std::string PageDeReference() { return Fichier() + ".ref"; }

void BM_CommandeJusquAuFichier(benchmark::State& state) {
  double cpu = 0, mur = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::DeleteFile(Fichier());
    state.ResumeTiming();
    const double c0 = CpuThread(), m0 = Mur();
    Form1->MenuImpressionTelQuelClick();
    cpu += CpuThread() - c0;
    mur += Mur() - m0;
    AttendreFichier(Queue(), Fichier());
  }
  state.counters["cpu_commande"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["mur_commande"] = benchmark::Counter(mur, benchmark::Counter::kAvgIterations);
}

void BM_LpJusquAuFichier(benchmark::State& state) {
  const std::string ref = PageDeReference();
  for (auto _ : state) {
    state.PauseTiming();
    platform::DeleteFile(Fichier());
    state.ResumeTiming();
    const char* argv[] = {"lp", "-s", "-d", Queue().c_str(), ref.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "lp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("lp cannot be started");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    AttendreFichier(Queue(), Fichier());
  }
}

BENCHMARK(BM_CommandeJusquAuFichier)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
BENCHMARK(BM_LpJusquAuFichier)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") || !gtk_init_check(&argc, &argv) || Queue().empty()) {
    std::printf("impression_bench: needs a display and cupsd_test.sh's print server, nothing measured\n");
    return 0;
  }
  Imprimante imprimante;
  imprimante.queue = Queue();
  banc::FenetreDeBanc fenetre("impression_bench", imprimante);
  const std::string& home = fenetre.Home();
  if (home.empty()) return 1;
  // A problem as a user prints it: saved once, givens, a placed digit and
  // candidates.
  NomFichierDeBase = home + "/Essai.sdq";
  NomProbleme = "Essai";
  for (int n = 0; n < 81; ++n) {
    TCase& c = *tabCase[size_t(n)];
    c.SetAfficher(n % 3 == 0 ? std::string(1, char('1' + n % 9)) : n % 3 == 1 ? "1389" : "");
    c.SetFixe(n % 3 == 0);
  }
  // The reference page for lp: the command's own job file.
  Form1->MenuImpressionTelQuelClick();
  AttendreFichier(Queue(), Fichier());
  const std::string copie = "cp '" + Fichier() + "' '" + PageDeReference() + "'";
  int rc = std::system(copie.c_str()) == 0 ? 0 : 1;
  if (rc == 0) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  return rc;
}
