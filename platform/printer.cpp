#include "platform/printer.h"

#include <cairo-ps.h>
#include <cairo.h>
#include <cups/cups.h>
#include <cups/pwg.h>
#include <dlfcn.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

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
  decltype(&cupsGetDefault2) GetDefault2 = nullptr;
  decltype(&cupsSetServer) SetServer = nullptr;
  decltype(&ippSetPort) SetPort = nullptr;
  decltype(&cupsSetEncryption) SetEncryption = nullptr;
  decltype(&cupsGetJobs2) GetJobs2 = nullptr;
  decltype(&cupsFreeJobs) FreeJobs = nullptr;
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
    Resolve(lib, c.GetDefault2, "cupsGetDefault2");
    Resolve(lib, c.SetServer, "cupsSetServer");
    Resolve(lib, c.SetPort, "ippSetPort");
    Resolve(lib, c.SetEncryption, "cupsSetEncryption");
    Resolve(lib, c.GetJobs2, "cupsGetJobs2");
    Resolve(lib, c.FreeJobs, "cupsFreeJobs");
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

// Each phase of a print has a deadline of its own, kDelaiImpression: the
// list of queues before the print dialog, and the job after it (its paper,
// the job, the page, and the cancelling of a job the server did not take
// whole). The user's time in the dialog is in neither. The last second and a
// half of the job's deadline is kept for the cancelling.
constexpr double kReserveAnnulation = 1.5;
// How long a step is still waited for once its connections are shut down at
// the deadline: CUPS then fails at once, but a step may be held by something
// no connection stops (a name to look up).
constexpr double kDelaiDeGrace = 0.4;

using Horloge = std::chrono::steady_clock;

class Echeance {
public:
  // Seconds waited so far.
  double Ecoule() const { return std::chrono::duration<double>(Horloge::now() - debut_).count(); }
  // When the exchange must end, or the cancelling after it.
  Horloge::time_point Fin(bool annulation) const {
    const double s = annulation ? kDelaiImpression : kDelaiImpression - kReserveAnnulation;
    return debut_ + std::chrono::duration_cast<Horloge::duration>(std::chrono::duration<double>(s));
  }
  double Restant(bool annulation) const {
    return std::chrono::duration<double>(Fin(annulation) - Horloge::now()).count();
  }

private:
  Horloge::time_point debut_ = Horloge::now();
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
std::string CauseConnexion(const std::string& host, int port, double restant) {
  std::vector<std::pair<sockaddr_storage, socklen_t>> adresses;
  if (!host.empty() && host[0] == '/') {
    sockaddr_un u{};
    u.sun_family = AF_UNIX;
    g_strlcpy(u.sun_path, host.c_str(), sizeof u.sun_path);
    sockaddr_storage a{};
    std::memcpy(&a, &u, sizeof u);
    adresses.push_back({a, socklen_t(sizeof u)});
  } else {
    addrinfo indices{};
    indices.ai_family = AF_UNSPEC;
    indices.ai_socktype = SOCK_STREAM;
    addrinfo* liste = nullptr;
    const int e = getaddrinfo(host.empty() ? "localhost" : host.c_str(), std::to_string(port).c_str(), &indices, &liste);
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

// The connections of one stretch of a print, which the user's thread shuts
// down when its deadline passes. Each is held here by a duplicate of its
// socket: shutting it down then reaches that connection and never a
// descriptor number that CUPS has closed and the system has given to
// something else. A connection added after the shutdown is shut at once.
class Coupures {
public:
  ~Coupures() {
    for (int fd : fds_) close(fd);
  }
  // Takes the duplicate `fd` in charge.
  void Ajouter(int fd) {
    std::lock_guard<std::mutex> l(m_);
    fds_.push_back(fd);
    if (coupe_) Couper(fd);
  }
  // Closes the duplicate once CUPS is done with the connection.
  void Retirer(int fd) {
    std::lock_guard<std::mutex> l(m_);
    fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end());
    close(fd);
  }
  void Couper() {
    std::lock_guard<std::mutex> l(m_);
    coupe_ = true;
    for (int fd : fds_) Couper(fd);
  }
  bool Coupe() const {
    std::lock_guard<std::mutex> l(m_);
    return coupe_;
  }

private:
  // A reset, not a close: what the server has not received of a request
  // never reaches it afterwards, so it cannot create a job once the command
  // has looked for it.
  static void Couper(int fd) {
    const linger l = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    shutdown(fd, SHUT_RDWR);
  }
  mutable std::mutex m_;
  std::vector<int> fds_;
  bool coupe_ = false;
};

// The print server as the user's thread knows it: CUPS keeps the server of
// each thread apart, so the steps are handed the user's.
struct Serveur {
  std::string hote, nom;
  int port = 0;
  http_encryption_t chiffrement = HTTP_ENCRYPTION_IF_REQUESTED;
};

// A step's thread takes the user's server for its own, so that CUPS, where
// it compares a connection with the server of the thread (which queue a
// destination is), finds them the same.
void Adopter(const Cups& c, const Serveur& s) {
  c.SetServer(s.hote.empty() ? nullptr : s.hote.c_str());
  c.SetPort(s.port);
  c.SetEncryption(s.chiffrement);
}

Serveur LeServeur(const Cups& c) {
  Serveur s;
  s.hote = c.Server() ? c.Server() : "";
  s.port = c.Port();
  s.chiffrement = c.Encryption();
  s.nom = s.hote;
  if (!s.nom.empty() && s.nom[0] != '/') s.nom += ":" + std::to_string(s.port);
  return s;
}

// One connection to the print server, opened and used by a step on its own
// thread, every wait on it bounded by the deadline of its stretch.
class Connexion {
public:
  Connexion(const Cups& cups, const Serveur& serveur, std::shared_ptr<Coupures> coupures, const Echeance& echeance,
            bool annulation)
      : c(cups), s(serveur), coupures_(std::move(coupures)), e_(echeance) {
    const double restant = e_.Restant(annulation);
    if (restant > 0 && !coupures_->Coupe())
      http = c.Connect2(s.hote.c_str(), s.port, nullptr, AF_UNSPEC, s.chiffrement, 1,
                        std::max(1, int(restant * 1000)), nullptr);
    if (!http) {
      if (e_.Restant(annulation) <= 0 || coupures_->Coupe())
        throw EPrinter("Le serveur d'impression « " + s.nom + " » n'a pas répondu à temps (" + g_strerror(ETIMEDOUT) +
                       ", après " + Secondes(e_.Ecoule()) + " s d'attente)");
      std::string cause = CauseConnexion(s.hote, s.port, e_.Restant(annulation));
      if (cause.empty()) cause = c.LastError();
      throw EPrinter("Le serveur d'impression « " + s.nom + " » est injoignable : " + cause);
    }
    Suivre();
    c.SetTimeout(http, kTranche, Attente, this);
  }
  ~Connexion() {
    c.Close(http);
    if (dup_ >= 0) coupures_->Retirer(dup_);
  }
  Connexion(const Connexion&) = delete;
  Connexion& operator=(const Connexion&) = delete;

  // The failure of the last call, with the server's name and its cause as
  // the connection shows it: the deadline, the server's reset or close,
  // else the server's own refusal. Never CUPS's "Success" for a connection
  // that broke without an answer, nor the word CUPS puts on an answer cut
  // short ("Invalid argument").
  std::string Erreur(const std::string& quoi) const {
    if (Expiree())
      return quoi + " : le serveur d'impression « " + s.nom + " » n'a pas répondu à temps (" + g_strerror(ETIMEDOUT) +
             ", après " + Secondes(e_.Ecoule()) + " s d'attente)";
    return quoi + " (serveur d'impression « " + s.nom + " ») : " + Cause();
  }
  // The deadline shut the connection down.
  bool Expiree() const { return coupures_->Coupe(); }

  const Cups& c;
  const Serveur& s;
  http_t* http = nullptr;

private:
  // How often a wait on the server with nothing coming looks at the
  // deadline, besides the shutdown that ends any wait.
  static constexpr double kTranche = 0.1;

  std::string Cause() const {
    int err = 0;
    socklen_t n = sizeof err;
    if (dup_ >= 0 && getsockopt(dup_, SOL_SOCKET, SO_ERROR, &err, &n) == 0 && err != 0 && err != EPIPE)
      return g_strerror(err);
    // What the server did shows in the state it left the connection in,
    // whatever CUPS made of it on the way: its end of the data (a close),
    // or a reset.
    tcp_info t{};
    socklen_t tn = sizeof t;
    if (dup_ >= 0 && getsockopt(dup_, IPPROTO_TCP, TCP_INFO, &t, &tn) == 0) {
      if (t.tcpi_state == TCP_CLOSE_WAIT) return "le serveur a fermé la connexion";
      if (t.tcpi_state == TCP_CLOSE) return g_strerror(ECONNRESET);
    } else if (dup_ >= 0) {
      // A local socket: a close is all a server can do to it.
      char octet;
      if (recv(dup_, &octet, 1, MSG_PEEK | MSG_DONTWAIT) == 0) return "le serveur a fermé la connexion";
    }
    const int h = c.Error(http);
    if (h == ECONNRESET || h == ECONNREFUSED || h == ETIMEDOUT || h == ECONNABORTED) return g_strerror(h);
    // The connection holds: the server answered, and refused.
    if (c.LastErrorCode() > IPP_STATUS_OK_EVENTS_COMPLETE && c.LastErrorCode() != IPP_STATUS_ERROR_INTERNAL)
      return c.LastError();
    return "réponse incomplète du serveur";
  }

  // The connection CUPS uses now: it may open another one on its own.
  void Suivre() {
    const int fd = c.GetFd(http);
    if (fd < 0 || fd == vu_) return;
    if (dup_ >= 0) coupures_->Retirer(dup_);
    dup_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    vu_ = fd;
    if (dup_ >= 0) coupures_->Ajouter(dup_);
  }
  static int Attente(http_t*, void* data) {
    auto* cx = static_cast<Connexion*>(data);
    cx->Suivre();
    return !cx->coupures_->Coupe();
  }

  std::shared_ptr<Coupures> coupures_;
  Echeance e_;
  int dup_ = -1, vu_ = -1;
};

// Runs `etape` on a thread of its own: the exchange with the print server
// never holds the user's thread, which meanwhile keeps the windows drawn and
// refuses the user's input (a grab of its own takes keys, clicks and the
// close box), so that no other command starts in the middle of a print. At
// `fin` the step's connections are shut down, which ends any wait of CUPS on
// them at once. False when the step has not ended even a moment later: it is
// left to end on its own, holding what it uses (it never touches the windows
// nor the program's state). An error of the step is thrown here.
bool HorsDuFil(const std::shared_ptr<Coupures>& coupures, Horloge::time_point fin, std::function<void()> etape) {
  struct Etat {
    std::atomic<bool> fini{false};
    std::exception_ptr erreur;
  };
  auto etat = std::make_shared<Etat>();
  std::thread([etat, etape = std::move(etape)] {
    try {
      etape();
    } catch (...) {
      etat->erreur = std::current_exception();
    }
    etat->fini = true;
    g_main_context_wakeup(nullptr);
  }).detach();
  GtkWidget* garde = gtk_invisible_new();
  gtk_widget_show(garde);
  gtk_grab_add(garde);
  // The loop wakes at least this often to look at the time.
  const guint reveil = g_timeout_add(20, [](gpointer) -> gboolean { return TRUE; }, nullptr);
  const auto abandon = fin + std::chrono::duration_cast<Horloge::duration>(std::chrono::duration<double>(kDelaiDeGrace));
  bool coupe = false;
  while (!etat->fini) {
    const auto maintenant = Horloge::now();
    if (!coupe && maintenant >= fin) {
      coupures->Couper();
      coupe = true;
    }
    if (maintenant >= abandon) break;
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(reveil);
  gtk_grab_remove(garde);
  gtk_widget_destroy(garde);
  if (!etat->fini) {
    coupures->Couper();
    return false;
  }
  if (etat->erreur) std::rethrow_exception(etat->erreur);
  return true;
}

// The destinations of the server, with the user's options for each, freed
// with the list: plain data, kept from the queue list to the job.
struct Dests {
  const Cups& c;
  cups_dest_t* list = nullptr;
  int n = 0;
  explicit Dests(const Cups& cups) : c(cups) {}
  ~Dests() {
    if (list) c.FreeDests(n, list);
  }
  Dests(const Dests&) = delete;
  Dests& operator=(const Dests&) = delete;
  cups_dest_t* Find(const std::string& name) const { return c.GetDest(name.c_str(), nullptr, n, list); }
  // The queue the user's options or the server name as the default, or "".
  std::string Default() const {
    const cups_dest_t* def = c.GetDest(nullptr, nullptr, n, list);
    return def && def->name ? def->name : "";
  }
};

// Asks on `cx`, and once more on a new connection when the first one broke
// with time left before the end of the queue list's deadline: a server may
// drop a connection it kept waiting, as CUPS itself asks again. Returns the
// connection the last answer came on.
template <typename Question>
std::unique_ptr<Connexion> Demander(std::unique_ptr<Connexion> cx, const Echeance& e,
                                    const std::shared_ptr<Coupures>& coupures, Question question) {
  if (question(*cx) || cx->Expiree() || e.Restant(true) <= 0) return cx;
  const Cups& c = cx->c;
  const Serveur& s = cx->s;
  cx.reset();
  cx = std::make_unique<Connexion>(c, s, coupures, e, true);
  question(*cx);
  return cx;
}

}  // namespace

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
