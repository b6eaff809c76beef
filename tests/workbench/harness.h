// What every workbench test needs: its own home folder, a responder that
// answers the boxes and records them, and a real main window on the display.
#pragma once
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "tests/commun/fichiers.h"
#include "workbench/tableau.h"

class TForm3;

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
  commun::DossierTemporaire dossier_;
  std::string path_;
};

// Handles every pending event, then waits a little for more, at most `ms`.
void Pump(int ms = 50);
// Lets the windows draw everything they have to: until the X server, after a
// round trip, has no event left to send and GTK nothing left to do (a
// resize, a redraw). Then the screen shows what the windows hold. False when
// they never settle within the time-out.
bool Dessine();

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

// The solving-aid tests: a started window, no box shown yet, and the
// sequential guard on.
class AidesTest : public WorkbenchTest {
protected:
  void SetUp() override;
};

// A valid puzzle of 30 givens, row by row ('.' empty): the example puzzle of
// the Wikipedia article "Sudoku" (image by Tim Stellmach, public domain).
inline constexpr char kGrilleExemple[] =
    "53..7...."
    "6..195..."
    ".98....6."
    "8...6...3"
    "4..8.3..1"
    "7...2...6"
    ".6....28."
    "...419..5"
    "....8..79";

// The problem-file tests: a started window and an existing problem folder,
// with the modal-form hook a test may set always taken down again.
class DossierProblemesTest : public WorkbenchTest {
protected:
  void SetUp() override;
  void TearDown() override;
  std::string dossier;  // ends with '/'
};

using commun::Contenu;
using commun::Ecrire;
using commun::Fichiers;
// A problem file: the first cell lines given, the others empty, then the comment.
std::string Probleme(std::vector<std::string> debut, const std::string& commentaire = "");

// Waits, handling events, until `ok` holds (at most `essais` rounds of 10 ms).
bool Attendre(const std::function<bool()>& ok, int essais = 300);

// One line of 81 characters, row by row: '.' an empty cell, '1'-'9' a given,
// 'a'-'i' the digits 1-9 placed by the user, any other character put as it is
// into a cell of the user's (as a hand-edited problem file can).
void Charger(const std::string& g);

// User key codes of the default key settings.
constexpr uint16_t kBksp = 8, kTab = 9, kX = 88, kPlus = 187;
// Main-keyboard digit d as the default settings know it (4 and 6 are not 52 and 54).
uint16_t Chiffre(int d);

// Cell n itself, not a copy: the tests set it and read its picture in place.
TCase& Case(int n);
// Sets a cell's digits and exclusions (and colour codes when given), then redraws it.
void Remplir(int n, const std::string& afficher, const std::string& ignorer = "",
             const std::string& couleurs = "");
// Pixels of exactly `couleur` in the rectangle [x0, x1) x [y0, y1) of a cell.
int Compter(int n, platform::TColor couleur, int x0 = 0, int y0 = 0, int x1 = 52, int y1 = 52);
// Does the cell's picture hold a pixel of exactly this colour in the box
// (the whole picture by default)?
bool CouleurDans(TCase& c, platform::TColor couleur, int x0 = 0, int y0 = 0, int w = 1 << 20,
                 int h = 1 << 20);
// The same, in the box in which candidate d is drawn.
bool CouleurDuCandidat(TCase& c, int d, platform::TColor couleur);
bool CouleurDuCandidat(int n, int d, platform::TColor couleur);

// The undo entries in use, and the latest one.
int NombreEntrees();
const TDefaire& Derniere();

// Events as GTK receives them from the X server, delivered to one window
// alone: other tests share the display and its keyboard focus.
// A key pressed and released, with the hardware code that key bindings look
// up; Shift is added when the keymap needs it for `keyval`.
void Touche(GtkWidget* fenetre, guint keyval, guint modifiers = 0);
void Touche(platform::TForm& f, guint keyval, guint modifiers = 0);
// The focus entering (or leaving) the window.
void Focus(platform::TForm& f, bool entre);
// The close box: the window manager's delete request.
void FermerParLaCase(platform::TForm& f);

// The pixels of a window as the X server shows them when it is made.
class Ecran {
public:
  explicit Ecran(GdkWindow* fenetre);
  explicit Ecran(platform::TForm& f);  // its client area
  ~Ecran();
  Ecran(const Ecran&) = delete;
  Ecran& operator=(const Ecran&) = delete;
  bool Valide() const { return pixbuf_ != nullptr; }
  int Largeur() const;
  int Hauteur() const;
  platform::TColor Pixel(int x, int y) const;

private:
  GdkPixbuf* pixbuf_ = nullptr;
};

// The control of this name among those put straight on the form's client
// area (where the forms add their run-time controls); null when none is.
GtkWidget* Trouver(platform::TForm& f, const std::string& nom);

// Opens the preferences dialog through its menu item and runs `agir` in it,
// which ends it; a failed assertion leaves `agir` early, so the dialog is
// cancelled when `agir` left it open. Whether the dialog was shown.
bool OuvrirPreferences(TForm1& form, const std::function<void(TForm3&)>& agir);

// From now on no settings can be written, as with a settings folder on a
// read-only or full disk, whoever runs the test: the folder's place is
// taken by a file.
void ReglagesNonEnregistrables(const TempHome& home);

}  // namespace harness
