#include "platform/printer.h"

#include <cairo-ps.h>
#include <cairo.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/dialogs.h"
#include "platform/echange_impression.h"

namespace platform {

using namespace echange;

// What one print learns of the print server: the queues with the user's
// options for each, then, for the job, its connection and the chosen queue's
// details. Shared with the step that uses it, so that a step left to end on
// its own still holds what it uses.
class TPrinterSession {
public:
  explicit TPrinterSession(const Cups& c) : dests(c) {}
  ~TPrinterSession() {
    if (info) dests.c.FreeDestInfo(info);
  }
  TPrinterSession(const TPrinterSession&) = delete;
  TPrinterSession& operator=(const TPrinterSession&) = delete;

  Serveur serveur;
  Dests dests;
  // The server names a default queue ("" when none) ...
  std::string parDefaut;
  // ... or could not be asked which, and why.
  std::string defautInconnu;

  // The job: its deadline, connection and queue.
  Echeance echeance;
  std::shared_ptr<Coupures> coupures;
  std::unique_ptr<Connexion> connexion;
  cups_dinfo_t* info = nullptr;
  std::string queue;
  int width = 0, length = 0;
};

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The page is laid out in dots of 300 per inch whatever the printer's own
// resolution: sizes and positions are meant at that resolution, and the job,
// being PostScript, is scaled to the printer. A page at 600 dots per inch
// would otherwise shrink the grid to half its size while the digits keep
// their size in points.
constexpr int kDpi = 300;
// A4, for a queue that does not tell its paper.
constexpr int kDefaultWidth = 21000, kDefaultLength = 29700;  // hundredths of a millimetre

int ToPixels(int hundredthsOfMm) { return int(int64_t(hundredthsOfMm) * kDpi / 2540); }
// The paper in whole points, as the driver and the PostScript state it.
int ToPoints(int hundredthsOfMm) { return int(std::lround(hundredthsOfMm * 72.0 / 2540)); }

// A paper by its name as a user or a driver writes it: PWG ("iso_a4_210x297mm"),
// legacy ("a4") or PPD ("A4"), in any case.
const pwg_media_t* Papier(const Cups& c, const std::string& name) {
  if (name.empty()) return nullptr;
  // Lower case is the legacy names' ("a4", "letter"), upper case or a
  // capital first the PPD names' ("A4", "Letter").
  std::string lower = name, upper = name;
  for (char& ch : lower) ch = char(g_ascii_tolower(ch));
  for (char& ch : upper) ch = char(g_ascii_toupper(ch));
  std::string capital = lower;
  capital[0] = char(g_ascii_toupper(capital[0]));
  for (const std::string& n : {name, lower, upper, capital}) {
    if (const pwg_media_t* m = c.MediaForPWG(n.c_str())) return m;
    if (const pwg_media_t* m = c.MediaForLegacy(n.c_str())) return m;
    if (const pwg_media_t* m = c.MediaForPPD(n.c_str())) return m;
  }
  return nullptr;
}

}  // namespace

bool PaperSize(const std::string& name, int& width, int& length) {
  const pwg_media_t* m = Papier(Lib(), name);
  if (!m) return false;
  width = m->width;
  length = m->length;
  return true;
}

// Records on the page of the document being printed, in printer pixels.
class TPrinterCanvas : public TCanvas {
public:
  TPrinterCanvas() { BrushSolid = false; }
  cairo_surface_t* surface = nullptr;

protected:
  cairo_t* Begin() override { return surface ? cairo_create(surface) : nullptr; }
  void End(cairo_t* cr, int, int, int, int) override { cairo_destroy(cr); }
  int PixelsPerInch() const override { return kDpi; }
};

TPrinter::TPrinter() : canvas_(new TPrinterCanvas) {}

TPrinter::~TPrinter() {
  if (surface_) cairo_surface_destroy(surface_);
}

void TPrinter::Lister() {
  const Cups& c = Lib();
  auto s = std::make_shared<TPrinterSession>(c);
  s->serveur = LeServeur(c);
  // No job to cancel after the queue list: it has the whole deadline.
  const Echeance e;
  auto coupures = std::make_shared<Coupures>();
  const bool fini = HorsDuFil(coupures, e.Fin(true), [s, coupures, e] {
    const Cups& c = s->dests.c;
    Adopter(c, s->serveur);
    Dests& d = s->dests;
    auto cx = std::make_unique<Connexion>(c, s->serveur, coupures, e, true);
    // A first connection left silent leaves time to ask on a second one.
    cx->Patience(kDelaiImpression / 2);
    // An empty list is an answer only when the server gave it: a server
    // with no queue says "not found".
    cx = Demander(std::move(cx), e, coupures, [&d, &c](Connexion& cx) {
      if (d.list) c.FreeDests(d.n, d.list);
      d.list = nullptr;
      d.n = c.GetDests2(cx.http, &d.list);
      const ipp_status_t st = c.LastErrorCode();
      return !(d.n == 0 && (cx.Expiree() || (st > IPP_STATUS_OK_EVENTS_COMPLETE && st != IPP_STATUS_ERROR_NOT_FOUND)));
    });
    if (d.n == 0 && (cx->Expiree() || (c.LastErrorCode() > IPP_STATUS_OK_EVENTS_COMPLETE &&
                                      c.LastErrorCode() != IPP_STATUS_ERROR_NOT_FOUND)))
      throw EPrinter(cx->Erreur("Impossible de lire la liste des imprimantes"));
    if (d.n == 0)
      throw EPrinter("Aucune imprimante n'est disponible sur le serveur d'impression « " + s->serveur.nom + " » : " +
                     c.LastError());
    s->parDefaut = d.Default();
    if (!s->parDefaut.empty()) return;
    // The list names no default: either the server has none, or the
    // question was lost on the way. Asked again, to tell which.
    bool appris = false;
    cx = Demander(std::move(cx), e, coupures, [&](Connexion& cx) {
      const char* nom = c.GetDefault2(cx.http);
      if (nom) s->parDefaut = nom;
      appris = nom || c.LastErrorCode() == IPP_STATUS_ERROR_NOT_FOUND;
      return appris;
    });
    if (!appris)
      s->defautInconnu = cx->Erreur("L'imprimante par défaut du serveur n'a pas pu être connue");
  });
  if (!fini)
    throw EPrinter("Impossible de lire la liste des imprimantes : le serveur d'impression « " + s->serveur.nom +
                   " » n'a pas répondu à temps (" + g_strerror(ETIMEDOUT) + ", après " + Secondes(e.Ecoule()) +
                   " s d'attente)");
  session_ = s;
}

std::vector<std::string> TPrinter::Printers(std::string* byDefault, std::string* defaultUnknown) {
  // A new list for every dialog: queues come and go.
  session_.reset();
  Lister();
  const Dests& d = session_->dests;
  std::vector<std::string> names;
  for (int i = 0; i < d.n; ++i) {
    // Instances are option sets of one queue: the queue is listed once.
    if (d.list[i].instance) continue;
    names.emplace_back(d.list[i].name);
  }
  std::sort(names.begin(), names.end());
  if (names.empty())
    throw EPrinter("Aucune imprimante n'est disponible sur le serveur d'impression « " + session_->serveur.nom + " »");
  if (byDefault) *byDefault = session_->parDefaut;
  if (defaultUnknown) *defaultUnknown = session_->defautInconnu;
  return names;
}

void TPrinter::SetPrinterName(const std::string& name) {
  name_ = name;
  // Asked again for every choice: the queue's paper may have changed since.
  pageKnown_ = false;
}

void TPrinter::Page() {
  if (pageKnown_) return;
  try {
    PreparerJob();
  } catch (...) {
    // A server that failed once is asked afresh next time.
    session_.reset();
    throw;
  }
}

void TPrinter::PreparerJob() {
  if (!session_) Lister();
  const std::shared_ptr<TPrinterSession> s = session_;
  const Dests& d = s->dests;
  if (name_.empty()) name_ = s->parDefaut;
  if (name_.empty()) {
    // The first queue of the list the print dialog shows.
    name_ = std::min_element(d.list, d.list + d.n, [](const cups_dest_t& a, const cups_dest_t& b) {
              return std::strcmp(a.name, b.name) < 0;
            })->name;
  }
  if (!d.Find(name_))
    throw EPrinter("Imprimante « " + name_ + " » introuvable sur le serveur d'impression « " + s->serveur.nom + " »");
  // The job's own deadline starts here, after the dialog.
  s->echeance = Echeance();
  s->coupures = std::make_shared<Coupures>();
  s->connexion.reset();
  if (s->info) d.c.FreeDestInfo(s->info);
  s->info = nullptr;
  s->queue = name_;
  const Echeance e = s->echeance;
  const bool fini = HorsDuFil(s->coupures, e.Fin(false), [s, e] {
    const Cups& c = s->dests.c;
    Adopter(c, s->serveur);
    s->connexion = std::make_unique<Connexion>(c, s->serveur, s->coupures, e, false);
    http_t* http = s->connexion->http;
    cups_dest_t* dest = s->dests.Find(s->queue);
    s->info = c.CopyDestInfo(http, dest);
    if (!s->info || s->connexion->Expiree())
      throw EPrinter(s->connexion->Erreur("Imprimante « " + s->queue + " » injoignable"));
    // The paper: the user's own choice for the queue, else the queue's
    // default. Its nominal size, not the driver's rounding of it to points,
    // keeps A4 at 2480 pixels wide.
    int width = kDefaultWidth, length = kDefaultLength;
    std::string media;
    if (const char* m = c.GetOption("media", dest->num_options, dest->options)) media = m;
    if (media.empty() || media == "auto") {
      ipp_attribute_t* a = c.FindDestDefault(http, dest, s->info, "media");
      const char* m = a ? c.GetString(a, 0, nullptr) : nullptr;
      media = m ? m : "";
    }
    const pwg_media_t* pm = Papier(c, media);
    cups_size_t size;
    if (pm) {
      width = pm->width;
      length = pm->length;
    } else if (c.GetDestMediaDefault(http, dest, s->info, 0, &size)) {
      width = size.width;
      length = size.length;
    }
    if (width <= 0 || length <= 0) width = kDefaultWidth, length = kDefaultLength;
    s->width = width;
    s->length = length;
  });
  if (!fini)
    throw EPrinter("Imprimante « " + name_ + " » injoignable : le serveur d'impression « " + s->serveur.nom +
                   " » n'a pas répondu à temps (" + g_strerror(ETIMEDOUT) + ", après " + Secondes(e.Ecoule()) +
                   " s d'attente)");
  width_ = s->width;
  length_ = s->length;
  pageKnown_ = true;
}

int TPrinter::PageWidth() {
  Page();
  return ToPixels(width_);
}

TCanvas& TPrinter::Canvas() { return *canvas_; }

void TPrinter::BeginDoc() {
  if (surface_) throw EPrinter("Une impression est déjà en cours");
  Page();
  // Recorded in dots, so that every rectangle keeps its whole coordinates;
  // Cairo would round them to 1/256 of a point on a page measured in points.
  const cairo_rectangle_t page = {0, 0, double(ToPixels(width_)), double(ToPixels(length_))};
  surface_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &page);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    const std::string e = cairo_status_to_string(cairo_surface_status(surface_));
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    throw EPrinter("Impression impossible : " + e);
  }
  queue_ = name_;
  canvas_->surface = surface_;
}

void TPrinter::Abort() {
  session_.reset();
  canvas_->surface = nullptr;
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
}

namespace {

// The recorded page as PostScript on paper of whole points. The page is
// scaled by 72/300 exactly, so each dot's edge is a whole dot on a printer
// of 300, 600 or 1200 dots per inch; and it hangs from the bottom of the
// paper, where the printer's dots start whole, its top being shifted by the
// fraction of a dot that the paper's height in dots leaves over.
std::string PostScript(cairo_surface_t* page, int paperWidth, int paperHeight) {
  std::string data;
  cairo_surface_t* ps = cairo_ps_surface_create_for_stream(Append, &data, paperWidth, paperHeight);
  cairo_t* cr = cairo_create(ps);
  // The paper first: the page's bounds are then the paper's, where Cairo
  // would clip a painted recording to bounds of its own, a few dots short.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const double dotsHigh = std::round(paperHeight * double(kDpi) / 72);
  cairo_translate(cr, 0, paperHeight - dotsHigh * 72 / kDpi);
  cairo_scale(cr, 72.0 / kDpi, 72.0 / kDpi);
  cairo_set_source_surface(cr, page, 0, 0);
  cairo_paint(cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_show_page(ps);
  cairo_surface_finish(ps);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(ps);
  cairo_surface_destroy(ps);
  if (status != CAIRO_STATUS_SUCCESS)
    throw EPrinter(std::string("Impression impossible : ") + cairo_status_to_string(status));
  return data;
}

}  // namespace

void TPrinter::EndDoc() {
  if (!surface_) throw EPrinter("Aucune impression n'est en cours");
  canvas_->surface = nullptr;
  cairo_surface_t* page = surface_;
  surface_ = nullptr;
  std::string data;
  try {
    data = PostScript(page, ToPoints(width_), ToPoints(length_));
  } catch (...) {
    cairo_surface_destroy(page);
    throw;
  }
  cairo_surface_destroy(page);
  Submit(data);
}

namespace {

// The server's path of the queue, where its requests go.
std::string Ressource(const Cups& c, const cups_dest_t* dest) {
  const char* uri = c.GetOption("printer-uri-supported", dest->num_options, dest->options);
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  if (uri && c.SeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                           &port, resource, sizeof resource) >= HTTP_URI_STATUS_OK)
    return resource;
  return std::string("/printers/") + dest->name;
}

}  // namespace

void TPrinter::Submit(const std::string& data) {
  if (!session_ || !session_->connexion || session_->queue != queue_) {
    name_ = queue_;
    try {
      PreparerJob();
    } catch (...) {
      session_.reset();
      throw;
    }
  }
  // Whatever becomes of the job, the next print asks the server afresh.
  const std::shared_ptr<TPrinterSession> s = std::move(session_);
  // What the step learns of the job. The user's thread reads the atomic
  // values even of a step it no longer waits for.
  struct Envoi {
    std::atomic<bool> demande{false};  // the job's creation was asked for
    std::atomic<time_t> depuis{0};     // when, by the clock
    std::atomic<int> job{0};           // the job the server said it created
    bool ok = false;
    std::string erreur;
  };
  auto envoi = std::make_shared<Envoi>();
  // The step may outlive the command: it holds its own copies.
  auto page = std::make_shared<const std::string>(data);
  const std::string titre = Title;
  const std::string quoi = "Impression impossible sur « " + queue_ + " »";
  const Echeance e = s->echeance;
  const bool fini = HorsDuFil(s->coupures, e.Fin(false), [s, envoi, page, titre, quoi] {
    const Cups& c = s->dests.c;
    Adopter(c, s->serveur);
    Connexion& cx = *s->connexion;
    cups_dest_t* dest = s->dests.Find(s->queue);
    int job = 0;
    envoi->depuis = std::time(nullptr);
    envoi->demande = true;
    const ipp_status_t st = c.CreateDestJob(cx.http, dest, s->info, &job, titre.c_str(), 0, nullptr);
    if (job > 0) envoi->job = job;
    if (st > IPP_STATUS_OK_EVENTS_COMPLETE || job <= 0 || cx.Expiree()) {
      envoi->erreur = cx.Erreur(quoi);
      return;
    }
    bool ok = c.StartDestDocument(cx.http, dest, s->info, job, titre.c_str(), CUPS_FORMAT_POSTSCRIPT, 0, nullptr,
                                  1) == HTTP_STATUS_CONTINUE;
    ok = ok && c.WriteRequestData(cx.http, page->data(), page->size()) == HTTP_STATUS_CONTINUE;
    // The server's answer to the document is read even after a failed
    // write, or the connection is left mid-request. Only that answer,
    // received and successful, says the server has the whole page: CUPS's
    // last status may still be the one of the job's creation when no answer
    // came.
    const std::string ressource = Ressource(c, dest);
    ipp_t* reponse = c.GetResponse(cx.http, ressource.c_str());
    ok = ok && reponse && c.GetStatusCode(reponse) <= IPP_STATUS_OK_EVENTS_COMPLETE && !cx.Expiree();
    if (reponse) c.Delete(reponse);
    if (ok) envoi->ok = true;
    else envoi->erreur = cx.Erreur(quoi);
  });
  if (fini && envoi->ok) return;
  std::string erreur = fini ? envoi->erreur
                            : quoi + " : le serveur d'impression « " + s->serveur.nom + " » n'a pas répondu à temps (" +
                                  g_strerror(ETIMEDOUT) + ", après " + Secondes(e.Ecoule()) + " s d'attente)";
  // A job the server holds without its page would wait in the queue for
  // ever: it is cancelled, on a connection of its own, within what is left
  // of the deadline. A step still running might yet create one.
  bool laisse = !fini;
  if (envoi->demande && !Annuler(s, envoi->job, envoi->depuis, titre)) laisse = true;
  if (laisse) erreur += "\nUn travail inachevé peut rester dans la file « " + queue_ + " ».";
  throw EPrinter(erreur);
}

bool TPrinter::Annuler(const std::shared_ptr<TPrinterSession>& s, int job, time_t depuis, const std::string& titre) {
  struct Resultat {
    bool fait = false;
  };
  auto r = std::make_shared<Resultat>();
  auto coupures = std::make_shared<Coupures>();
  const Echeance e = s->echeance;
  bool fini = false;
  try {
    fini = HorsDuFil(coupures, e.Fin(true), [s, coupures, e, job, depuis, titre, r] {
      const Cups& c = s->dests.c;
      Adopter(c, s->serveur);
      Connexion cx(c, s->serveur, coupures, e, true);
      cups_dest_t* dest = s->dests.Find(s->queue);
      std::vector<int> jobs;
      if (job > 0) {
        jobs.push_back(job);
      } else {
        // The answer to the job's creation was lost, not necessarily the
        // job: the user's own jobs of this name on the queue, created since
        // the command asked, that have no page yet, are the command's.
        cups_job_t* liste = nullptr;
        const int n = c.GetJobs2(cx.http, &liste, s->queue.c_str(), 1, CUPS_WHICHJOBS_ACTIVE);
        const ipp_status_t st = c.LastErrorCode();
        const bool lu = n > 0 || (n == 0 && (st <= IPP_STATUS_OK_EVENTS_COMPLETE || st == IPP_STATUS_ERROR_NOT_FOUND));
        for (int i = 0; i < n; ++i) {
          const cups_job_t& j = liste[i];
          if (j.title && titre == j.title && j.creation_time >= depuis - 2 && j.size == 0 &&
              j.state <= IPP_JSTATE_HELD)
            jobs.push_back(j.id);
        }
        if (n > 0) c.FreeJobs(n, liste);
        if (!lu || cx.Expiree()) return;
      }
      for (int id : jobs) {
        const ipp_status_t st = c.CancelDestJob(cx.http, dest, id);
        // A job that has ended meanwhile needs no cancelling.
        if (cx.Expiree() || (st > IPP_STATUS_OK_EVENTS_COMPLETE && st != IPP_STATUS_ERROR_NOT_POSSIBLE)) return;
      }
      r->fait = true;
    });
  } catch (const EPrinter&) {
    // No connection for the cancelling: the job may stay, which is told.
    return false;
  }
  return fini && r->fait;
}

TPrinter& Printer() {
  static TPrinter printer;
  return printer;
}

namespace {

// Return prints: on the list of queues it would open the list instead. On a
// button it stays that button's (Annuler cancels).
gboolean EntreeImprime(GtkWidget* dlg, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter && event->keyval != GDK_KEY_ISO_Enter)
    return FALSE;
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK)) return FALSE;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dlg));
  if (focus && GTK_IS_BUTTON(focus) && !gtk_widget_get_ancestor(focus, GTK_TYPE_COMBO_BOX)) return FALSE;
  gtk_dialog_response(GTK_DIALOG(dlg), GTK_RESPONSE_ACCEPT);
  return TRUE;
}

// The dialog on screen: a list of the queues and the two buttons.
bool ChoisirImprimante(const std::vector<std::string>& queues, const std::string& note, std::string& choice) {
  GtkWidget* dlg = gtk_dialog_new_with_buttons("Imprimer", nullptr, GTK_DIALOG_MODAL, "Annuler",
                                               GTK_RESPONSE_CANCEL, "Imprimer", GTK_RESPONSE_ACCEPT,
                                               nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dlg), GTK_RESPONSE_ACCEPT);
  g_signal_connect(dlg, "key-press-event", G_CALLBACK(EntreeImprime), nullptr);
  GtkWidget* box = gtk_hbox_new(FALSE, 8);
  gtk_container_set_border_width(GTK_CONTAINER(box), 10);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new("Imprimante :"), FALSE, FALSE, 0);
  GtkWidget* combo = gtk_combo_box_text_new();
  int active = 0;
  for (size_t i = 0; i < queues.size(); ++i) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), queues[i].c_str());
    if (queues[i] == choice) active = int(i);
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), active);
  gtk_box_pack_start(GTK_BOX(box), combo, TRUE, TRUE, 0);
  GtkWidget* contenu = gtk_dialog_get_content_area(GTK_DIALOG(dlg));
  gtk_box_pack_start(GTK_BOX(contenu), box, TRUE, TRUE, 0);
  // Why the queue proposed may not be the server's default.
  if (!note.empty()) {
    GtkWidget* label = gtk_label_new(note.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
    gtk_misc_set_padding(GTK_MISC(label), 10, 0);
    gtk_box_pack_start(GTK_BOX(contenu), label, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(dlg);
  gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dlg), GTK_RESPONSE_ACCEPT));
  const bool ok = gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT;
  if (ok) {
    gchar* t = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo));
    if (t) choice = t;
    g_free(t);
  }
  gtk_widget_destroy(dlg);
  return ok;
}

}  // namespace

bool TPrintDialog::Execute() {
  TPrinter& p = Printer();
  std::string byDefault, unknown;
  const std::vector<std::string> queues = p.Printers(&byDefault, &unknown);
  std::string choice = p.PrinterName();
  if (std::find(queues.begin(), queues.end(), choice) == queues.end()) {
    choice = byDefault;
    if (std::find(queues.begin(), queues.end(), choice) == queues.end()) choice = queues.front();
  }
  bool ok = false;
  if (TDialogResponder* r = GetDialogResponder()) {
    ShownDialog shown;
    shown.kind = ShownDialog::Print;
    shown.title = "Imprimer";
    shown.text = unknown;
    shown.buttons = {"Annuler", "Imprimer"};
    shown.choices = queues;
    shown.fileName = choice;
    std::string chosen;
    ok = r->Answer(shown, chosen) == mrOk;
    if (ok && !chosen.empty()) choice = chosen;
  } else {
    ok = ChoisirImprimante(queues, unknown, choice);
  }
  if (ok) p.SetPrinterName(choice);
  return ok;
}

}  // namespace platform
