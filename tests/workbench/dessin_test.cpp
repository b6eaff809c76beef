// What the grid looks like on the screen: the client area rendered through
// its real expose handlers (the panel, the cells, the row and column labels)
// and compared pixel for pixel with reference images kept in the fixtures.
// The grid holds givens, placed digits, candidates in every colour code,
// excluded candidates, a stroke and the cursor.
//
// Set CARRELUNE_DESSIN_ECRIRE to a folder to write the images this run makes
// there (a mismatch also writes them, next to the test, for a look).
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"

using namespace harness;
using namespace parametrage;

namespace {

// Rows of the grid as typed in problem files: '.' empty, '1'-'9' a given,
// 'a'-'i' a placed digit.
constexpr char kChiffres[] =
    "5.a..7..."
    "...1.b..."
    ".9..c...6"
    "8........"
    "........."
    "........."
    ".6....2.."
    "...4.9..5"
    "....8...i";

void RemplirLaGrille() {
  Charger(kChiffres);
  // Candidates in each colour code, the two without a colour of their own
  // ("8", "9") included, and in every place of the 3 x 3 block.
  Remplir(1, "123456789", "", "012345678");
  Remplir(3, "123456789", "", "789012345");
  Remplir(4, "23456789", "", "98765432");
  Remplir(8, "13579", "", "12345");
  Remplir(9, "2468", "", "6702");
  // Excluded candidates are not drawn, an excluded placed digit is.
  Remplir(10, "12345", "24", "00000");
  Remplir(11, "7", "7");
  Remplir(30, "1289", "", "3333");
  Remplir(31, "36", "", "11");
  Remplir(40, "147", "", "257");
  Remplir(41, "5689", "3", "4444");
  Remplir(50, "19", "", "66");
  Remplir(70, "123", "", "777");
  tabCase[22]->Barrer();
  tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOff);
  CaseActive = 40;
  tabCase[40]->Set_Coordonnees(30, 20);
  tabCase[40]->Set_Cursor(TCaseOn);
}

std::string Fixtures() { return std::string(DESSIN_FIXTURES) + "/"; }

// The client area as its expose handlers paint it, wherever the window is.
GdkPixbuf* Rendu(TForm1& f) {
  GtkWidget* zone = f.ClientArea().Handle();
  GdkPixmap* pm = gtk_widget_get_snapshot(zone, nullptr);
  if (!pm) return nullptr;
  gint w = 0, h = 0;
  gdk_drawable_get_size(GDK_DRAWABLE(pm), &w, &h);
  GdkPixbuf* pb = gdk_pixbuf_get_from_drawable(nullptr, GDK_DRAWABLE(pm), nullptr, 0, 0, 0, 0, w, h);
  g_object_unref(pm);
  return pb;
}

// The first differing pixel, "" when the two images are the same.
std::string Ecart(GdkPixbuf* a, GdkPixbuf* b) {
  const int w = gdk_pixbuf_get_width(a), h = gdk_pixbuf_get_height(a);
  if (w != gdk_pixbuf_get_width(b) || h != gdk_pixbuf_get_height(b))
    return "size " + std::to_string(w) + "x" + std::to_string(h) + " against " +
           std::to_string(gdk_pixbuf_get_width(b)) + "x" + std::to_string(gdk_pixbuf_get_height(b));
  const int na = gdk_pixbuf_get_n_channels(a), nb = gdk_pixbuf_get_n_channels(b);
  const guchar* pa = gdk_pixbuf_get_pixels(a);
  const guchar* pb = gdk_pixbuf_get_pixels(b);
  int differents = 0;
  std::string premier;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const guchar* u = pa + y * gdk_pixbuf_get_rowstride(a) + x * na;
      const guchar* v = pb + y * gdk_pixbuf_get_rowstride(b) + x * nb;
      if (u[0] != v[0] || u[1] != v[1] || u[2] != v[2]) {
        if (differents++ == 0) premier = "first at " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  return differents == 0 ? "" : std::to_string(differents) + " pixels differ, " + premier;
}

void Comparer(TForm1& f, const std::string& nom) {
  GdkPixbuf* rendu = Rendu(f);
  ASSERT_NE(rendu, nullptr) << "no snapshot of the client area";
  if (const char* dossier = std::getenv("CARRELUNE_DESSIN_ECRIRE"))
    gdk_pixbuf_save(rendu, (std::string(dossier) + "/" + nom).c_str(), "png", nullptr, nullptr);
  GError* err = nullptr;
  GdkPixbuf* reference = gdk_pixbuf_new_from_file((Fixtures() + nom).c_str(), &err);
  ASSERT_NE(reference, nullptr) << (err ? err->message : "") << ": " << Fixtures() + nom;
  const std::string ecart = Ecart(rendu, reference);
  if (!ecart.empty()) gdk_pixbuf_save(rendu, ("rendu-" + nom).c_str(), "png", nullptr, nullptr);
  EXPECT_EQ(ecart, "") << nom << " (this run's image: rendu-" << nom << ")";
  g_object_unref(reference);
  g_object_unref(rendu);
}

class DessinTest : public WorkbenchTest {};

TEST_F(DessinTest, TheGridLooksAsItAlwaysHas) {
  StartForm();
  RemplirLaGrille();
  Pump(20);
  AfficherlettresChiffres = false;
  Comparer(*form, "grille.png");
  AfficherlettresChiffres = true;
  Comparer(*form, "grille-etiquettes.png");
}

// Other fonts and sizes: the big digits and the candidates as the
// preferences can set them, bold on where the defaults have it off.
TEST_F(DessinTest, OtherFontsLookAsTheyAlwaysHave) {
  StartForm();
  PoliceGrandCaracteres = "DejaVu Serif";
  TailPoliceGrand = 26;
  BoldGrand = true;
  PolicePetitCaracteres = "DejaVu Sans";
  TailPolicePetit = 10;
  BoldPetit = false;
  RemplirLaGrille();
  Pump(20);
  AfficherlettresChiffres = false;
  Comparer(*form, "grille-polices.png");
}

}  // namespace
