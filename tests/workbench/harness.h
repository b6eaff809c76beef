// What every workbench test needs: its own home folder, a responder that
// answers the boxes and records them, and a real main window on the display.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "workbench/tableau.h"

namespace harness {

// Answers every box: confirmations with the queued results (mrCancel when
// the queue is empty), file dialogs with the queued names; records them all.
class RecordingResponder : public platform::TDialogResponder {
public:
  int Answer(const platform::ShownDialog& shown, std::string& chosen) override;
  std::vector<platform::ShownDialog> shown;
  std::deque<int> answers;
  std::deque<std::string> files;
  // The texts shown, in order.
  std::vector<std::string> Texts() const;
};

// A fresh temporary HOME and XDG_CONFIG_HOME, removed afterwards.
class TempHome {
public:
  TempHome();
  ~TempHome();
  const std::string& Path() const { return path_; }
  std::string RegistryPath() const { return path_ + "/.config/carrelune/reg.xml"; }
  void WriteFile(const std::string& relative, const std::string& content) const;
  std::string ReadFile(const std::string& relative) const;

private:
  std::string path_;
};

// Handles every pending event, then waits a little for more, at most `ms`.
void Pump(int ms = 50);

// The test fixture: a main window shown with its 81 cells built.
class WorkbenchTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // Creates and shows the main window; reg.xml may be prepared before.
  // When `firstRun` is false, a store with every default is written first,
  // so that the key translation table is built as on any later start.
  void StartForm(bool firstRun = false);
  void CloseForm();

  TempHome home;
  RecordingResponder responder;
  TForm1* form = nullptr;
};

// Grid of 81 characters, row by row: '1'-'9' a given, '.' or '0' empty.
void LoadGivens(const std::string& grid);
// The one-character text of each cell, '.' for any other; for readable asserts.
std::string GridOf();

}  // namespace harness
