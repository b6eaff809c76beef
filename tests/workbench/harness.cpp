#include "tests/workbench/harness.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/files.h"
#include "workbench/parametrage.h"

namespace harness {

int RecordingResponder::Answer(const platform::ShownDialog& s, std::string& chosen) {
  shown.push_back(s);
  if (s.kind == platform::ShownDialog::OpenFile || s.kind == platform::ShownDialog::SaveFile) {
    if (files.empty()) return platform::mrCancel;
    chosen = files.front();
    files.pop_front();
    return platform::mrOk;
  }
  if (s.kind == platform::ShownDialog::Confirmation) {
    if (answers.empty()) return platform::mrCancel;
    const int r = answers.front();
    answers.pop_front();
    return r;
  }
  return platform::mrOk;
}

std::vector<std::string> RecordingResponder::Texts() const {
  std::vector<std::string> t;
  for (const auto& s : shown) t.push_back(s.text);
  return t;
}

TempHome::TempHome() {
  char tmpl[] = "/tmp/carrelune-test-XXXXXX";
  const char* d = mkdtemp(tmpl);
  if (!d) std::abort();
  path_ = d;
  setenv("HOME", path_.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (path_ + "/.config").c_str(), 1);
}

TempHome::~TempHome() {
  const std::string cmd = "rm -rf '" + path_ + "'";
  if (std::system(cmd.c_str()) != 0) {
  }
}

void TempHome::WriteFile(const std::string& relative, const std::string& content) const {
  const std::string full = path_ + "/" + relative;
  platform::ForceDirectories(platform::ExtractFilePath(full));
  std::ofstream(full, std::ios::binary) << content;
}

std::string TempHome::ReadFile(const std::string& relative) const {
  std::ifstream in(path_ + "/" + relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Pump(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < end);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void WorkbenchTest::SetUp() { platform::SetDialogResponder(&responder); }

void WorkbenchTest::TearDown() {
  CloseForm();
  platform::SetDialogResponder(nullptr);
}

void WorkbenchTest::StartForm(bool firstRun) {
  // The recent files are process-wide: a new process would start with none.
  MRU.fill("");
  if (!firstRun && !platform::FileExists(home.RegistryPath())) {
    // A first start writes the store; the start under test is a later one.
    auto* first = new TForm1();
    delete first;
    responder.shown.clear();
  }
  form = new TForm1();
  form->Show();
  for (int i = 0; i < 200 && PremierAffichage; ++i) Pump(10);
  ASSERT_FALSE(PremierAffichage) << "the window was never painted";
  Pump(20);
}

void WorkbenchTest::CloseForm() {
  delete form;
  form = nullptr;
  Pump(5);
}

void LoadGivens(const std::string& grid) {
  for (size_t n = 0; n < 81; ++n) {
    const char c = n < grid.size() ? grid[n] : '.';
    const bool given = c >= '1' && c <= '9';
    tabCase[n]->SetAfficher(given ? std::string(1, c) : "");
    tabCase[n]->SetIgnorer("");
    tabCase[n]->SetFixe(given);
    tabCase[n]->fonctionAfficher();
  }
}

std::string GridOf() {
  std::string g;
  for (const auto& c : tabCase) g += c->GetAfficher().size() == 1 ? c->GetAfficher()[0] : '.';
  return g;
}

}  // namespace harness

// GUI tests need a display: without one they are skipped (77), never passed.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!std::getenv("DISPLAY") || !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: workbench tests skipped\n");
    return 77;
  }
  return RUN_ALL_TESTS();
}
