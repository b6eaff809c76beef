// What the user sees at any window width, read back from the screen: the
// preferences dialog keeps every control visible and clickable above its two
// font monitors, however large the cells make them; each caption of the
// dialog ends before the control to its right; the main window centres its
// grid in the width it really has, and its cells follow a colour changed in
// the preferences at once.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"
#include "workbench/parametrage_form.h"

using namespace harness;
using namespace parametrage;
using platform::TColor;

namespace {

int Ecart(TColor a, TColor b) {
  int e = 0;
  for (int s = 0; s < 24; s += 8) e = std::max(e, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
  return e;
}

GdkRectangle Rect(GtkWidget* w) {
  GtkAllocation a;
  gtk_widget_get_allocation(w, &a);
  return a;
}

bool Chevauche(const GdkRectangle& a, const GdkRectangle& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Nom(GtkWidget* w) {
  const char* n = gtk_buildable_get_name(GTK_BUILDABLE(w));
  return n ? n : gtk_widget_get_name(w);
}

// Every control of the dialog, those of the colour panel included, but not
// the two monitors, which stand behind them.
std::vector<GtkWidget*> Controles(TForm3& d) {
  std::vector<GtkWidget*> v;
  for (GtkWidget* fixe : {d.ClientArea().Handle(), d.Widget("Panel1Champs")}) {
    GList* enfants = gtk_container_get_children(GTK_CONTAINER(fixe));
    for (GList* l = enfants; l; l = l->next) {
      GtkWidget* w = GTK_WIDGET(l->data);
      if (w != d.MoniteurGrand().Handle() && w != d.MoniteurPetit().Handle() && gtk_widget_get_visible(w))
        v.push_back(w);
    }
    g_list_free(enfants);
  }
  return v;
}

// Lets the windows draw what they have pending.
void Redessiner() { ASSERT_TRUE(Dessine()) << "the windows never stopped drawing"; }

class EcranTest : public WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    // A blinking text cursor would differ from one screenshot to the next.
    g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
    StartForm();
    responder.shown.clear();
  }
  void TearDown() override {
    platform::SetModalFormHook(nullptr);
    WorkbenchTest::TearDown();
  }
  // Opens the dialog through its menu item; `agir` works in it and ends it.
  void Ouvrir(const std::function<void(TForm3&)>& agir) {
    ASSERT_TRUE(OuvrirPreferences(*form, agir)) << "the dialog was not shown";
  }
  // The user types a window width in the dialog and presses Ok.
  void ChangerLargeur(int largeur) {
    Ouvrir([&](TForm3& d) {
      d.Champ("txtTailleFenetre").SetText(std::to_string(largeur));
      d.btOk().Click();
    });
    ASSERT_EQ(TailleHorizontaleForm, largeur);
  }
};

}  // namespace

// --- The preferences dialog ------------------------------------------------------

// Wherever a control draws, it shows above the monitors: painting them black,
// then white, changes none of its pixels. At 3000 a click through the X
// server on "Ok", which the big-digit monitor spans, closes the dialog and
// commits.
TEST_F(EcranTest, MonitorsStayBehindEveryControlAtAnyWidth) {
  const struct {
    int largeur;
    const char* recouvert;  // a control that a monitor spans
  } cas[] = {{551, "Label31"}, {1153, "EditLargeurCase"}, {3000, "btOk"}};
  // The pointer rests away from the dialog: a lit button would change.
  ASSERT_EQ(std::system("xdotool mousemove --sync 0 0"), 0) << "xdotool is needed";
  for (const auto& c : cas) {
    SCOPED_TRACE(c.largeur);
    if (c.largeur != TailleHorizontaleForm) ChangerLargeur(c.largeur);
    ASSERT_EQ(DimCase, DimCasePourLargeur(c.largeur));
    const bool cliquer = c.largeur == 3000;
    GtkWidget* fenetre = nullptr;
    Ouvrir([&](TForm3& d) {
      fenetre = d.Window();
      g_object_add_weak_pointer(G_OBJECT(fenetre), reinterpret_cast<gpointer*>(&fenetre));
      Redessiner();
      GdkWindow* zone = gtk_widget_get_window(d.ClientArea().Handle());
      const GdkRectangle grand = Rect(d.MoniteurGrand().Handle());
      const GdkRectangle petit = Rect(d.MoniteurPetit().Handle());
      EXPECT_EQ(grand.width, DimCase);
      EXPECT_EQ(petit.height, DimCase);
      const GdkRectangle recouvert = Rect(d.Widget(c.recouvert));
      EXPECT_TRUE(Chevauche(grand, recouvert) || Chevauche(petit, recouvert)) << "the case shows nothing";
      // Shots once the dialog has the focus, which draws the focus ring.
      harness::Attendre([&] { return gtk_window_is_active(GTK_WINDOW(d.Window())) != FALSE; }, 100);
      Redessiner();
      d.MoniteurGrand().SetVisible(false);
      d.MoniteurPetit().SetVisible(false);
      Redessiner();
      Ecran sans(zone);
      d.MoniteurGrand().SetVisible(true);
      d.MoniteurPetit().SetVisible(true);
      // The monitors painted all black, then all white: a pixel that follows
      // them is the monitor's, whatever control should stand there.
      auto peindre = [&](TColor couleur) {
        for (platform::TImage* m : {&d.MoniteurGrand(), &d.MoniteurPetit()}) {
          platform::TPicture& cv = m->Canvas();
          cv.BrushColor = couleur;
          cv.BrushSolid = true;
          cv.FillRect(0, 0, cv.Width(), cv.Height());
        }
        Redessiner();
      };
      peindre(platform::clBlack);
      Ecran noir(zone);
      peindre(platform::clWhite);
      Ecran blanc(zone);
      // The monitors are on screen where no control stands.
      const TColor fond = d.Color();
      const int mx = std::min(grand.x + grand.width, d.MoniteurPetit().Left()) - 2, my = grand.y + 2;
      EXPECT_EQ(noir.Pixel(mx, my), platform::clBlack);
      EXPECT_EQ(blanc.Pixel(mx, my), platform::clWhite);
      EXPECT_LT(Ecart(sans.Pixel(mx, my), fond), 8);
      // Wherever a control draws, what shows is the control's: a label's
      // letters stand on the monitor, the gaps between them show it.
      for (GtkWidget* w : Controles(d)) {
        const GdkRectangle r = Rect(w);
        int encre = 0, caches = 0;
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, sans.Hauteur()); ++y)
          for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, sans.Largeur()); ++x) {
            if (Ecart(sans.Pixel(x, y), fond) <= 55) continue;
            ++encre;
            if (Ecart(noir.Pixel(x, y), blanc.Pixel(x, y)) > 200) ++caches;
          }
        EXPECT_GT(encre, 0) << Nom(w) << " draws nothing";
        EXPECT_EQ(caches, 0) << Nom(w) << " is covered";
      }
      if (!cliquer) {
        d.btAnnuler().Click();
        return;
      }
      d.Champ("EditLargeurCase").SetText("99");
      gint ox = 0, oy = 0;
      gdk_window_get_origin(zone, &ox, &oy);
      const GdkRectangle ok = Rect(d.btOk().Handle());
      const std::string clic = "xdotool mousemove --sync " + std::to_string(ox + ok.x + ok.width / 2) + " " +
                               std::to_string(oy + ok.y + ok.height / 2) + " click 1";
      ASSERT_EQ(std::system(clic.c_str()), 0);
      EXPECT_TRUE(harness::Attendre([&] { return d.ModalResult() != platform::mrNone; }))
          << "the click did not reach Ok";
      EXPECT_EQ(d.ModalResult(), platform::mrOk);
    });
    EXPECT_EQ(fenetre, nullptr) << "the dialog is still there";
    if (fenetre) g_object_remove_weak_pointer(G_OBJECT(fenetre), reinterpret_cast<gpointer*>(&fenetre));
    if (cliquer) {
      EXPECT_EQ(PrtLargeurCase, 99);
      platform::TRegistry reg;
      ASSERT_TRUE(reg.OpenKey("Software\\CarreluneLaz", false));
      EXPECT_EQ(reg.ReadInteger("PrtLargeurCase").value_or(0), 99);
    } else {
      EXPECT_EQ(PrtLargeurCase, DftPrtLargeurCase);
    }
  }
  std::system("xdotool mousemove 0 0");
}

// Every caption, glyph by glyph as Pango lays it out, inks nothing under
// another control nor outside its own container.
TEST_F(EcranTest, EveryCaptionEndsBeforeTheNextControl) {
  Ouvrir([](TForm3& d) {
    Redessiner();
    const std::vector<GtkWidget*> controles = Controles(d);
    int etiquettes = 0;
    for (GtkWidget* w : controles) {
      if (!GTK_IS_LABEL(w)) continue;
      ++etiquettes;
      const std::string nom = Nom(w);
      GtkWidget* parent = gtk_widget_get_parent(w);
      const GdkRectangle cadre = Rect(parent);
      gint lx = 0, ly = 0;
      gtk_label_get_layout_offsets(GTK_LABEL(w), &lx, &ly);
      PangoLayoutIter* it = pango_layout_get_iter(gtk_label_get_layout(GTK_LABEL(w)));
      do {
        PangoRectangle encre, logique;
        pango_layout_iter_get_cluster_extents(it, &encre, &logique);
        pango_extents_to_pixels(&encre, nullptr);
        if (encre.width <= 0 || encre.height <= 0) continue;
        const GdkRectangle g = {lx + encre.x, ly + encre.y, encre.width, encre.height};
        const int index = pango_layout_iter_get_index(it);
        const std::string glyphe = std::string(gtk_label_get_text(GTK_LABEL(w))).substr(size_t(index), 1);
        EXPECT_TRUE(g.x >= cadre.x && g.y >= cadre.y && g.x + g.width <= cadre.x + cadre.width &&
                    g.y + g.height <= cadre.y + cadre.height)
            << nom << " '" << glyphe << "' leaves its container";
        for (GtkWidget* autre : controles)
          if (autre != w && autre != parent && !gtk_widget_is_ancestor(w, autre)) {
            EXPECT_FALSE(Chevauche(g, Rect(autre)))
                << nom << " '" << glyphe << "' (byte " << index << ") lies under " << Nom(autre);
          }
      } while (pango_layout_iter_next_cluster(it));
      pango_layout_iter_free(it);
    }
    EXPECT_EQ(etiquettes, 31);
    d.btAnnuler().Click();
  });
}

// --- The main window -------------------------------------------------------------

// The grid, found on the screen as what is neither the window's colour nor
// anything else, stands centred in the width the client area has on screen,
// also where the menu bar keeps the window wider than its setting.
TEST_F(EcranTest, GridCentredInTheRealClientWidth) {
  for (const int largeur : {93, 300, 700}) {
    SCOPED_TRACE(largeur);
    ChangerLargeur(largeur);
    const int G = TailleGrille(DimCase);
    ASSERT_TRUE(harness::Attendre([&] { return form->ClientWidth() == form->SettledClientWidth(); }));
    Redessiner();
    Ecran e(gtk_widget_get_window(form->ClientArea().Handle()));
    const int reelle = e.Largeur();
    GtkRequisition barre;
    gtk_widget_size_request(form->Widget("MainMenu1"), &barre);
    EXPECT_EQ(reelle, std::max(largeur, barre.width));
    if (largeur < 700) {
      EXPECT_GT(reelle, largeur) << "the menu bar no longer widens the window";
    }
    const TColor fond = form->Color();
    const int y = MargeHaute + G / 2;
    int gauche = -1, droite = -1;
    for (int x = 0; x < reelle; ++x)
      if (Ecart(e.Pixel(x, y), fond) > 8) {
        if (gauche < 0) gauche = x;
        droite = x;
      }
    ASSERT_GE(gauche, 0) << "no grid on the screen";
    EXPECT_EQ(droite - gauche + 1, G);
    EXPECT_EQ(gauche, (reelle - G) / 2 + 3);
    // The two margins differ only by the 3 pixels the grid is moved right.
    const int ecart = gauche - (reelle - 1 - droite);
    EXPECT_TRUE(ecart == 5 || ecart == 6) << gauche << " " << droite;
  }
}

// A colour changed in the preferences shows at once on the cells already on
// the screen, not only on those drawn afterwards.
TEST_F(EcranTest, AColourChangedInThePreferencesShowsOnTheCellsOnTheScreen) {
  Remplir(41, "137");  // candidates, in their colour setting
  Redessiner();
  // Pixels of exactly `couleur` where cell n stands on the screen.
  auto surLaCase = [&](int n, TColor couleur) {
    Ecran e(gtk_widget_get_window(form->ClientArea().Handle()));
    const int x0 = MargeGauche + Case(n).Img().Left(), y0 = MargeHaute + Case(n).Img().Top();
    int compte = 0;
    for (int y = y0; y < y0 + DimCase; ++y)
      for (int x = x0; x < x0 + DimCase; ++x) compte += e.Pixel(x, y) == couleur;
    return compte;
  };
  const TColor avant = TColor(CouleurPetit), rouge = 0x0000FF;
  ASSERT_GT(surLaCase(41, avant), 0);
  ASSERT_EQ(surLaCase(41, rouge), 0);
  Ouvrir([](TForm3& d) {
    d.ChampCouleur(2).SetText("$FF0000");
    d.btOk().Click();
  });
  ASSERT_EQ(CouleurPetit, int32_t(rouge));
  Redessiner();
  EXPECT_GT(surLaCase(41, rouge), 0);
  EXPECT_EQ(surLaCase(41, avant), 0);
}
