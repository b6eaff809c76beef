#include "platform/printer.h"

#include <cairo-ps.h>
#include <cairo.h>
#include <cups/cups.h>
#include <cups/pwg.h>
#include <dlfcn.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/dialogs.h"

namespace platform {

namespace {

// The part of the CUPS client library that printing uses, resolved by name
// from libcups.so.2: the program itself never links against it.
struct Cups {
  decltype(&httpConnect2) Connect2 = nullptr;
  decltype(&httpClose) Close = nullptr;
  decltype(&httpSetTimeout) SetTimeout = nullptr;
  decltype(&httpError) Error = nullptr;
  decltype(&httpGetFd) GetFd = nullptr;
  decltype(&httpSeparateURI) SeparateURI = nullptr;
  decltype(&cupsGetResponse) GetResponse = nullptr;
  decltype(&ippGetStatusCode) GetStatusCode = nullptr;
  decltype(&ippDelete) Delete = nullptr;
  decltype(&cupsServer) Server = nullptr;
  decltype(&ippPort) Port = nullptr;
  decltype(&cupsEncryption) Encryption = nullptr;
  decltype(&cupsGetDests2) GetDests2 = nullptr;
  decltype(&cupsFreeDests) FreeDests = nullptr;
  decltype(&cupsGetDest) GetDest = nullptr;
  decltype(&cupsCopyDestInfo) CopyDestInfo = nullptr;
  decltype(&cupsFreeDestInfo) FreeDestInfo = nullptr;
  decltype(&cupsGetDestMediaDefault) GetDestMediaDefault = nullptr;
  decltype(&cupsFindDestDefault) FindDestDefault = nullptr;
  decltype(&pwgMediaForPWG) MediaForPWG = nullptr;
  decltype(&pwgMediaForLegacy) MediaForLegacy = nullptr;
  decltype(&pwgMediaForPPD) MediaForPPD = nullptr;
  decltype(&cupsGetOption) GetOption = nullptr;
  decltype(&ippGetString) GetString = nullptr;
  decltype(&cupsCreateDestJob) CreateDestJob = nullptr;
  decltype(&cupsStartDestDocument) StartDestDocument = nullptr;
  decltype(&cupsWriteRequestData) WriteRequestData = nullptr;
  decltype(&cupsCancelDestJob) CancelDestJob = nullptr;
  decltype(&cupsLastError) LastErrorCode = nullptr;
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
    Resolve(lib, c.Connect2, "httpConnect2");
    Resolve(lib, c.Close, "httpClose");
    Resolve(lib, c.SetTimeout, "httpSetTimeout");
    Resolve(lib, c.Error, "httpError");
    Resolve(lib, c.GetFd, "httpGetFd");
    Resolve(lib, c.SeparateURI, "httpSeparateURI");
    Resolve(lib, c.GetResponse, "cupsGetResponse");
    Resolve(lib, c.GetStatusCode, "ippGetStatusCode");
    Resolve(lib, c.Delete, "ippDelete");
    Resolve(lib, c.Server, "cupsServer");
    Resolve(lib, c.Port, "ippPort");
    Resolve(lib, c.Encryption, "cupsEncryption");
    Resolve(lib, c.GetDests2, "cupsGetDests2");
    Resolve(lib, c.FreeDests, "cupsFreeDests");
    Resolve(lib, c.GetDest, "cupsGetDest");
    Resolve(lib, c.CopyDestInfo, "cupsCopyDestInfo");
    Resolve(lib, c.FreeDestInfo, "cupsFreeDestInfo");
    Resolve(lib, c.GetDestMediaDefault, "cupsGetDestMediaDefault");
    Resolve(lib, c.FindDestDefault, "cupsFindDestDefault");
    Resolve(lib, c.MediaForPWG, "pwgMediaForPWG");
    Resolve(lib, c.MediaForLegacy, "pwgMediaForLegacy");
    Resolve(lib, c.MediaForPPD, "pwgMediaForPPD");
    Resolve(lib, c.GetOption, "cupsGetOption");
    Resolve(lib, c.GetString, "ippGetString");
    Resolve(lib, c.CreateDestJob, "cupsCreateDestJob");
    Resolve(lib, c.StartDestDocument, "cupsStartDestDocument");
    Resolve(lib, c.WriteRequestData, "cupsWriteRequestData");
    Resolve(lib, c.CancelDestJob, "cupsCancelDestJob");
    Resolve(lib, c.LastErrorCode, "cupsLastError");
    Resolve(lib, c.LastErrorString, "cupsLastErrorString");
  } catch (...) {
    dlclose(lib);
    throw;
  }
  cups = c;
  loaded = true;
  return cups;
}

// What a print command may wait for the print server, all its exchanges
// together (queue list, paper, job): every command waits on the user's
// thread. The user's time in the print dialog does not count. The last
// second and a half is kept for cancelling a job that the server holds
// without its page, and for the one wait of a second that CUPS makes on its
// own when it asks again after a silence.
constexpr double kReserveAnnulation = 1.5;

class Echeance {
public:
  // Seconds waited so far.
  double Ecoule() const {
    const auto fin = suspendu_ ? depuis_ : Horloge::now();
    return std::chrono::duration<double>(fin - debut_).count();
  }
  // Seconds left for the command's exchanges, or for a cancellation.
  double Restant(bool annulation) const {
    return (annulation ? kDelaiImpression : kDelaiImpression - kReserveAnnulation) - Ecoule();
  }
  void Suspendre() {
    if (suspendu_) return;
    suspendu_ = true;
    depuis_ = Horloge::now();
  }
  void Reprendre() {
    if (!suspendu_) return;
    suspendu_ = false;
    debut_ += Horloge::now() - depuis_;
  }

private:
  using Horloge = std::chrono::steady_clock;
  Horloge::time_point debut_ = Horloge::now(), depuis_;
  bool suspendu_ = false;
};

// Seconds to the tenth, with a decimal comma.
std::string Secondes(double s) {
  char t[32];
  std::snprintf(t, sizeof t, "%.1f", s);
  std::string r = t;
  const size_t point = r.find('.');
  if (point != std::string::npos) r[point] = ',';
  return r;
}

// Why a connection to the server failed, as the system tells it: CUPS gives
// a word of its own ("Host is down") whatever happened. A plain connection
// made the same way, within the time left, asks the system.
std::string CauseConnexion(const char* host, int port, double restant) {
  std::vector<std::pair<sockaddr_storage, socklen_t>> adresses;
  if (host && host[0] == '/') {
    sockaddr_un u{};
    u.sun_family = AF_UNIX;
    g_strlcpy(u.sun_path, host, sizeof u.sun_path);
    sockaddr_storage a{};
    std::memcpy(&a, &u, sizeof u);
    adresses.push_back({a, socklen_t(sizeof u)});
  } else {
    addrinfo indices{};
    indices.ai_family = AF_UNSPEC;
    indices.ai_socktype = SOCK_STREAM;
    addrinfo* liste = nullptr;
    const int e = getaddrinfo(host ? host : "localhost", std::to_string(port).c_str(), &indices, &liste);
    if (e != 0) return gai_strerror(e);
    for (addrinfo* i = liste; i; i = i->ai_next) {
      sockaddr_storage a{};
      std::memcpy(&a, i->ai_addr, i->ai_addrlen);
      adresses.push_back({a, i->ai_addrlen});
    }
    freeaddrinfo(liste);
  }
  int erreur = ETIMEDOUT;
  for (const auto& a : adresses) {
    const int fd = socket(a.first.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      erreur = errno;
      continue;
    }
    int e = connect(fd, reinterpret_cast<const sockaddr*>(&a.first), a.second) == 0 ? 0 : errno;
    if (e == EINPROGRESS) {
      pollfd p = {fd, POLLOUT, 0};
      e = ETIMEDOUT;
      if (poll(&p, 1, std::max(0, int(restant * 1000))) == 1) {
        socklen_t n = sizeof e;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &n);
      }
    }
    close(fd);
    // Connected now: the server came up meanwhile, CUPS's word is all there is.
    if (e == 0) return std::string();
    erreur = e;
    if (e != ETIMEDOUT) break;
  }
  return g_strerror(erreur);
}

// One connection to the print server for the questions of one print, with
// every wait on it bounded by the command's deadline. Once the deadline has
// passed the server is taken as silent: the waits left to the call in
// progress (CUPS retries on its own) end at once.
class Serveur {
public:
  Serveur(const Cups& cups, Echeance& echeance) : c(cups), e(echeance) {
    nom = c.Server() ? c.Server() : "";
    if (!nom.empty() && nom[0] != '/') nom += ":" + std::to_string(c.Port());
    http = Ouvrir(false);
    if (!http) {
      if (muet) throw EPrinter(Erreur("Le serveur d'impression « " + nom + " » est injoignable"));
      std::string cause = CauseConnexion(c.Server(), c.Port(), e.Restant(false));
      if (cause.empty()) cause = c.LastError();
      throw EPrinter("Le serveur d'impression « " + nom + " » est injoignable : " + cause);
    }
  }
  ~Serveur() { c.Close(http); }
  Serveur(const Serveur&) = delete;
  Serveur& operator=(const Serveur&) = delete;

  // The failure of the last call, with the server's name and its cause: the
  // deadline, else the system's error on the connection, else CUPS's, never
  // CUPS's "Success" for a connection that broke without an answer.
  std::string Erreur(const std::string& quoi) const {
    if (muet)
      return quoi + " : le serveur d'impression « " + nom + " » n'a pas répondu à temps (" + g_strerror(ETIMEDOUT) +
             ", après " + Secondes(e.Ecoule()) + " s d'attente)";
    int err = http ? c.Error(http) : 0;
    if (err == 0 && http && c.GetFd(http) >= 0) {
      socklen_t n = sizeof err;
      getsockopt(c.GetFd(http), SOL_SOCKET, SO_ERROR, &err, &n);
    }
    std::string texte;
    if (err != 0) texte = g_strerror(err);
    else if (c.LastErrorCode() > IPP_STATUS_OK_EVENTS_COMPLETE) texte = c.LastError();
    else texte = "le serveur a fermé la connexion sans répondre";
    return quoi + " (serveur d'impression « " + nom + " ») : " + texte;
  }

  // Cancels a job the server holds, on a connection of its own (this one may
  // be broken, or mid-request), within what is left of the deadline. Best
  // effort: the failure that led here is what the user is told.
  void Annuler(cups_dest_t* dest, int job) {
    if (job <= 0) return;
    const bool etaitMuet = muet;
    if (http_t* h = Ouvrir(true)) {
      c.CancelDestJob(h, dest, job);
      c.Close(h);
    }
    muet = etaitMuet;
  }

  const Cups& c;
  Echeance& e;
  http_t* http = nullptr;
  std::string nom;
  bool muet = false;

private:
  // How often a wait on the server looks at the deadline: a server that
  // trickles its answer byte by byte never lets a whole wait run out.
  static constexpr double kTranche = 0.1;

  http_t* Ouvrir(bool annulation) {
    const double restant = e.Restant(annulation);
    if (restant <= 0) {
      muet = true;
      return nullptr;
    }
    http_t* h = c.Connect2(c.Server(), c.Port(), nullptr, AF_UNSPEC, c.Encryption(), 1,
                           std::max(1, int(restant * 1000)), nullptr);
    if (!h) {
      if (e.Restant(annulation) <= 0) muet = true;
      return nullptr;
    }
    c.SetTimeout(h, kTranche, annulation ? ExpireAnnulation : Expire, this);
    return h;
  }
  static int Expire(http_t*, void* data) { return static_cast<Serveur*>(data)->Attendre(false); }
  static int ExpireAnnulation(http_t*, void* data) { return static_cast<Serveur*>(data)->Attendre(true); }
  int Attendre(bool annulation) {
    if (e.Restant(annulation) > 0) return 1;
    muet = true;
    return 0;
  }
};

// The destinations of the server, with the user's options for each, freed
// with the list. Throws when the server could not tell them.
struct Dests {
  const Cups& c;
  cups_dest_t* list = nullptr;
  int n = 0;
  explicit Dests(Serveur& s) : c(s.c) {
    n = c.GetDests2(s.http, &list);
    // An empty list is an answer only when the server gave it: a server
    // with no queue says "not found".
    const ipp_status_t st = c.LastErrorCode();
    if (n == 0 && (s.muet || (st > IPP_STATUS_OK_EVENTS_COMPLETE && st != IPP_STATUS_ERROR_NOT_FOUND)))
      throw EPrinter(s.Erreur("Impossible de lire la liste des imprimantes"));
  }
  ~Dests() {
    if (list) c.FreeDests(n, list);
  }
  Dests(const Dests&) = delete;
  Dests& operator=(const Dests&) = delete;
  cups_dest_t* Find(const std::string& name) const { return c.GetDest(name.c_str(), nullptr, n, list); }
  // The queue the server names as the default, or "" when it names none.
  std::string Default() const {
    const cups_dest_t* def = c.GetDest(nullptr, nullptr, n, list);
    return def && def->name ? def->name : "";
  }
};

}  // namespace

// What one print learns of the print server: one connection, the queues
// with the user's options for each, and the chosen queue's details. Kept
// from the print dialog to the job's submission, so that a print asks the
// server each thing once.
class TPrinterSession {
public:
  explicit TPrinterSession(const Cups& c) : serveur(c, echeance), dests(serveur) {}
  ~TPrinterSession() {
    if (info) serveur.c.FreeDestInfo(info);
  }
  TPrinterSession(const TPrinterSession&) = delete;
  TPrinterSession& operator=(const TPrinterSession&) = delete;

  // The queue and its details; throws when either is missing.
  cups_dest_t* Queue(const std::string& name, cups_dinfo_t*& details) {
    cups_dest_t* dest = dests.Find(name);
    if (!dest)
      throw EPrinter("Imprimante « " + name + " » introuvable sur le serveur d'impression « " + serveur.nom + " »");
    if (!info || infoName != name) {
      if (info) serveur.c.FreeDestInfo(info);
      info = serveur.c.CopyDestInfo(serveur.http, dest);
      infoName = name;
      if (!info) throw EPrinter(serveur.Erreur("Imprimante « " + name + " » injoignable"));
    }
    details = info;
    return dest;
  }

  Echeance echeance;
  Serveur serveur;
  Dests dests;

private:
  std::string infoName;
  cups_dinfo_t* info = nullptr;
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

TPrinterSession& TPrinter::Session() {
  if (!session_) session_.reset(new TPrinterSession(Lib()));
  return *session_;
}

std::vector<std::string> TPrinter::Printers(std::string* byDefault) {
  // A new list for every dialog: queues come and go.
  session_.reset();
  TPrinterSession& s = Session();
  const Dests& d = s.dests;
  std::vector<std::string> names;
  for (int i = 0; i < d.n; ++i) {
    // Instances are option sets of one queue: the queue is listed once.
    if (d.list[i].instance) continue;
    names.emplace_back(d.list[i].name);
  }
  std::sort(names.begin(), names.end());
  if (names.empty())
    throw EPrinter("Aucune imprimante n'est disponible sur le serveur d'impression « " + s.serveur.nom + " » : " +
                   s.serveur.c.LastError());
  if (byDefault) *byDefault = d.Default();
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
    PageOfQueue();
  } catch (...) {
    // A server that failed once is asked afresh next time.
    session_.reset();
    throw;
  }
}

void TPrinter::PageOfQueue() {
  const Cups& c = Lib();
  TPrinterSession& s = Session();
  const Dests& d = s.dests;
  if (name_.empty()) name_ = d.Default();
  if (name_.empty()) {
    if (d.n == 0)
      throw EPrinter("Aucune imprimante n'est disponible sur le serveur d'impression « " + s.serveur.nom + " »");
    // The first queue of the list the print dialog shows.
    name_ = std::min_element(d.list, d.list + d.n, [](const cups_dest_t& a, const cups_dest_t& b) {
              return std::strcmp(a.name, b.name) < 0;
            })->name;
  }
  cups_dinfo_t* info = nullptr;
  cups_dest_t* dest = s.Queue(name_, info);
  http_t* http = s.serveur.http;
  // The paper: the user's own choice for the queue, else the queue's
  // default. Its nominal size, not the driver's rounding of it to points,
  // keeps A4 at 2480 pixels wide.
  int width = kDefaultWidth, length = kDefaultLength;
  std::string media;
  if (const char* m = c.GetOption("media", dest->num_options, dest->options)) media = m;
  if (media.empty() || media == "auto") {
    ipp_attribute_t* a = c.FindDestDefault(http, dest, info, "media");
    const char* m = a ? c.GetString(a, 0, nullptr) : nullptr;
    media = m ? m : "";
  }
  const pwg_media_t* pm = Papier(c, media);
  cups_size_t size;
  if (pm) {
    width = pm->width;
    length = pm->length;
  } else if (c.GetDestMediaDefault(http, dest, info, 0, &size)) {
    width = size.width;
    length = size.length;
  }
  if (width <= 0 || length <= 0) width = kDefaultWidth, length = kDefaultLength;
  width_ = width;
  length_ = length;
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
  const Cups& c = Lib();
  // Whatever becomes of the job, the next print asks the server afresh.
  std::unique_ptr<TPrinterSession> session(session_ ? std::move(session_) : std::make_unique<TPrinterSession>(c));
  Serveur& s = session->serveur;
  cups_dinfo_t* info = nullptr;
  cups_dest_t* dest = session->Queue(queue_, info);
  const std::string quoi = "Impression impossible sur « " + queue_ + " »";
  int job = 0;
  if (c.CreateDestJob(s.http, dest, info, &job, Title.c_str(), 0, nullptr) > IPP_STATUS_OK_EVENTS_COMPLETE ||
      job <= 0 || s.muet) {
    const std::string e = s.Erreur(quoi);
    s.Annuler(dest, job);
    throw EPrinter(e);
  }
  bool ok = c.StartDestDocument(s.http, dest, info, job, Title.c_str(), CUPS_FORMAT_POSTSCRIPT, 0, nullptr,
                                1) == HTTP_STATUS_CONTINUE;
  ok = ok && c.WriteRequestData(s.http, data.data(), data.size()) == HTTP_STATUS_CONTINUE;
  // The server's answer to the document is read even after a failed write,
  // or the connection is left mid-request. Only that answer, received and
  // successful, says the server has the whole page: CUPS's last status may
  // still be the one of the job's creation when no answer came.
  const std::string ressource = Ressource(c, dest);
  ipp_t* reponse = c.GetResponse(s.http, ressource.c_str());
  ok = ok && reponse && c.GetStatusCode(reponse) <= IPP_STATUS_OK_EVENTS_COMPLETE && !s.muet;
  if (reponse) c.Delete(reponse);
  if (!ok) {
    const std::string e = s.Erreur(quoi);
    // A job the server holds without its page would wait in the queue.
    s.Annuler(dest, job);
    throw EPrinter(e);
  }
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
bool ChoisirImprimante(const std::vector<std::string>& queues, std::string& choice) {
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
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dlg))), box, TRUE, TRUE, 0);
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
  std::string byDefault;
  const std::vector<std::string> queues = p.Printers(&byDefault);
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
    shown.buttons = {"Annuler", "Imprimer"};
    shown.choices = queues;
    shown.fileName = choice;
    std::string chosen;
    ok = r->Answer(shown, chosen) == mrOk;
    if (ok && !chosen.empty()) choice = chosen;
  } else {
    // The user's time to choose is not the server's.
    if (p.session_) p.session_->echeance.Suspendre();
    ok = ChoisirImprimante(queues, choice);
    if (p.session_) p.session_->echeance.Reprendre();
  }
  if (ok) p.SetPrinterName(choice);
  return ok;
}

}  // namespace platform
