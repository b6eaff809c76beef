#include "platform/printer.h"

#include <cairo-ps.h>
#include <cairo.h>
#include <cups/cups.h>
#include <cups/pwg.h>
#include <dlfcn.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/dialogs.h"

namespace platform {

namespace {

// The part of the CUPS client library that printing uses, resolved by name
// from libcups.so.2: the program itself never links against it.
struct Cups {
  decltype(&cupsGetDests2) GetDests2 = nullptr;
  decltype(&cupsFreeDests) FreeDests = nullptr;
  decltype(&cupsGetDest) GetDest = nullptr;
  decltype(&cupsGetNamedDest) GetNamedDest = nullptr;
  decltype(&cupsCopyDestInfo) CopyDestInfo = nullptr;
  decltype(&cupsFreeDestInfo) FreeDestInfo = nullptr;
  decltype(&cupsGetDestMediaDefault) GetDestMediaDefault = nullptr;
  decltype(&cupsFindDestDefault) FindDestDefault = nullptr;
  decltype(&ippGetResolution) GetResolution = nullptr;
  decltype(&pwgMediaForPWG) MediaForPWG = nullptr;
  decltype(&pwgMediaForLegacy) MediaForLegacy = nullptr;
  decltype(&cupsGetOption) GetOption = nullptr;
  decltype(&ippGetString) GetString = nullptr;
  decltype(&cupsCreateJob) CreateJob = nullptr;
  decltype(&cupsStartDocument) StartDocument = nullptr;
  decltype(&cupsWriteRequestData) WriteRequestData = nullptr;
  decltype(&cupsFinishDocument) FinishDocument = nullptr;
  decltype(&cupsCancelJob2) CancelJob2 = nullptr;
  decltype(&cupsLastErrorString) LastErrorString = nullptr;

  std::string LastError() const {
    const char* e = LastErrorString ? LastErrorString() : nullptr;
    return e && *e ? e : "erreur inconnue";
  }
};

template <typename F>
void Resolve(void* lib, F& fn, const char* name) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  if (!fn) throw EPrinter(std::string("Impression impossible : la bibliothèque CUPS n'a pas ") + name);
}

// Opened once, the first time printing needs it, and kept.
const Cups& Lib() {
  static Cups cups;
  static bool loaded = false;
  if (loaded) return cups;
  void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    throw EPrinter(std::string("Impression impossible : la bibliothèque CUPS (libcups.so.2) est introuvable") +
                   (e ? std::string(" (") + e + ")" : std::string()));
  }
  Cups c;
  try {
    Resolve(lib, c.GetDests2, "cupsGetDests2");
    Resolve(lib, c.FreeDests, "cupsFreeDests");
    Resolve(lib, c.GetDest, "cupsGetDest");
    Resolve(lib, c.GetNamedDest, "cupsGetNamedDest");
    Resolve(lib, c.CopyDestInfo, "cupsCopyDestInfo");
    Resolve(lib, c.FreeDestInfo, "cupsFreeDestInfo");
    Resolve(lib, c.GetDestMediaDefault, "cupsGetDestMediaDefault");
    Resolve(lib, c.FindDestDefault, "cupsFindDestDefault");
    Resolve(lib, c.GetResolution, "ippGetResolution");
    Resolve(lib, c.MediaForPWG, "pwgMediaForPWG");
    Resolve(lib, c.MediaForLegacy, "pwgMediaForLegacy");
    Resolve(lib, c.GetOption, "cupsGetOption");
    Resolve(lib, c.GetString, "ippGetString");
    Resolve(lib, c.CreateJob, "cupsCreateJob");
    Resolve(lib, c.StartDocument, "cupsStartDocument");
    Resolve(lib, c.WriteRequestData, "cupsWriteRequestData");
    Resolve(lib, c.FinishDocument, "cupsFinishDocument");
    Resolve(lib, c.CancelJob2, "cupsCancelJob2");
    Resolve(lib, c.LastErrorString, "cupsLastErrorString");
  } catch (...) {
    dlclose(lib);
    throw;
  }
  cups = c;
  loaded = true;
  return cups;
}

// The destinations of the server, freed with the list.
struct Dests {
  const Cups& c;
  cups_dest_t* list = nullptr;
  int n = 0;
  explicit Dests(const Cups& cups) : c(cups) { n = c.GetDests2(CUPS_HTTP_DEFAULT, &list); }
  ~Dests() {
    if (list) c.FreeDests(n, list);
  }
  Dests(const Dests&) = delete;
  Dests& operator=(const Dests&) = delete;
};

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A4 at 300 dots per inch, for a queue that tells neither its paper nor its
// resolution.
constexpr int kDefaultDpi = 300;
constexpr int kDefaultWidth = 21000, kDefaultLength = 29700;  // hundredths of a millimetre

int ToPixels(int hundredthsOfMm, int dpi) { return int(int64_t(hundredthsOfMm) * dpi / 2540); }

}  // namespace

// Records on the page of the document being printed, in printer pixels.
class TPrinterCanvas : public TCanvas {
public:
  TPrinterCanvas() { BrushSolid = false; }
  int dpi = kDefaultDpi;
  cairo_surface_t* surface = nullptr;

protected:
  cairo_t* Begin() override {
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 72.0 / dpi, 72.0 / dpi);
    return cr;
  }
  void End(cairo_t* cr, int, int, int, int) override { cairo_destroy(cr); }
  int PixelsPerInch() const override { return dpi; }
};

TPrinter::TPrinter() : canvas_(new TPrinterCanvas) {}

TPrinter::~TPrinter() {
  if (surface_) cairo_surface_destroy(surface_);
}

std::vector<std::string> TPrinter::Printers() {
  const Cups& c = Lib();
  Dests d(c);
  std::vector<std::string> names;
  for (int i = 0; i < d.n; ++i) {
    // Instances are option sets of one queue: the queue is listed once.
    if (d.list[i].instance) continue;
    names.emplace_back(d.list[i].name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string TPrinter::DefaultPrinter() {
  const Cups& c = Lib();
  Dests d(c);
  const cups_dest_t* def = c.GetDest(nullptr, nullptr, d.n, d.list);
  return def && def->name ? def->name : "";
}

void TPrinter::SetPrinterName(const std::string& name) {
  name_ = name;
  // Asked again for every choice: the queue's paper may have changed since.
  pageKnown_ = false;
}

void TPrinter::Page() {
  if (pageKnown_) return;
  const Cups& c = Lib();
  if (name_.empty()) {
    name_ = DefaultPrinter();
    if (name_.empty()) {
      const auto all = Printers();
      if (all.empty()) throw EPrinter("Aucune imprimante n'est disponible");
      name_ = all.front();
    }
  }
  cups_dest_t* dest = c.GetNamedDest(CUPS_HTTP_DEFAULT, name_.c_str(), nullptr);
  if (!dest) throw EPrinter("Imprimante « " + name_ + " » introuvable : " + c.LastError());
  int width = kDefaultWidth, length = kDefaultLength, dpi = kDefaultDpi;
  if (cups_dinfo_t* info = c.CopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    // The paper: the user's own choice for the queue, else the queue's
    // default. Its nominal size, not the driver's rounding of it to points,
    // keeps A4 at 2480 pixels wide at 300 dots per inch.
    std::string media;
    if (const char* m = c.GetOption("media", dest->num_options, dest->options)) media = m;
    if (media.empty() || media == "auto") {
      ipp_attribute_t* a = c.FindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media");
      const char* m = a ? c.GetString(a, 0, nullptr) : nullptr;
      media = m ? m : "";
    }
    const pwg_media_t* pm = nullptr;
    if (!media.empty()) {
      pm = c.MediaForPWG(media.c_str());
      if (!pm) pm = c.MediaForLegacy(media.c_str());
    }
    cups_size_t size;
    if (pm) {
      width = pm->width;
      length = pm->length;
    } else if (c.GetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size)) {
      width = size.width;
      length = size.length;
    }
    if (ipp_attribute_t* res = c.FindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
      int y = 0;
      ipp_res_t units = IPP_RES_PER_INCH;
      const int x = c.GetResolution(res, 0, &y, &units);
      if (x > 0) dpi = units == IPP_RES_PER_CM ? int(x * 2.54 + 0.5) : x;
    }
    c.FreeDestInfo(info);
  }
  c.FreeDests(1, dest);
  if (width <= 0 || length <= 0) width = kDefaultWidth, length = kDefaultLength;
  dpi_ = dpi;
  pageWidth_ = ToPixels(width, dpi);
  pageHeight_ = ToPixels(length, dpi);
  pageKnown_ = true;
}

int TPrinter::PageWidth() {
  Page();
  return pageWidth_;
}

int TPrinter::PageHeight() {
  Page();
  return pageHeight_;
}

int TPrinter::XDPI() {
  Page();
  return dpi_;
}

int TPrinter::YDPI() { return XDPI(); }

TCanvas& TPrinter::Canvas() { return *canvas_; }

void TPrinter::BeginDoc() {
  if (surface_) throw EPrinter("Une impression est déjà en cours");
  Page();
  data_.clear();
  surface_ = cairo_ps_surface_create_for_stream(Append, &data_, pageWidth_ * 72.0 / dpi_,
                                                pageHeight_ * 72.0 / dpi_);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    const std::string e = cairo_status_to_string(cairo_surface_status(surface_));
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    throw EPrinter("Impression impossible : " + e);
  }
  queue_ = name_;
  canvas_->dpi = dpi_;
  canvas_->surface = surface_;
}

void TPrinter::Abort() {
  canvas_->surface = nullptr;
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  data_.clear();
}

void TPrinter::EndDoc() {
  if (!surface_) throw EPrinter("Aucune impression n'est en cours");
  canvas_->surface = nullptr;
  cairo_surface_show_page(surface_);
  cairo_surface_finish(surface_);
  const cairo_status_t status = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  std::string data;
  data.swap(data_);
  if (status != CAIRO_STATUS_SUCCESS)
    throw EPrinter(std::string("Impression impossible : ") + cairo_status_to_string(status));
  Submit(data);
}

void TPrinter::Submit(const std::string& data) {
  const Cups& c = Lib();
  const int job = c.CreateJob(CUPS_HTTP_DEFAULT, queue_.c_str(), Title.c_str(), 0, nullptr);
  if (job <= 0) throw EPrinter("Impression impossible sur « " + queue_ + " » : " + c.LastError());
  bool ok = c.StartDocument(CUPS_HTTP_DEFAULT, queue_.c_str(), job, Title.c_str(),
                            CUPS_FORMAT_POSTSCRIPT, 1) == HTTP_STATUS_CONTINUE;
  ok = ok && c.WriteRequestData(CUPS_HTTP_DEFAULT, data.data(), data.size()) == HTTP_STATUS_CONTINUE;
  // Finishing reads the server's answer: it must run even after a failed
  // write, or the connection is left mid-request.
  const bool finished = c.FinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str()) == IPP_STATUS_OK;
  if (!ok || !finished) {
    const std::string e = c.LastError();
    // A job the server holds without its page would wait in the queue forever.
    c.CancelJob2(CUPS_HTTP_DEFAULT, queue_.c_str(), job, 0);
    throw EPrinter("Impression impossible sur « " + queue_ + " » : " + e);
  }
}

TPrinter& Printer() {
  static TPrinter printer;
  return printer;
}

namespace {

// The dialog on screen: a list of the queues and the two buttons.
bool ChoisirImprimante(const std::vector<std::string>& queues, std::string& choice) {
  GtkWidget* dlg = gtk_dialog_new_with_buttons("Imprimer", nullptr, GTK_DIALOG_MODAL, "Annuler",
                                               GTK_RESPONSE_CANCEL, "Imprimer", GTK_RESPONSE_ACCEPT,
                                               nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dlg), GTK_RESPONSE_ACCEPT);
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
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dlg))), box, TRUE, TRUE, 0);
  gtk_widget_show_all(dlg);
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
  const std::vector<std::string> queues = p.Printers();
  if (queues.empty()) throw EPrinter("Aucune imprimante n'est disponible");
  std::string choice = p.PrinterName();
  if (std::find(queues.begin(), queues.end(), choice) == queues.end()) {
    choice = p.DefaultPrinter();
    if (std::find(queues.begin(), queues.end(), choice) == queues.end()) choice = queues.front();
  }
  bool ok = false;
  if (TDialogResponder* r = GetDialogResponder()) {
    ShownDialog shown;
    shown.kind = ShownDialog::Print;
    shown.title = "Imprimer";
    shown.buttons = {"Annuler", "Imprimer"};
    shown.choices = queues;
    shown.fileName = choice;
    std::string chosen;
    ok = r->Answer(shown, chosen) == mrOk;
    if (ok && !chosen.empty()) choice = chosen;
  } else {
    ok = ChoisirImprimante(queues, choice);
  }
  if (ok) p.SetPrinterName(choice);
  return ok;
}

}  // namespace platform
