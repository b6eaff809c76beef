// A main window to measure on, in a home of its own holding the store a first
// start writes, so that the window starts as on any later day. Shared by the
// benchmarks that drive the window, so that each measures the same start.
#pragma once
#include <gtk/gtk.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/dialogs.h"
#include "workbench/parametrage.h"
#include "workbench/tableau.h"

namespace banc {

inline void Pomper() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

class FenetreDeBanc {
public:
  // nom: the benchmark's name, for what it reports on stderr.
  FenetreDeBanc(const char* nom, platform::TDialogResponder& repondeur) : nom_(nom) {
    char modele[] = "/tmp/carrelune-bench-XXXXXX";
    if (!mkdtemp(modele)) return;
    home_ = modele;
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
    platform::SetDialogResponder(&repondeur);
    delete new TForm1();
    form_ = new TForm1();
    form_->Show();
    for (int i = 0; i < 500 && PremierAffichage; ++i) {
      Pomper();
      usleep(10000);
    }
  }
  ~FenetreDeBanc() {
    if (home_.empty()) return;
    // Unsaved changes would ask before closing: there is nothing to keep.
    parametrage::ProblemeModifie = false;
    delete form_;
    platform::SetDialogResponder(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
    if (ec) std::fprintf(stderr, "%s: %s left behind: %s\n", nom_, home_.c_str(), ec.message().c_str());
  }
  FenetreDeBanc(const FenetreDeBanc&) = delete;
  FenetreDeBanc& operator=(const FenetreDeBanc&) = delete;

  // Empty when no temporary folder could be made: nothing else was done.
  const std::string& Home() const { return home_; }
  bool Peinte() const { return !PremierAffichage; }

private:
  const char* nom_;
  std::string home_;
  TForm1* form_ = nullptr;
};

}  // namespace banc
