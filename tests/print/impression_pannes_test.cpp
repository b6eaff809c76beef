// A print server that fails at a chosen point of a print: a relay of the
// test's own on a loopback port stands between the program and the real
// cupsd that cupsd_test.sh started, and stalls, trickles, resets or closes
// the connection there. Each failure must end in the error box within the
// print deadline, with the job the server may hold cancelled, and the
// program must go on taking keys.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/printer.h"
#include "tests/print/imprimante.h"
#include "tests/workbench/harness.h"
#include "workbench/tableau.h"

using namespace harness;
using namespace imprimante;
using Horloge = std::chrono::steady_clock;

namespace {

enum class Panne {
  AucunePanne,
  CoupeALaCreation,      // the connection reset as the job is created
  MuetApresCreation,     // nothing more relayed once the job exists
  CoupePendantLEnvoi,    // the connection reset while the page goes
  FermeAvantLaFin,       // closed (not reset) before the page's end
  Goutte,                // the answers trickled, a byte every 2.5 s
};

// The IPP operations the relay watches for, by their code.
constexpr int kCreateJob = 0x0005, kSendDocument = 0x0006;

// One relayed connection.
struct Liaison {
  int client = -1, serveur = -1;
  std::string requetes;  // what the client sent, to find the operations in
  size_t lu = 0;         // how far requetes was searched
  bool gele = false;     // nothing relayed any more
  long apresEnvoi = -1;  // bytes relayed since Send-Document began
  std::string goutte;    // answer bytes not yet trickled
  Horloge::time_point prochaine{};
};

void Reinitialiser(int fd) {
  linger l = {1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  close(fd);
}

// The relay, on a thread of its own; it stops when destroyed, and in any
// case two minutes after it started.
class Relais {
public:
  Relais(const std::string& cupsd, Panne panne) : panne_(panne) {
    const size_t deux = cupsd.rfind(':');
    portCupsd_ = std::stoi(cupsd.substr(deux + 1));
    ecoute_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(ecoute_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(ecoute_, reinterpret_cast<sockaddr*>(&a), &n);
    listen(ecoute_, 16);
    nom_ = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    fil_ = std::thread([this] { Boucle(); });
  }
  ~Relais() {
    fin_ = true;
    fil_.join();
    for (Liaison& l : liaisons_) {
      if (l.client >= 0) close(l.client);
      if (l.serveur >= 0) close(l.serveur);
    }
    close(ecoute_);
  }
  const std::string& Nom() const { return nom_; }

private:
  void Boucle() {
    const auto limite = Horloge::now() + std::chrono::minutes(2);
    while (!fin_ && Horloge::now() < limite) {
      std::vector<pollfd> fds = {{ecoute_, POLLIN, 0}};
      for (Liaison& l : liaisons_) {
        if (l.client >= 0 && !l.gele) fds.push_back({l.client, POLLIN, 0});
        if (l.serveur >= 0 && !l.gele) fds.push_back({l.serveur, POLLIN, 0});
      }
      poll(fds.data(), fds.size(), 20);
      if (fds[0].revents & POLLIN) Accepter();
      for (size_t i = 0; i < liaisons_.size(); ++i) Relayer(liaisons_[i]);
    }
  }

  void Accepter() {
    const int c = accept4(ecoute_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(portCupsd_));
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(s);
      close(c);
      return;
    }
    Liaison l;
    l.client = c;
    l.serveur = s;
    liaisons_.push_back(l);
  }

  // The operation codes of the requests that began in what the client sent
  // since the last look: each request starts with "POST ", its IPP message
  // after the header (and the first chunk's size when it is chunked).
  std::vector<int> Operations(Liaison& l) {
    std::vector<int> ops;
    for (;;) {
      const size_t post = l.requetes.find("POST /", l.lu);
      if (post == std::string::npos) break;
      const size_t fin = l.requetes.find("\r\n\r\n", post);
      if (fin == std::string::npos) break;
      size_t corps = fin + 4;
      if (l.requetes.substr(post, fin - post).find("chunked") != std::string::npos) {
        const size_t ligne = l.requetes.find("\r\n", corps);
        if (ligne == std::string::npos) break;
        corps = ligne + 2;
      }
      if (l.requetes.size() < corps + 4) break;
      ops.push_back((static_cast<unsigned char>(l.requetes[corps + 2]) << 8) |
                    static_cast<unsigned char>(l.requetes[corps + 3]));
      l.lu = corps + 4;
    }
    return ops;
  }

  void Fermer(Liaison& l, bool reinitialiser) {
    if (reinitialiser) {
      Reinitialiser(l.client);
      Reinitialiser(l.serveur);
    } else {
      shutdown(l.client, SHUT_RDWR);
      close(l.client);
      Reinitialiser(l.serveur);
    }
    l.client = l.serveur = -1;
  }

  void Relayer(Liaison& l) {
    if (l.client < 0 || l.gele) return;
    char tampon[65536];
    // The client's side.
    ssize_t n = recv(l.client, tampon, sizeof tampon, MSG_DONTWAIT);
    if (n == 0) return Fermer(l, false);
    if (n > 0) {
      std::string morceau(tampon, size_t(n));
      l.requetes += morceau;
      for (int op : Operations(l)) {
        if (op == kCreateJob && panne_ == Panne::CoupeALaCreation) return Fermer(l, true);
        if (op == kSendDocument) {
          if (panne_ == Panne::MuetApresCreation) {
            l.gele = true;
            return;
          }
          l.apresEnvoi = 0;
        }
      }
      if (l.apresEnvoi >= 0) {
        l.apresEnvoi += n;
        // A part of the page reaches the server, then the connection goes.
        if (panne_ == Panne::CoupePendantLEnvoi && l.apresEnvoi > 3000) {
          send(l.serveur, morceau.data(), std::min<size_t>(morceau.size(), 1000), MSG_NOSIGNAL);
          return Fermer(l, true);
        }
        // All of the page but its last chunk, then the connection is closed.
        if (panne_ == Panne::FermeAvantLaFin && morceau.find("0\r\n\r\n") != std::string::npos) {
          send(l.serveur, morceau.data(), morceau.size() - 5, MSG_NOSIGNAL);
          return Fermer(l, false);
        }
      }
      send(l.serveur, morceau.data(), morceau.size(), MSG_NOSIGNAL);
    }
    // The server's side.
    n = recv(l.serveur, tampon, sizeof tampon, MSG_DONTWAIT);
    if (n == 0 && l.goutte.empty()) return Fermer(l, false);
    if (n > 0) {
      if (panne_ == Panne::Goutte) l.goutte.append(tampon, size_t(n));
      else send(l.client, tampon, size_t(n), MSG_NOSIGNAL);
    }
    if (!l.goutte.empty() && Horloge::now() >= l.prochaine) {
      send(l.client, l.goutte.data(), 1, MSG_NOSIGNAL);
      l.goutte.erase(0, 1);
      l.prochaine = Horloge::now() + std::chrono::milliseconds(2500);
    }
  }

  Panne panne_;
  int portCupsd_ = 0, ecoute_ = -1;
  std::string nom_;
  std::vector<Liaison> liaisons_;
  std::atomic<bool> fin_{false};
  std::thread fil_;
};

// The jobs of the queue as the real server has them, asked past the relay.
std::vector<cups_job_t> JobsDuServeur(const std::string& cupsd, const std::string& queue) {
  const size_t deux = cupsd.rfind(':');
  http_t* http = httpConnect2(cupsd.substr(0, deux).c_str(), std::stoi(cupsd.substr(deux + 1)), nullptr,
                              AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
  std::vector<cups_job_t> r;
  if (!http) return r;
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(http, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < n; ++i) r.push_back(jobs[i]);
  // The strings are not kept: only the ids and states are read.
  for (cups_job_t& j : r) j.dest = j.title = j.user = j.format = nullptr;
  cupsFreeJobs(n, jobs);
  httpClose(http);
  return r;
}

class Pannes : public SurLaFileDeTest {
protected:
  void SetUp() override {
    SurLaFileDeTest::SetUp();
    if (HasFatalFailure()) return;
    cupsd_ = Env("CUPS_SERVER");
    LoadGivens(std::string(81, '.'));
  }
  void TearDown() override {
    cupsSetServer(nullptr);
    SurLaFileDeTest::TearDown();
  }
  std::string cupsd_;
};

TEST_F(Pannes, EachFailureEndsInTheBoxInTimeWithTheJobCancelledAndKeysStillTaken) {
  struct Cas {
    const char* nom;
    Panne panne;
    const char* debut;  // how the box begins
    std::string cause;  // what it says of the cause
    bool job;           // whether the server had a job to cancel
  };
  const std::string expire = "n'a pas répondu à temps (" + std::string(g_strerror(ETIMEDOUT)) + ", après ";
  const Cas cas[] = {
      {"reset as the job is created", Panne::CoupeALaCreation, "Impression impossible sur", "", false},
      {"silent once the job is created", Panne::MuetApresCreation, "Impression impossible sur", expire, true},
      {"reset while the page is sent", Panne::CoupePendantLEnvoi, "Impression impossible sur", "", true},
      {"closed before the page's end", Panne::FermeAvantLaFin, "Impression impossible sur", "", true},
      {"answers trickled", Panne::Goutte, "Impossible de lire la liste des imprimantes", expire, false},
  };
  int n = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::vector<cups_job_t> avant = JobsDuServeur(cupsd_, queue_);
    Relais relais(cupsd_, c.panne);
    cupsSetServer(relais.Nom().c_str());
    imprimante.shown.clear();
    const auto debut = Horloge::now();
    gtk_menu_item_activate(GTK_MENU_ITEM(form->Menu("MenuImpressionVierge").Handle()));
    const double secondes = std::chrono::duration<double>(Horloge::now() - debut).count();
    cupsSetServer(nullptr);
    Pump(10);

    const platform::ShownDialog* boite = nullptr;
    for (const auto& s : imprimante.shown)
      if (s.kind == platform::ShownDialog::Error) boite = &s;
    ASSERT_TRUE(boite) << "the failure was reported as nothing";
    const std::string& texte = boite->text;
    std::cout << "[ fault    ] " << c.nom << ": " << secondes << " s busy: " << texte << "\n";
    EXPECT_EQ(texte.rfind(c.debut, 0), 0u) << texte;
    EXPECT_NE(texte.find("serveur d'impression « " + relais.Nom() + " »"), std::string::npos) << texte;
    if (!c.cause.empty()) {
      EXPECT_NE(texte.find(c.cause), std::string::npos) << texte;
    }
    for (const char* jamais : {"Succès", "Success", "erreur inconnue"})
      EXPECT_EQ(texte.find(jamais), std::string::npos) << texte;
    EXPECT_LT(secondes, platform::kDelaiImpression + 0.5);
    EXPECT_FALSE(platform::Printer().Printing());

    // No job left waiting for its page: the one created is cancelled.
    const std::vector<cups_job_t> apres = JobsDuServeur(cupsd_, queue_);
    int nouveaux = 0;
    for (const cups_job_t& j : apres) {
      bool connu = false;
      for (const cups_job_t& a : avant) connu = connu || a.id == j.id;
      if (connu) continue;
      ++nouveaux;
      EXPECT_EQ(j.state, IPP_JSTATE_CANCELED) << "job " << j.id;
    }
    EXPECT_EQ(nouveaux, c.job ? 1 : 0);

    // The program takes the next key.
    const int caseLibre = 10 + n++;
    tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOff);
    CaseActive = caseLibre;
    tabCase[size_t(caseLibre)]->Set_Cursor(TCaseOn);
    Touche(*form, GDK_KEY_5);
    Pump(20);
    EXPECT_EQ(tabCase[size_t(caseLibre)]->GetAfficher(), "5");
  }
}

// A print through the same relay with no fault goes through: the failures
// above are the relay's, not the relay itself.
TEST_F(Pannes, ThroughARelayWithoutFaultTheJobIsPrinted) {
  const size_t avant = JobsDuServeur(cupsd_, queue_).size();
  Relais relais(cupsd_, Panne::AucunePanne);
  cupsSetServer(relais.Nom().c_str());
  form->MenuImpressionViergeClick();
  cupsSetServer(nullptr);
  EXPECT_EQ(imprimante.PrintDialogs(), 1);
  EXPECT_EQ(imprimante.shown.size(), 1u) << "no box";
  const std::vector<cups_job_t> apres = JobsDuServeur(cupsd_, queue_);
  ASSERT_EQ(apres.size(), avant + 1);
}

}  // namespace
