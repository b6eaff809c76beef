// The exchange of a print with the print server: the CUPS client library
// opened at run time, the deadline of each phase, the connections that the
// user's thread shuts down when it passes, and the steps that run on a
// thread of their own meanwhile. Used by printer.cpp alone.
#pragma once
#include <cups/cups.h>
#include <cups/pwg.h>
#include <fcntl.h>
#include <glib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/printer.h"

namespace platform {
namespace echange {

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

// Opened once, the first time printing needs it, and kept; throws EPrinter
// without it.
const Cups& Lib();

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
std::string Secondes(double s);

// Why a connection to the server failed, as the system tells it ("" when a
// connection made now succeeds).
std::string CauseConnexion(const std::string& host, int port, double restant);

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
  // Takes the duplicate `fd` in charge, and remembers the server's end of
  // it: CUPS may open a new connection on its own in the middle of a call
  // (on the descriptor number it just closed), which no duplicate reaches.
  void Ajouter(int fd) {
    std::lock_guard<std::mutex> l(m_);
    fds_.push_back(fd);
    Pair p;
    p.n = sizeof p.a;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&p.a), &p.n) == 0 &&
        std::none_of(pairs_.begin(), pairs_.end(), [&](const Pair& q) { return q.Meme(p); }))
      pairs_.push_back(p);
    if (coupe_) Couper(fd);
  }
  // Closes the duplicate once CUPS is done with the connection.
  void Retirer(int fd) {
    std::lock_guard<std::mutex> l(m_);
    fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end());
    close(fd);
  }
  // Shuts down every connection of the stretch: those held, and any other
  // of the process to the same server ends (the print is the only part of
  // the program that talks to it). Called again as long as the stretch's
  // thread runs, for a connection CUPS opens after the cut.
  void Couper() {
    std::lock_guard<std::mutex> l(m_);
    coupe_ = true;
    for (int fd : fds_) Couper(fd);
    if (pairs_.empty()) return;
    GDir* d = g_dir_open("/proc/self/fd", 0, nullptr);
    if (!d) return;
    while (const char* nom = g_dir_read_name(d)) {
      const int fd = atoi(nom);
      Pair p;
      p.n = sizeof p.a;
      if (getpeername(fd, reinterpret_cast<sockaddr*>(&p.a), &p.n) == 0 &&
          std::any_of(pairs_.begin(), pairs_.end(), [&](const Pair& q) { return q.Meme(p); }))
        Couper(fd);
    }
    g_dir_close(d);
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
  struct Pair {
    sockaddr_storage a{};
    socklen_t n = 0;
    bool Meme(const Pair& o) const { return n == o.n && std::memcmp(&a, &o.a, n) == 0; }
  };
  mutable std::mutex m_;
  std::vector<int> fds_;
  std::vector<Pair> pairs_;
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
// it compares a connection with the server of the thread, finds them the same.
void Adopter(const Cups& c, const Serveur& s);
// The server the user's thread talks to.
Serveur LeServeur(const Cups& c);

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
  // Gives the connection up once no byte has come on it for `secondes`: a
  // server may leave one connection unanswered and answer the next.
  void Patience(double secondes) { patience_ = secondes; }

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
    return !cx->coupures_->Coupe() && !cx->Muette();
  }

  std::shared_ptr<Coupures> coupures_;
  Echeance e_;
  bool Muette() const {
    if (patience_ <= 0 || dup_ < 0) return false;
    // Milliseconds since the last byte came, or since the connection opened.
    tcp_info t{};
    socklen_t n = sizeof t;
    return getsockopt(dup_, IPPROTO_TCP, TCP_INFO, &t, &n) == 0 && t.tcpi_last_data_recv >= patience_ * 1000;
  }

  int dup_ = -1, vu_ = -1;
  double patience_ = 0;
};

// Runs `etape` on a thread of its own: the exchange with the print server
// never holds the user's thread, which meanwhile keeps the windows drawn and
// refuses the user's input (a grab of its own takes keys, clicks and the
// close box), so that no other command starts in the middle of a print. At
// `fin` the step's connections are shut down, which ends any wait of CUPS on
// them at once. False when the step has not ended even a moment later: it is
// left to end on its own, holding what it uses (it never touches the windows
// nor the program's state). An error of the step is thrown here.
bool HorsDuFil(const std::shared_ptr<Coupures>& coupures, Horloge::time_point fin, std::function<void()> etape);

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

}  // namespace echange
}  // namespace platform
