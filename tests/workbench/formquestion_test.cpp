// The question dialog in its five modes: what its first activation builds,
// and what Ok, Annuler and the close box return, in its real modal window.
#include <dirent.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

#include "platform/files.h"
#include "tests/workbench/harness.h"
#include "workbench/formquestion.h"

using namespace harness;
using platform::mrCancel;
using platform::mrOk;

namespace {

using Noms = std::vector<std::string>;

// Direct children of the client area as a set, so two snapshots compare without regard to order;
// only the list is freed, not the widgets.
std::set<GtkWidget*> Enfants(TForm2& dlg) {
  GList* enfants = gtk_container_get_children(GTK_CONTAINER(dlg.ClientArea().Handle()));
  std::set<GtkWidget*> s;
  for (GList* l = enfants; l; l = l->next) s.insert(GTK_WIDGET(l->data));
  g_list_free(enfants);
  return s;
}

// Only the two designed buttons are left: every run-time control was released.
void AttendreSeulsBoutons(TForm2& dlg) {
  EXPECT_EQ(Enfants(dlg), (std::set<GtkWidget*>{dlg.btAnnul().Handle(), dlg.BtOk().Handle()}));
}

// Looks up by widget name among direct children of the client area; the message names the box that
// was missing.
platform::TCheckBox Case(TForm2& dlg, const std::string& nom) {
  GtkWidget* w = Trouver(dlg, nom);
  EXPECT_TRUE(w) << nom;
  return platform::TCheckBox(w);
}

platform::TRadioButton Radio(TForm2& dlg, int i) {
  GtkWidget* w = Trouver(dlg, "BtRadio_" + std::to_string(i));
  EXPECT_TRUE(w) << i;
  return platform::TRadioButton(w);
}

// Indices 0 to 8 are tried and missing ones are skipped, so the captions come in index order, at
// most nine of them.
Noms CaptionsRadios(TForm2& dlg) {
  Noms n;
  for (int i = 0; i < 9; ++i)
    if (GtkWidget* w = Trouver(dlg, "BtRadio_" + std::to_string(i))) n.push_back(platform::TRadioButton(w).Caption());
  return n;
}

// What ends the dialog after the test has worked in it.
enum class Fin { Ok, Annuler, CaseFermeture, Rien };

// Each byte is taken as one code point and sent as one key, so `texte` is expected to be plain
// ASCII.
void Taper(TForm2& dlg, const std::string& texte) {
  for (const char c : texte) Touche(dlg, gdk_unicode_to_keyval(gunichar(c)));
}

// Shared between Montrer and its timeout callback through a gpointer. It lives on Montrer's stack,
// so that callback must be gone before Montrer returns.
struct Conduite {
  TForm2* dlg;
  std::function<void(TForm2&)> agir;
  Fin fin;
  // `activations` is counted by the wrapped OnActivate, `attente` counts 10 ms polls while waiting
  // for it, and `fait` tells Montrer the poll source has already ended itself.
  int activations = 0;
  bool fait = false;
  int attente = 0;
};

// Shows the dialog modally. Once its first activation has built it, `agir`
// works in it as the user would, then `fin` ends it. A dialog that never
// activates or never ends fails the test instead of hanging it.
int Montrer(TForm2& dlg, std::function<void(TForm2&)> agir, Fin fin, int* activations = nullptr) {
  Conduite c{&dlg, std::move(agir), fin};
  // The dialog's own handler is kept so that it still builds the controls, and so that it can be
  // put back afterwards.
  auto activer = dlg.OnActivate;
  dlg.OnActivate = [&c, activer, activations] {
    // The original runs first, so the count only rises once that activation's building is done.
    activer();
    ++c.activations;
    if (activations) *activations = c.activations;
  };
  // Polls every 10 ms; the unary + turns the captureless lambda into the plain function pointer
  // that g_timeout_add takes.
  const guint pas = g_timeout_add(10, +[](gpointer p) -> gboolean {
    auto* c = static_cast<Conduite*>(p);
    if (c->activations == 0) {
      // Returning TRUE keeps polling, for up to 500 polls, about 5 seconds.
      if (++c->attente < 500) return TRUE;
      ADD_FAILURE() << "the dialog was never activated";
      // Ending the modal loop with mrAbort makes the test fail instead of hang.
      c->dlg->SetModalResult(platform::mrAbort);
      c->fait = true;
      return FALSE;
    }
    // Set first: this call returns FALSE on every path from here, so GLib destroys the source and
    // Montrer must not remove it.
    c->fait = true;
    // Runs inside ShowModal's loop, so whatever it pumps or waits for runs nested in that loop.
    if (c->agir) c->agir(*c->dlg);
    switch (c->fin) {
      case Fin::Ok: c->dlg->BtOk().Click(); break;
      case Fin::Annuler: c->dlg->btAnnul().Click(); break;
      case Fin::CaseFermeture: FermerParLaCase(*c->dlg); break;
      // With Rien, `agir` ends the dialog itself, as with the Enter key.
      case Fin::Rien: break;
    }
    return FALSE;
  }, &c);
  // A 15-second limit on the whole modal run, whatever `agir` does.
  const guint garde = g_timeout_add(15000, +[](gpointer p) -> gboolean {
    auto* d = static_cast<TForm2*>(p);
    ADD_FAILURE() << "the dialog did not end";
    d->SetModalResult(platform::mrAbort);
    return FALSE;
  }, &dlg);
  // Blocks in the dialog's modal loop; both timeouts fire from inside it.
  const int r = dlg.ShowModal();
  // Only when the poll never finished, for instance when the dialog ended before its first
  // activation.
  if (!c.fait) g_source_remove(pas);
  g_source_remove(garde);
  // Drops the wrapper, which refers to `c` on this stack.
  dlg.OnActivate = activer;
  return r;
}

class FormQuestion : public WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    // Ends with a slash: PourInstantanes appends names to it directly.
    dossier = home.Path() + "/Documents/Sudokus/Problemes/";
    platform::ForceDirectories(dossier);
  }
  void TearDown() override {
    // gtest streams the message only on failure, so front() is never read from an empty list.
    EXPECT_TRUE(responder.shown.empty()) << "a box was shown: " << responder.shown.front().text;
    WorkbenchTest::TearDown();
  }
  void Fichiers(const Noms& noms) {
    // Each file holds one newline. Only the names matter to the listing.
    for (const auto& n : noms) home.WriteFile("Documents/Sudokus/Problemes/" + n, "\n");
  }
  // A dialog for the snapshots of problem `nom` in the problem folder.
  void PourInstantanes(TForm2& dlg, int8_t mode, const std::string& nom = "Pb") {
    dlg.SetNomProbleme(nom);
    dlg.SetFichierDeBase(dossier + nom + ".sdq");
    // Tag carries the mode that the first activation builds from.
    dlg.Tag = mode;
  }
  std::string dossier;
};

// The buttons keep the same place and size in every mode; only their top follows the window
// height, 248 in the 279-high windows and 70 in the 100-high digits window.
void AttendreBoutons(TForm2& dlg, int haut) {
  EXPECT_EQ(dlg.btAnnul().Left(), 136);
  EXPECT_EQ(dlg.BtOk().Left(), 254);
  EXPECT_EQ(dlg.btAnnul().Top(), haut);
  EXPECT_EQ(dlg.BtOk().Top(), haut);
  EXPECT_EQ(dlg.btAnnul().Width(), 90);
  EXPECT_EQ(dlg.BtOk().Width(), 64);
  EXPECT_EQ(dlg.btAnnul().Height(), 22);
  EXPECT_EQ(dlg.BtOk().Height(), 22);
  EXPECT_EQ(dlg.btAnnul().Caption(), "Annuler");
  EXPECT_EQ(dlg.BtOk().Caption(), "Ok");
}

// The window really has the size its mode gives.
void AttendreTaille(TForm2& dlg, int largeur, int hauteur) {
  EXPECT_EQ(dlg.Width(), largeur);
  EXPECT_EQ(dlg.Height(), hauteur);
  GtkAllocation a;
  // Width and Height are what the form reports. This waits until GTK has laid out the client area
  // at that size, and `a` keeps the last size read for the message.
  EXPECT_TRUE(Attendre([&] {
    gtk_widget_get_allocation(dlg.ClientArea().Handle(), &a);
    return a.width == largeur && a.height == hauteur;
  })) << a.width << "x" << a.height;
}

TEST_F(FormQuestion, ChoiceListsTheProblemsSnapshotsInByteOrder) {
  // Each other name misses in one way: the base file, another problem, two digits, a wrong or
  // upper-case extension, a trailing suffix, a longer name, a lower-case name.
  Fichiers({"Pb.sdq", "Pb_3.sdqi", "Pb_1.sdqi", "Pb-2.sdqi", "Pb\xC3\xA9.sdqi", "Pb_10.sdqi",
            "Autre_1.sdqi", "Pb_2.txt", "Pb_2.SDQI", "Pb_5.sdqi.bak", "PbX_1.sdqi", "pb_6.sdqi"});
  // A directory named like a snapshot is not listed.
  platform::ForceDirectories(dossier + "Pb_4.sdqi");
  TForm2 dlg;
  // Before activation the designed caption is shown; the mode's caption comes with the first
  // activation.
  EXPECT_EQ(dlg.Caption(), "Page de requête");
  PourInstantanes(dlg, ChoixInstantane);
  const int r = Montrer(dlg, [](TForm2& d) {
    EXPECT_EQ(d.Caption(), "Choix d'un instantané à ouvrir");
    AttendreTaille(d, 337, 279);
    AttendreBoutons(d, 248);
    platform::TLabel titre(Trouver(d, "Titre"));
    EXPECT_EQ(titre.Caption(), "Ouvrir un instantané");
    EXPECT_EQ(titre.Left(), 20);
    EXPECT_EQ(titre.Top(), 10);
    // No "_" is needed by this listing; a name whose number is no digit is
    // no snapshot.
    EXPECT_EQ(CaptionsRadios(d), (Noms{"Pb-2", "Pb_1", "Pb_3"}));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Radio(d, i).Left(), 30);
      // Rows are 24 pixels apart from 30, so the third is at 78.
      EXPECT_EQ(Radio(d, i).Top(), 30 + 24 * i);
      EXPECT_TRUE(Radio(d, i).Visible());
      EXPECT_FALSE(Radio(d, i).Checked()) << "none is chosen at first";
    }
    Radio(d, 2).SetChecked(true);
    // The radios form one group, so checking the first unchecks the third.
    Radio(d, 0).SetChecked(true);
    EXPECT_FALSE(Radio(d, 2).Checked()) << "one choice at a time";
  }, Fin::Ok);
  EXPECT_EQ(r, mrOk);
  // The result is the caption of the checked radio, without its extension.
  EXPECT_EQ(dlg.GetFichierAOuvrir(), "Pb-2");
  AttendreSeulsBoutons(dlg);
}

TEST_F(FormQuestion, ChoiceGivesTheChosenNameOnOkAndNothingOtherwise) {
  struct Cas {
    int choix;  // -1: none
    Fin fin;
    int resultat;
    const char* fichier;  // read only after Ok
  };
  // Ok with nothing chosen still gives mrOk, and the name is then empty.
  const Cas cas[] = {
      {-1, Fin::Ok, mrOk, ""},
      {1, Fin::Ok, mrOk, "Pb_2"},
      {1, Fin::Annuler, mrCancel, nullptr},
      {1, Fin::CaseFermeture, mrCancel, nullptr},
  };
  Fichiers({"Pb_1.sdqi", "Pb_2.sdqi", "Pb_3.sdqi"});
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.choix);
    TForm2 dlg;
    PourInstantanes(dlg, ChoixInstantane);
    const int r = Montrer(dlg, [&](TForm2& d) {
      // Index 1 is Pb_2 once the names are sorted.
      if (c.choix >= 0) Radio(d, c.choix).SetChecked(true);
    }, c.fin);
    EXPECT_EQ(r, c.resultat);
    if (c.fichier) {
      EXPECT_EQ(dlg.GetFichierAOuvrir(), c.fichier);
    }
    AttendreSeulsBoutons(dlg);
  }
}

TEST_F(FormQuestion, DeleteGivesTheTickedBoxesInTheOrderOfTheirPlaces) {
  Fichiers({"Pb_1.sdqi", "Pb_2.sdqi", "Pb_3.sdqi", "Pb_4.sdqi", "Pb_5.sdqi"});
  TForm2 dlg;
  PourInstantanes(dlg, SupprInstantane);
  const int r = Montrer(dlg, [](TForm2& d) {
    EXPECT_EQ(d.Caption(), "Choix d'un instantané à supprimer");
    AttendreTaille(d, 337, 279);
    AttendreBoutons(d, 248);
    EXPECT_EQ(platform::TLabel(Trouver(d, "Titre")).Caption(), "Supprimer un(ou plusieurs) instantané(s)");
    for (int i = 0; i < 5; ++i) {
      platform::TCheckBox b = Case(d, "BtCase_" + std::to_string(i));
      EXPECT_EQ(b.Caption(), "Pb_" + std::to_string(i + 1));
      EXPECT_EQ(b.Left(), 30);
      EXPECT_EQ(b.Top(), 30 + 24 * i);
      EXPECT_FALSE(b.Checked());
    }
    // Five snapshots give exactly five boxes.
    EXPECT_FALSE(Trouver(d, "BtCase_5"));
    Case(d, "BtCase_2").SetChecked(true);   // Pb_3 in the first place
    Case(d, "BtCase_0").SetChecked(true);   // Pb_1 in the second
    Case(d, "BtCase_1").SetChecked(true);   // Pb_2 in the third
    Case(d, "BtCase_0").SetChecked(false);  // the second place is free again
    Case(d, "BtCase_4").SetChecked(true);   // Pb_5 takes it
    Case(d, "BtCase_2").SetChecked(false);
  }, Fin::Ok);
  EXPECT_EQ(r, mrOk);
  // Places after the steps: Pb_3 took the first, Pb_1 the second and Pb_2 the third; Pb_1 freed
  // the second, Pb_5 took it, and Pb_3 freed the first. Read by place, that is Pb_5 then Pb_2.
  EXPECT_EQ(dlg.FicsASuppr, (Noms{"Pb_5", "Pb_2"}));
  AttendreSeulsBoutons(dlg);
}

TEST_F(FormQuestion, DeletingAllNineGivesAllNine) {
  Noms tous;
  for (int i = 1; i <= 9; ++i) tous.push_back("Pb_" + std::to_string(i) + ".sdqi");
  Fichiers(tous);
  TForm2 dlg;
  PourInstantanes(dlg, SupprInstantane);
  Montrer(dlg, [](TForm2& d) {
    // Ticking from 9 down gives Pb_9 the first place, so the result is the reverse of the sorted
    // order.
    for (int i = 8; i >= 0; --i) Case(d, "BtCase_" + std::to_string(i)).SetChecked(true);
  }, Fin::Ok);
  EXPECT_EQ(dlg.FicsASuppr,
            (Noms{"Pb_9", "Pb_8", "Pb_7", "Pb_6", "Pb_5", "Pb_4", "Pb_3", "Pb_2", "Pb_1"}));
}

TEST_F(FormQuestion, DeleteCancelledOrClosedGivesNothing) {
  Fichiers({"Pb_1.sdqi", "Pb_2.sdqi"});
  for (const Fin fin : {Fin::Annuler, Fin::CaseFermeture}) {
    TForm2 dlg;
    PourInstantanes(dlg, SupprInstantane);
    const int r = Montrer(dlg, [](TForm2& d) {
      Case(d, "BtCase_0").SetChecked(true);
      Case(d, "BtCase_1").SetChecked(true);
    }, fin);
    EXPECT_EQ(r, mrCancel);
    // Ticks made before Annuler or the close box leave the list empty.
    EXPECT_TRUE(dlg.FicsASuppr.empty());
    AttendreSeulsBoutons(dlg);
  }
}

// The first nine found, in the order the folder gives them, then sorted.
TEST_F(FormQuestion, MoreThanNineSnapshotsKeepsTheFirstNineFound) {
  Noms noms;
  // Made out of order, so that neither the order of making nor its reverse
  // is the sorted one.
  for (const char* n : {"Pb_7", "Pb-3", "Pb_3", "Pb_0", "Pb_8", "Pb-7", "Pb_2", "Pb_1", "Pb_5", "Pb_9", "Pb_6", "Pb_4"})
    noms.push_back(std::string(n) + ".sdqi");
  Fichiers(noms);
  Fichiers({"Pb.sdq", "Pb_1.txt", "Pb_22.sdqi"});
  Noms attendus;
  DIR* dir = opendir(dossier.c_str());
  ASSERT_TRUE(dir);
  while (const dirent* e = readdir(dir)) {
    const std::string n = e->d_name;
    // Redoes the listing by hand. A 9-byte name with "sdqi" after its fifth byte is a
    // four-character name, a dot and the extension, like Pb_7.sdqi. Pb_22.sdqi, Pb_1.txt, Pb.sdq,
    // "." and ".." do not match, and the first nine in readdir order are kept.
    if (n.size() == 9 && n.compare(5, 4, "sdqi") == 0 && attendus.size() < 9) attendus.push_back(n.substr(0, 4));
  }
  closedir(dir);
  std::sort(attendus.begin(), attendus.end());
  for (const int8_t mode : {ChoixInstantane, SupprInstantane}) {
    SCOPED_TRACE(int(mode));
    TForm2 dlg;
    PourInstantanes(dlg, mode);
    Montrer(dlg, [&](TForm2& d) {
      Noms vus;
      const std::string prefixe = mode == ChoixInstantane ? "BtRadio_" : "BtCase_";
      // Looking up to index 9 makes a tenth control show up as an extra name.
      for (int i = 0; i < 10; ++i)
        if (GtkWidget* w = Trouver(d, prefixe + std::to_string(i)))
          vus.push_back(gtk_button_get_label(GTK_BUTTON(w)));
      EXPECT_EQ(vus, attendus);
    }, Fin::Annuler);
  }
}

// Names with pattern characters, and a folder without snapshots.
TEST_F(FormQuestion, ProblemNamesAreComparedAsTheyStand) {
  struct Cas {
    const char* probleme;
    Noms fichiers;
    Noms attendus;
  };
  // Brackets, '*' and '?' must match only themselves. "Vide" has no snapshot at all, and Ok then
  // gives an empty name and an empty list.
  const Cas cas[] = {
      {"Vide", {"Vide.sdq", "Vide_1.txt"}, {}},
      {"Pb[1]", {"Pb[1].sdq", "Pb[1]_1.sdqi", "Pb1_1.sdqi"}, {"Pb[1]_1"}},
      {"P*b", {"P*b.sdq", "P*b_2.sdqi", "Pxxb_1.sdqi"}, {"P*b_2"}},
      {"P?b", {"P?b.sdq", "P?b_3.sdqi", "Pxb_1.sdqi"}, {"P?b_3"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.probleme);
    // Files build up in the same folder from case to case, and each problem name must see only its
    // own.
    Fichiers(c.fichiers);
    for (const int8_t mode : {ChoixInstantane, SupprInstantane}) {
      TForm2 dlg;
      PourInstantanes(dlg, mode, c.probleme);
      const int r = Montrer(dlg, [&](TForm2& d) {
        if (mode == ChoixInstantane) {
          EXPECT_EQ(CaptionsRadios(d), c.attendus);
          if (!c.attendus.empty()) Radio(d, 0).SetChecked(true);
        } else {
          if (!c.attendus.empty()) Case(d, "BtCase_0").SetChecked(true);
        }
        EXPECT_TRUE(Trouver(d, "Titre"));
        // The title, the two buttons, and one control for each snapshot.
        EXPECT_EQ(Enfants(d).size(), 3 + c.attendus.size()) << "title, buttons and one per snapshot";
      }, Fin::Ok);
      EXPECT_EQ(r, mrOk);
      const std::string premier = c.attendus.empty() ? "" : c.attendus.front();
      if (mode == ChoixInstantane) {
        EXPECT_EQ(dlg.GetFichierAOuvrir(), premier);
      } else {
        EXPECT_EQ(dlg.FicsASuppr, c.attendus);
      }
    }
  }
}

TEST_F(FormQuestion, AboutIsAWindowOfItsSizeWithoutResult) {
  for (const auto& [fin, resultat] : {std::pair{Fin::Ok, int(mrOk)}, std::pair{Fin::Annuler, int(mrCancel)},
                                      std::pair{Fin::CaseFermeture, int(mrCancel)}}) {
    TForm2 dlg;
    // The about mode is given a folder and an images path. Only the window, its size and the
    // result are checked.
    dlg.SetFichierDeBase("/usr/bin/");
    dlg.SetDossierImages(home.Path() + "/.carrelune/Images/");
    dlg.Tag = APropos;
    const int r = Montrer(dlg, [](TForm2& d) {
      EXPECT_EQ(d.Caption(), "A propos de Carrelune");
      AttendreTaille(d, 546, 297);
      AttendreBoutons(d, 248);
    }, fin);
    EXPECT_EQ(r, resultat);
    AttendreSeulsBoutons(dlg);
  }
}

// Lines of the comment: LF ends a line, CR is dropped; back as CR LF lines
// once edited, and byte for byte when left as it was.
TEST_F(FormQuestion, CommentLinesAndLineEnds) {
  struct Cas {
    std::string donne;
    Noms lignes;
    std::string rendu;
  };
  const Cas cas[] = {
      {"L1\r\nL2\r\n", {"L1", "L2"}, "L1\r\nL2\r\n"},
      {"a\n\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
      {"avant\rapres\r\n", {"avantapres"}, "avantapres\r\n"},
      {"sans fin", {"sans fin"}, "sans fin\r\n"},
      {"\n", {""}, "\r\n"},
      {"", {}, ""},
      {"\r\n\r\nfin", {"", "", "fin"}, "\r\n\r\nfin\r\n"},
      // Written elsewhere in Latin-1: shown, and given back, as UTF-8.
      {"caf\xE9\r\n", {"caf\xC3\xA9"}, "caf\xC3\xA9\r\n"},
  };
  for (const Cas& c : cas) {
    for (const bool modifie : {true, false}) {
      SCOPED_TRACE(c.donne + (modifie ? " edited" : " unchanged"));
      TForm2 dlg;
      dlg.SetMemo(c.donne);
      dlg.Tag = Commentaire;
      const int r = Montrer(dlg, [&](TForm2& d) {
        platform::TMemo memo(Trouver(d, "MonMemo"));
        EXPECT_EQ(memo.Lines(), c.lignes);
        // Appending marks the memo as edited; the "+" comes back as a line of its own with CR LF.
        if (modifie) memo.Append("+");
      }, Fin::Ok);
      EXPECT_EQ(r, mrOk);
      // Unchanged text is given back exactly as it was set, whatever its line ends.
      EXPECT_EQ(dlg.GetMemo(), modifie ? c.rendu + "+\r\n" : c.donne);
    }
  }
  // NULs are kept too when nothing was changed.
  const std::string nul("a\0b\r\n", 5);
  TForm2 dlg;
  dlg.SetMemo(nul);
  dlg.Tag = Commentaire;
  EXPECT_EQ(Montrer(dlg, [](TForm2&) {}, Fin::Ok), mrOk);
  EXPECT_EQ(dlg.GetMemo(), nul);
}

TEST_F(FormQuestion, CommentIsTypedAtTheKeyboard) {
  TForm2 dlg;
  dlg.SetMemo("L1\r\n");
  dlg.Tag = Commentaire;
  const int r = Montrer(dlg, [](TForm2& d) {
    EXPECT_EQ(d.Caption(), "Page de requête");
    AttendreTaille(d, 337, 279);
    AttendreBoutons(d, 248);
    platform::TLabel titre(Trouver(d, "Titre"));
    EXPECT_EQ(titre.Caption(), "Ajouter un commentaire");
    EXPECT_EQ(titre.Left(), 20);
    EXPECT_EQ(titre.Top(), 10);
    platform::TMemo memo(Trouver(d, "MonMemo"));
    EXPECT_EQ(memo.Left(), 10);
    EXPECT_EQ(memo.Top(), 40);
    EXPECT_EQ(memo.Width(), 300);
    EXPECT_EQ(memo.Height(), 200);
    GtkPolicyType h, v;
    gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(memo.Handle()), &h, &v);
    EXPECT_EQ(h, GTK_POLICY_NEVER);
    EXPECT_EQ(v, GTK_POLICY_AUTOMATIC);
    // The text view takes the focus, not the scrolled window that Handle() returns.
    gtk_widget_grab_focus(memo.TextView());
    GtkTextBuffer* buf = gtk_text_view_get_buffer(GTK_TEXT_VIEW(memo.TextView()));
    GtkTextIter fin;
    gtk_text_buffer_get_end_iter(buf, &fin);
    // The cursor goes after the line break ending L1, so "L2" starts a new line.
    gtk_text_buffer_place_cursor(buf, &fin);
    Taper(d, "L2");
    // Waits until the typed keys have reached the buffer's lines.
    EXPECT_TRUE(Attendre([&] { return memo.Lines() == Noms{"L1", "L2"}; }));
  }, Fin::Ok);
  EXPECT_EQ(r, mrOk);
  EXPECT_EQ(dlg.GetMemo(), "L1\r\nL2\r\n");
  AttendreSeulsBoutons(dlg);
}

TEST_F(FormQuestion, CommentEmptyOrAbandoned) {
  struct Cas {
    Fin fin;
    int resultat;
    std::string rendu;
  };
  // Ok with the memo emptied gives an empty string; Annuler and the close box give back the text
  // as it was set.
  const Cas cas[] = {
      {Fin::Ok, mrOk, ""},
      {Fin::Annuler, mrCancel, "L1\r\nL2\r\n"},
      {Fin::CaseFermeture, mrCancel, "L1\r\nL2\r\n"},
  };
  for (const Cas& c : cas) {
    TForm2 dlg;
    dlg.SetMemo("L1\r\nL2\r\n");
    dlg.Tag = Commentaire;
    const int r = Montrer(dlg, [](TForm2& d) {
      platform::TMemo memo(Trouver(d, "MonMemo"));
      gtk_widget_grab_focus(memo.TextView());
      // Character by character: a selection would hang on the display's
      // PRIMARY selection, which other programs may take at any time.
      Touche(d, GDK_Home, GDK_CONTROL_MASK);
      // Six presses, one for each character the buffer holds: its lines end with LF only.
      for (size_t i = 0; i < std::string("L1\nL2\n").size(); ++i) Touche(d, GDK_Delete);
      EXPECT_TRUE(Attendre([&] { return memo.Lines().empty(); }));
    }, c.fin);
    EXPECT_EQ(r, c.resultat);
    EXPECT_EQ(dlg.GetMemo(), c.rendu);
    AttendreSeulsBoutons(dlg);
  }
}

TEST_F(FormQuestion, DigitsFollowTheBoxesAndTheEnd) {
  using Chiffres = std::array<bool, 9>;
  const Chiffres aucun{};
  struct Cas {
    std::vector<int> coches;  // digits ticked, then unticked when negative
    bool decocherSeuls;
    Fin fin;
    int resultat;
    Chiffres chiffres;
    bool seuls;
  };
  // First case: 3, 7 and 5 are ticked, then 5 is unticked, which leaves indices 2 and 6.
  // BoutonSeul starts ticked, so unticking it gives false.
  const Cas cas[] = {
      {{3, 7, 5, -5}, true, Fin::Ok, mrOk, {false, false, true, false, false, false, true, false, false}, false},
      {{}, false, Fin::Ok, mrOk, aucun, true},
      {{1, 9}, false, Fin::Annuler, mrCancel, aucun, false},
      {{2}, true, Fin::CaseFermeture, mrCancel, aucun, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.coches.size());
    // What the last use left: the next one starts from nothing ticked.
    ChiffresASelectionner.fill(true);
    // Before Ok the flag holds the opposite of the expected value, so Ok must write it; before a
    // cancel it holds the expected value, so a cancel must leave it alone.
    ChiffresDoiventEtreSeuls = c.fin == Fin::Ok ? !c.seuls : c.seuls;
    TForm2 dlg;
    dlg.Tag = HighLightPlusieurs;
    const int r = Montrer(dlg, [&](TForm2& d) {
      for (const int chiffre : c.coches)
        Case(d, "BtCase_" + std::to_string(std::abs(chiffre) - 1)).SetChecked(chiffre > 0);
      if (c.decocherSeuls) Case(d, "BoutonSeul").SetChecked(false);
    }, c.fin);
    EXPECT_EQ(r, c.resultat);
    EXPECT_EQ(ChiffresASelectionner, c.chiffres);
    EXPECT_EQ(ChiffresDoiventEtreSeuls, c.seuls);
    AttendreSeulsBoutons(dlg);
  }
}

TEST_F(FormQuestion, DigitsFromTheKeyboardAndOkByEnter) {
  ChiffresASelectionner.fill(false);
  ChiffresDoiventEtreSeuls = false;
  TForm2 dlg;
  dlg.Tag = HighLightPlusieurs;
  const int r = Montrer(dlg, [](TForm2& d) {
    EXPECT_EQ(d.Caption(), "Sélectionner pls chiffres");
    AttendreTaille(d, 400, 100);
    AttendreBoutons(d, 70);
    platform::TLabel titre(Trouver(d, "Titre"));
    EXPECT_EQ(titre.Caption(), "Sélectionner un ou plusieurs chiffres");
    EXPECT_EQ(titre.Left(), 20);
    EXPECT_EQ(titre.Top(), 10);
    for (int i = 0; i < 9; ++i) {
      platform::TCheckBox b = Case(d, "BtCase_" + std::to_string(i));
      EXPECT_EQ(b.Caption(), std::to_string(i + 1));
      EXPECT_EQ(b.Left(), 20 + 40 * i);
      EXPECT_EQ(b.Top(), 30);
      EXPECT_FALSE(b.Checked());
    }
    platform::TCheckBox seul = Case(d, "BoutonSeul");
    EXPECT_EQ(seul.Caption(), "Seuls dans leur case");
    EXPECT_EQ(seul.Left(), 20);
    EXPECT_EQ(seul.Top(), 50);
    EXPECT_TRUE(seul.Checked());
    // Ok is the default button, so Enter confirms without a click.
    EXPECT_TRUE(d.BtOk().Default());
    // The user ticks digit 5 with the space bar, then confirms with Enter.
    platform::TCheckBox cinq = Case(d, "BtCase_4");
    gtk_widget_grab_focus(cinq.Handle());
    Touche(d, GDK_space);
    EXPECT_TRUE(Attendre([&] { return cinq.Checked(); }));
    Touche(d, GDK_Return);
  }, Fin::Rien);
  EXPECT_EQ(r, mrOk);
  EXPECT_EQ(ChiffresASelectionner, (std::array<bool, 9>{false, false, false, false, true, false, false, false, false}));
  // BoutonSeul was left ticked.
  EXPECT_TRUE(ChiffresDoiventEtreSeuls);
  AttendreSeulsBoutons(dlg);
}

TEST_F(FormQuestion, ASecondActivationBuildsNothing) {
  Fichiers({"Pb_1.sdqi", "Pb_2.sdqi", "Pb_3.sdqi"});
  TForm2 dlg;
  PourInstantanes(dlg, SupprInstantane);
  int activations = 0;
  Montrer(dlg, [&activations](TForm2& d) {
    Case(d, "BtCase_1").SetChecked(true);
    const std::set<GtkWidget*> avant = Enfants(d);
    const int premieres = activations;
    Focus(d, false);
    // Focus out then focus in sends one more activation.
    Focus(d, true);
    EXPECT_EQ(activations, premieres + 1) << "activated again";
    // Gives any deferred work from that activation time to run.
    Pump(20);
    EXPECT_EQ(Enfants(d), avant);
    EXPECT_TRUE(Case(d, "BtCase_1").Checked());
  }, Fin::Ok, &activations);
  // The box ticked before the refocus still counts at Ok.
  EXPECT_EQ(dlg.FicsASuppr, (Noms{"Pb_2"}));
}

TEST_F(FormQuestion, TheTimerIsStoppedAtCreation) {
  TForm2 dlg;
  EXPECT_FALSE(dlg.Timer1.Enabled());
  // A timer switched off by its own handler runs once, as the about box's does.
  platform::TTimer t;
  int appels = 0;
  t.SetInterval(20);
  t.SetOnTimer([&] {
    ++appels;
    t.SetEnabled(false);
  });
  EXPECT_TRUE(Attendre([&] { return appels > 0; }));
  // 150 ms with no second call shows that the timer stopped itself.
  Pump(150);
  EXPECT_EQ(appels, 1);
  t.SetEnabled(true);
  // Turning it on again runs it once more, after which it stops itself again.
  EXPECT_TRUE(Attendre([&] { return appels == 2; }));
}

}  // namespace
