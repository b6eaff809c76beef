// What the print tests share: the print server's settings that cupsd_test.sh
// passes in the environment, a responder that answers the print dialog with
// a chosen queue, and the jobs the server has seen on a queue.
#pragma once

#include <cups/cups.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "tests/workbench/harness.h"

namespace imprimante {

inline std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Answers the print dialog with a queue of its own choosing.
class PrintResponder : public harness::RecordingResponder {
public:
  std::string queue;
  int printAnswer = platform::mrOk;
  // What happens while the dialog is open: the user's time, or the server's doing.
  std::function<void()> pendantLeDialogue;
  int Answer(const platform::ShownDialog& s, std::string& chosen) override {
    if (s.kind != platform::ShownDialog::Print) return RecordingResponder::Answer(s, chosen);
    shown.push_back(s);
    if (pendantLeDialogue) pendantLeDialogue();
    chosen = queue;
    return printAnswer;
  }
  int PrintDialogs() const {
    int n = 0;
    for (const auto& s : shown) n += s.kind == platform::ShownDialog::Print;
    return n;
  }
};

// A started main window whose print dialog answers with the test queue.
class SurLaFileDeTest : public harness::WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    queue_ = Env("CARRELUNE_TEST_QUEUE");
    ASSERT_FALSE(queue_.empty()) << "run through cupsd_test.sh: it starts the print server";
    imprimante.queue = queue_;
    platform::SetDialogResponder(&imprimante);
    StartForm();
    imprimante.shown.clear();
  }
  void TearDown() override {
    platform::SetDialogResponder(nullptr);
    WorkbenchTest::TearDown();
  }

  PrintResponder imprimante;
  std::string queue_;
};

// The jobs the server has seen on the queue, and whether any still runs.
struct EtatJobs {
  int total = 0, actifs = 0, termines = 0;
};

inline EtatJobs Jobs(const std::string& queue) {
  EtatJobs e;
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < n; ++i) {
    ++e.total;
    if (jobs[i].state < IPP_JSTATE_STOPPED) ++e.actifs;
    if (jobs[i].state == IPP_JSTATE_COMPLETED) ++e.termines;
  }
  cupsFreeJobs(n, jobs);
  return e;
}

}  // namespace imprimante
