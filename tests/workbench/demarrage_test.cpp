// Start-up and the window's size when things go wrong around it: a settings
// folder that cannot be written, a size forced from outside, a recent file
// whose path the store cannot hold.
#include <gtk/gtk.h>

#include "platform/files.h"
#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"

using namespace harness;

class Demarrage : public WorkbenchTest {};

TEST_F(Demarrage, UnwritableSettingsAreReportedAndTheStartGoesOn) {
  // The configuration folder's place is taken by a file: nothing can be stored.
  home.WriteFile(".config", "not a folder");
  StartForm(true);
  ASSERT_EQ(responder.shown.size(), 3u);
  EXPECT_EQ(responder.shown[1].kind, platform::ShownDialog::Error);
  EXPECT_NE(responder.shown[0].text.find("reg.xml"), std::string::npos) << responder.shown[0].text;
  EXPECT_EQ(responder.shown.back().text,
            "C'est la première fois que vous utilisez ce programme : \r\n"
            "Lancer la Configuration du clavier dans le menu Aide");
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(form->MenuMRU(i).Visible()) << i;
  EXPECT_EQ(parametrage::DimCase, parametrage::DftDimCase);
  EXPECT_EQ(home.ReadFile(".config"), "not a folder");
}

TEST_F(Demarrage, ASizeForcedFromOutsideSnapsBack) {
  StartForm();
  ASSERT_EQ(form->ClientWidth(), 551);
  ASSERT_EQ(form->ClientHeight(), 555);
  gdk_window_resize(gtk_widget_get_window(form->Window()), 800, 700);
  for (int i = 0; i < 100 && form->ClientWidth() != 551; ++i) Pump(10);
  Pump(50);
  EXPECT_EQ(form->ClientWidth(), 551);
  EXPECT_EQ(form->ClientHeight(), 555);
}

TEST_F(Demarrage, ARecentFileNotInUtf8IsStoredAsAUriThatKeepsItsBytes) {
  StartForm();
  MRU[0] = "/tmp/\xff\xfe.sdq";  // not UTF-8
  MRU[1] = "/home/u/Problèmes/b.sdq";
  CheminProblemes = "/home/u/Problèmes/";
  form->MiseAJourRegistreMRU();
  const std::string reg = home.ReadFile(".config/carrelune/reg.xml");
  EXPECT_NE(reg.find("<Value Name=\"MRU1\" Type=\"2\">/home/u/Problèmes/b.sdq</Value>"), std::string::npos);
  EXPECT_NE(reg.find("<Value Name=\"MRU0\" Type=\"2\">file:///tmp/%FF%FE.sdq</Value>"), std::string::npos);
  EXPECT_NE(reg.find("/home/u/Problèmes/</Value>"), std::string::npos);
  EXPECT_TRUE(responder.shown.empty());
}
