// Several digits highlighted: the question dialog in its digit mode, opened
// by the menu's Ctrl+P, answered, and its choice applied to every cell.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <functional>

#include "tests/workbench/harness.h"
#include "workbench/formquestion.h"
#include "workbench/parametrage.h"

using namespace harness;

namespace {

GtkWidget* Trouver(GtkWidget* w, const std::string& nom) {
  if (platform::TControl(w).Name() == nom) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* enfants = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* trouve = nullptr;
  for (GList* l = enfants; l && !trouve; l = l->next) trouve = Trouver(GTK_WIDGET(l->data), nom);
  g_list_free(enfants);
  return trouve;
}

// Ctrl+P as GTK receives it from the X server, to the main window alone.
void CtrlP(GtkWidget* fenetre) { Touche(fenetre, GDK_KEY_p, GDK_CONTROL_MASK); }

struct Choix {
  std::string chiffres;  // the digits ticked
  bool seuls;            // "Seuls dans leur case"
  bool ok;               // Ok, else Annuler
};

class Surbrillance : public WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    StartForm();
    form->Menu("MenuJeu").SetEnabled(true);  // as once a problem has been read
  }
  void TearDown() override {
    platform::SetModalFormHook(nullptr);
    WorkbenchTest::TearDown();
  }
  // Opens the dialog with Ctrl+P and answers it; returns the modes it saw.
  std::vector<int32_t> Repondre(const Choix& choix) {
    std::vector<int32_t> modes;
    platform::SetModalFormHook([&](platform::TForm& f) {
      auto& q = dynamic_cast<TForm2&>(f);
      modes.push_back(q.Tag);
      for (char d : choix.chiffres)
        platform::TCheckBox(Trouver(q.Window(), "BtCase_" + std::to_string(d - '1'))).SetChecked(true);
      platform::TCheckBox(Trouver(q.Window(), "BoutonSeul")).SetChecked(choix.seuls);
      if (choix.ok) q.BtOk().Click();
      else q.btAnnul().Click();
    });
    // The command runs inside the key's handling; what it left is drawn.
    CtrlP(form->Window());
    EXPECT_TRUE(Dessine());
    platform::SetModalFormHook(nullptr);
    return modes;
  }
};

struct Cas {
  Choix choix;
  std::string afficher;  // a cell's candidates before
  std::string couleurs;  // its colour codes after
};

TEST_F(Surbrillance, CtrlPAppliesTheChosenDigitsToEveryCell) {
  const Cas cas[] = {
      {{"13", false, true}, "123", "101"},
      {{"13", false, true}, "2589", "0000"},
      {{"13", true, true}, "13", "11"},
      {{"13", true, true}, "123", "000"},
      {{"", false, true}, "123", "000"},   // nothing ticked: nothing highlighted
      {{"13", false, false}, "123", "222"},  // Annuler: the n-tuple colours stay
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.afficher + " with " + c.choix.chiffres);
    tabCase[40]->ModifAfficheEtCouleur(c.afficher, std::string(c.afficher.size(), '2'));
    tabCase[0]->SetAfficher("7");  // a one-digit cell keeps its code
    tabCase[0]->SetCouleurs("5");
    parametrage::ProblemeModifie = false;
    EXPECT_EQ(Repondre(c.choix), std::vector<int32_t>{HighLightPlusieurs});
    EXPECT_EQ(tabCase[40]->GetCouleurs(), c.couleurs);
    EXPECT_EQ(tabCase[0]->GetCouleurs(), "5");
    EXPECT_FALSE(parametrage::ProblemeModifie);
  }
  EXPECT_TRUE(responder.shown.empty());
}

TEST_F(Surbrillance, NeverRefusedBySequentialCheck) {
  // Row 0 holds 1 to 8: its last cell can only be 9.
  LoadGivens("12345678.");
  ASSERT_TRUE(parametrage::VerifSequentiels);
  tabCase[20]->SetAfficher("39");
  Repondre({"9", false, true});
  EXPECT_EQ(tabCase[20]->GetCouleurs(), "01");
  EXPECT_TRUE(responder.shown.empty());
}

}  // namespace

namespace {
TEST_F(Surbrillance, CtrlPDoesNothingWhileTheGameMenuIsDisabled) {
  form->Menu("MenuJeu").SetEnabled(false);
  tabCase[40]->SetAfficher("123");
  EXPECT_TRUE(Repondre({"1", false, true}).empty());
  EXPECT_EQ(tabCase[40]->GetCouleurs(), "000");
}
}  // namespace
