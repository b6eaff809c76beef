/*
 * Drives the program's GTK windows from tests without a user. The recording responder answers
 * every message, confirmation and file box from queued answers, and `TempHome` points HOME and
 * XDG_CONFIG_HOME into a fresh folder. `Pump`, `Attendre` and `Dessine` run the main loop until
 * time passes, a condition holds or drawing settles. `Touche`, `Focus` and `FermerParLaCase` build
 * key, focus and close events and hand them straight to `gtk_main_do_event`. The fixtures install
 * the responder in SetUp, start the main form and pump until its first paint, and TearDown deletes
 * the form before removing the responder.
 */
#include "tests/workbench/harness.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/files.h"
#include "workbench/parametrage.h"
#include "workbench/parametrage_form.h"

namespace harness {

// Each box is recorded before it is answered. A file box takes the next queued path, and a
// confirmation the next queued result; either one gives Cancel once its queue is empty. Every
// other kind gets Ok, and `chosen` is written only when a file box answers Ok.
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

// These variables are process-wide, so each window built afterwards reads and writes its settings
// inside this folder.
TempHome::TempHome() : path_(dossier_.Chemin()) {
  setenv("HOME", path_.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (path_ + "/.config").c_str(), 1);
}

TempHome::~TempHome() = default;

void TempHome::WriteFile(const std::string& relative, const std::string& content) const {
  Ecrire(path_ + "/" + relative, content);
}

std::string TempHome::ReadFile(const std::string& relative) const { return Contenu(path_ + "/" + relative); }

// Events are drained every 2 ms until `ms` has elapsed, then once more. Even Pump(0) drains twice
// around one short sleep.
void Pump(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < end);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Pending redraws are forced and flushed, and the loop ends as soon as no event is left
// afterwards. It returns false if events keep arriving for 10 seconds.
bool Dessine() {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < fin) {
    gdk_window_process_all_updates();
    gdk_flush();
    if (!gtk_events_pending()) return true;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }
  return false;
}

// Only the address of the fixture's responder is handed over, so it must stay installed no longer
// than the fixture lives; TearDown below removes it last.
void WorkbenchTest::SetUp() { platform::SetDialogResponder(&responder); }

// The form is deleted while the responder is still installed, so any box it shows on closing is
// still answered and recorded.
void WorkbenchTest::TearDown() {
  CloseForm();
  platform::SetDialogResponder(nullptr);
}

void WorkbenchTest::StartForm(bool firstRun) {
  // The recent files are process-wide: a new process would start with none.
  MRU.fill("");
  // A later start is wanted but no settings store exists yet, so one throwaway form writes it
  // first and its boxes are forgotten.
  if (!firstRun && !platform::FileExists(home.RegistryPath())) {
    // A first start writes the store; the start under test is a later one.
    auto* first = new TForm1();
    delete first;
    responder.shown.clear();
  }
  form = new TForm1();
  form->Show();
  // Up to 200 pumps of 10 ms, about 2 seconds, for the flag to clear.
  for (int i = 0; i < 200 && PremierAffichage; ++i) Pump(10);
  ASSERT_FALSE(PremierAffichage) << "the window was never painted";
  Pump(20);
}

void WorkbenchTest::CloseForm() {
  // Deleting null does nothing, so this also runs when no form was started.
  delete form;
  form = nullptr;
  Pump(5);
}

// A grid shorter than 81 is padded with '.', and any character outside 1 to 9 leaves the cell
// empty and not fixed.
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
  // A cell showing anything but exactly one character reads as '.'.
  for (const auto& c : tabCase) g += c->GetAfficher().size() == 1 ? c->GetAfficher()[0] : '.';
  return g;
}

void AidesTest::SetUp() {
  WorkbenchTest::SetUp();
  StartForm();
  // What these tests check holds whatever the menus' state; the default
  // is assumed where a test does not say otherwise.
  parametrage::VerifSequentiels = true;
  responder.shown.clear();
}

void DossierProblemesTest::SetUp() {
  WorkbenchTest::SetUp();
  StartForm();
  dossier = home.Path() + "/Documents/Sudokus/Problemes/";
  platform::ForceDirectories(dossier);
}

void DossierProblemesTest::TearDown() {
  platform::SetModalFormHook(nullptr);
  WorkbenchTest::TearDown();
}

std::string Probleme(std::vector<std::string> debut, const std::string& commentaire) {
  // Pads with empty lines or cuts to exactly 81 lines, each ended by LF, and the comment follows
  // the last of them unterminated.
  debut.resize(81);
  std::string t;
  for (const std::string& l : debut) t += l + "\n";
  return t + commentaire;
}

bool Attendre(const std::function<bool()>& ok, int essais) {
  // At most `essais` pumps of 10 ms. The last check is made after the loop, so the value returned
  // is the state at return.
  for (int i = 0; i < essais && !ok(); ++i) Pump(10);
  return ok();
}

void Charger(const std::string& g) {
  ASSERT_EQ(g.size(), 81u);
  for (size_t n = 0; n < 81; ++n) {
    const char c = g[n];
    TCase& cell = *tabCase[n];
    if (c == '.') cell.SetAfficher("");
    else if (c >= 'a' && c <= 'i') cell.SetAfficher(std::string(1, char('1' + (c - 'a'))));
    else cell.SetAfficher(std::string(1, c));
    cell.SetFixe(c >= '1' && c <= '9');
    cell.SetIgnorer("");
    cell.fonctionAfficher();
  }
  // As the user sees it: the redraws wiped the cursor bar.
  tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOn);
  parametrage::ProblemeModifie = false;
}

// `d` indexes the table directly and must be 0 to 9.
uint16_t Chiffre(int d) {
  static const uint16_t codes[10] = {48, 49, 50, 51, 222, 53, 189, 55, 56, 57};
  return codes[d];
}

TCase& Case(int n) { return *tabCase[size_t(n)]; }

void Remplir(int n, const std::string& afficher, const std::string& ignorer, const std::string& couleurs) {
  TCase& c = Case(n);
  c.SetAfficher(afficher);
  c.SetIgnorer(ignorer);
  if (!couleurs.empty()) c.SetCouleurs(couleurs);
  c.fonctionAfficher();
}

int Compter(int n, platform::TColor couleur, int x0, int y0, int x1, int y1) {
  const platform::TPicture& p = Case(n).Img().Picture();
  int k = 0;
  // The rectangle is half-open, [x0, x1) by [y0, y1), and is not clipped to the picture.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) k += p.Pixel(x, y) == couleur ? 1 : 0;
  return k;
}

bool CouleurDans(TCase& c, platform::TColor couleur, int x0, int y0, int w, int h) {
  const platform::TPicture& p = c.Img().Picture();
  // Unlike Compter, the scan stops at the picture's edges.
  for (int y = y0; y < y0 + h && y < p.Height(); ++y)
    for (int x = x0; x < x0 + w && x < p.Width(); ++x)
      if (p.Pixel(x, y) == couleur) return true;
  return false;
}

bool CouleurDuCandidat(TCase& c, int d, platform::TColor couleur) {
  // Looks in the 12 by 16 box placed at the digit's drawing position.
  return CouleurDans(c, couleur, parametrage::PosXChiffre[size_t(d)], parametrage::PosYChiffre[size_t(d)], 12, 16);
}

bool CouleurDuCandidat(int n, int d, platform::TColor couleur) { return CouleurDuCandidat(Case(n), d, couleur); }

int NombreEntrees() {
  int k = 0;
  // Counts every slot of the undo array that is not empty, wherever it sits.
  for (const TDefaire& d : ADefaire) k += d.TypDefaire != parametrage::DfrRien ? 1 : 0;
  return k;
}

const TDefaire& Derniere() {
  // `nbADefaire` is the next slot, so the last entry is the one before it; at 0 it wraps to the
  // final slot of the ring.
  return ADefaire[size_t(nbADefaire == 0 ? MaxDefaire - 1 : nbADefaire - 1)];
}

void Touche(GtkWidget* fenetre, guint keyval, guint modifiers) {
  GdkKeymapKey* cles = nullptr;
  gint n = 0;
  // An ASSERT here fails and returns from Touche, so no event is sent for a key with no entry in
  // the keymap.
  ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &cles, &n) && n > 0)
      << gdk_keyval_name(keyval);
  const GdkKeymapKey cle = cles[0];
  g_free(cles);
  // Level 1 of a key is its shifted symbol, so Shift is added for it, as for '?' or an upper-case
  // letter.
  if (cle.level == 1) modifiers |= GDK_SHIFT_MASK;
  for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* ev = gdk_event_new(type);
    ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(fenetre)));
    ev->key.send_event = TRUE;
    ev->key.time = GDK_CURRENT_TIME;
    ev->key.state = modifiers;
    ev->key.keyval = keyval;
    ev->key.hardware_keycode = guint16(cle.keycode);
    ev->key.group = guint8(cle.group);
    // A control chord types no text.
    gchar texte[8] = {0};
    if (!(modifiers & GDK_CONTROL_MASK)) g_unichar_to_utf8(gdk_keyval_to_unicode(keyval), texte);
    ev->key.string = g_strdup(texte);
    ev->key.length = gint(strlen(texte));
    // Dispatched synchronously, without going through the display server. gdk_event_free drops the
    // window reference and the copied string.
    gtk_main_do_event(ev);
    gdk_event_free(ev);
  }
}

void Touche(platform::TForm& f, guint keyval, guint modifiers) { Touche(f.Window(), keyval, modifiers); }

void Focus(platform::TForm& f, bool entre) {
  GdkEvent* ev = gdk_event_new(GDK_FOCUS_CHANGE);
  ev->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(f.Window())));
  ev->focus_change.send_event = TRUE;
  // A focus-in makes the window active again, which is how a second activation is produced.
  ev->focus_change.in = entre;
  gtk_main_do_event(ev);
  gdk_event_free(ev);
}

void FermerParLaCase(platform::TForm& f) {
  // The same delete event the window manager sends when the close box is clicked.
  GdkEvent* ev = gdk_event_new(GDK_DELETE);
  ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(f.Window())));
  ev->any.send_event = TRUE;
  gtk_main_do_event(ev);
  gdk_event_free(ev);
}

Ecran::Ecran(GdkWindow* fenetre) {
  gdk_flush();
  // gdk_flush is called first so the copy includes what was last drawn. The pixbuf covers the
  // whole window from its origin.
  pixbuf_ = gdk_pixbuf_get_from_drawable(nullptr, fenetre, nullptr, 0, 0, 0, 0, gdk_window_get_width(fenetre),
                                         gdk_window_get_height(fenetre));
}

Ecran::Ecran(platform::TForm& f) : Ecran(gtk_widget_get_window(f.ClientArea().Handle())) {}

Ecran::~Ecran() {
  if (pixbuf_) g_object_unref(pixbuf_);
}

int Ecran::Largeur() const { return gdk_pixbuf_get_width(pixbuf_); }
int Ecran::Hauteur() const { return gdk_pixbuf_get_height(pixbuf_); }

platform::TColor Ecran::Pixel(int x, int y) const {
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf_) + y * gdk_pixbuf_get_rowstride(pixbuf_) +
                    x * gdk_pixbuf_get_n_channels(pixbuf_);
  // Red goes in the low byte, then green and blue. There is no bounds check, so x and y must lie
  // inside the capture.
  return platform::TColor(p[0]) | platform::TColor(p[1]) << 8 | platform::TColor(p[2]) << 16;
}

GtkWidget* Trouver(platform::TForm& f, const std::string& nom) {
  // Only direct children of the client area are searched. The first one with that name is
  // returned, or null when none matches.
  GList* enfants = gtk_container_get_children(GTK_CONTAINER(f.ClientArea().Handle()));
  GtkWidget* trouve = nullptr;
  for (GList* l = enfants; l && !trouve; l = l->next)
    if (nom == gtk_widget_get_name(GTK_WIDGET(l->data))) trouve = GTK_WIDGET(l->data);
  g_list_free(enfants);
  return trouve;
}

void ReglagesNonEnregistrables(const TempHome& home) {
  std::filesystem::remove_all(home.Path() + "/.config/carrelune");
  // A plain file takes the settings folder's place, so the folder cannot be created under it.
  home.WriteFile(".config/carrelune", "pas un dossier");
}

bool OuvrirPreferences(TForm1& form, const std::function<void(TForm3&)>& agir) {
  bool vu = false;
  // ASSERT_NE leaves only the hook. When `agir` did not end the form, Cancel ends it, so the
  // menu's modal call returns.
  platform::SetModalFormHook([&](platform::TForm& f) {
    auto* d = dynamic_cast<TForm3*>(&f);
    ASSERT_NE(d, nullptr);
    vu = true;
    agir(*d);
    if (d->ModalResult() == platform::mrNone) d->SetModalResult(platform::mrCancel);
  });
  form.Menu("MenuParametres").Click();
  // Cleared before pumping, so no later modal form reaches this hook, whose captures are going out
  // of scope.
  platform::SetModalFormHook(nullptr);
  Pump(10);
  return vu;
}

}  // namespace harness

// GUI tests need a display: without one they are skipped (77), never
// passed; under scripts/test, which sets CARRELUNE_ECRAN_EXIGE because its
// run has a display for them, they fail.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // gtk_init_check returns false when the display cannot be opened, even if DISPLAY is set.
  if (!std::getenv("DISPLAY") || !gtk_init_check(&argc, &argv)) {
    const char* exige = std::getenv("CARRELUNE_ECRAN_EXIGE");
    if (exige && *exige) {
      std::fprintf(stderr, "FAILED: no display, and this run needs one (CARRELUNE_ECRAN_EXIGE)\n");
      return 1;
    }
    std::fprintf(stderr, "no display: workbench tests skipped\n");
    return 77;
  }
  return RUN_ALL_TESTS();
}
