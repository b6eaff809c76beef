#include "platform/echange_impression.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace platform {
namespace echange {

namespace {

template <typename F>
void Resolve(void* lib, F& fn, const char* name) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  if (!fn) throw EPrinter(std::string("Impression impossible : la bibliothèque CUPS n'a pas ") + name);
}

}  // namespace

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

// Runs `etape` on a thread of its own: the exchange with the print server
// never holds the user's thread, which meanwhile keeps the windows drawn and
// refuses the user's input (a grab of its own takes keys, clicks and the
// close box), so that no other command starts in the middle of a print. At
// `fin` the step's connections are shut down, which ends any wait of CUPS on
// them at once. False when the step has not ended even a moment later: it is
// left to end on its own, holding what it uses (it never touches the windows
// nor the program's state). An error of the step is thrown here.
namespace {
// Steps the user's thread is waiting on (one at a time, or none).
int etapesEnCours = 0;
}  // namespace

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
  ++etapesEnCours;
  GtkWidget* garde = gtk_invisible_new();
  gtk_widget_show(garde);
  gtk_grab_add(garde);
  // The loop wakes at least this often to look at the time.
  const guint reveil = g_timeout_add(20, [](gpointer) -> gboolean { return TRUE; }, nullptr);
  const auto abandon = fin + std::chrono::duration_cast<Horloge::duration>(std::chrono::duration<double>(kDelaiDeGrace));
  while (!etat->fini) {
    const auto maintenant = Horloge::now();
    if (maintenant >= fin) coupures->Couper();
    if (maintenant >= abandon) break;
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(reveil);
  gtk_grab_remove(garde);
  gtk_widget_destroy(garde);
  --etapesEnCours;
  if (!etat->fini) {
    // The step goes on without the user: whatever connection it opens is
    // shut down, until it ends; but not while a later step (the cancelling
    // of the job) talks to the same server, whose own deadline cuts both.
    struct Suite {
      std::shared_ptr<Coupures> coupures;
      std::shared_ptr<Etat> etat;
    };
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 100,
        [](gpointer data) -> gboolean {
          auto* suite = static_cast<Suite*>(data);
          if (suite->etat->fini) return FALSE;
          if (etapesEnCours == 0) suite->coupures->Couper();
          return TRUE;
        },
        new Suite{coupures, etat}, [](gpointer data) { delete static_cast<Suite*>(data); });
    coupures->Couper();
    return false;
  }
  if (etat->erreur) std::rethrow_exception(etat->erreur);
  return true;
}

}  // namespace echange
}  // namespace platform
