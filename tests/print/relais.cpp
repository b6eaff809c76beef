#include "tests/print/relais.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace imprimante {

namespace {

void Reinitialiser(int fd) {
  linger l = {1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  close(fd);
}

// The operation codes of the requests that began in what the client sent
// since the last look: each request starts with "POST ", its IPP message
// after the header (and the first chunk's size when it is chunked).
std::vector<int> Operations(std::string& requetes, size_t& lu) {
  std::vector<int> ops;
  for (;;) {
    const size_t post = requetes.find("POST /", lu);
    if (post == std::string::npos) break;
    const size_t fin = requetes.find("\r\n\r\n", post);
    if (fin == std::string::npos) break;
    size_t corps = fin + 4;
    if (requetes.substr(post, fin - post).find("chunked") != std::string::npos) {
      const size_t ligne = requetes.find("\r\n", corps);
      if (ligne == std::string::npos) break;
      corps = ligne + 2;
    }
    if (requetes.size() < corps + 4) break;
    ops.push_back((static_cast<unsigned char>(requetes[corps + 2]) << 8) |
                  static_cast<unsigned char>(requetes[corps + 3]));
    lu = corps + 4;
  }
  return ops;
}

}  // namespace

Relais::Relais(const std::string& cupsd, std::vector<Panne> pannes) : pannes_(std::move(pannes)) {
  portCupsd_ = std::stoi(cupsd.substr(cupsd.rfind(':') + 1));
  fil_ = std::thread([this] { Boucle(); });
}

Relais::~Relais() {
  fin_ = true;
  fil_.join();
  for (Liaison& l : liaisons_) {
    if (l.client >= 0) close(l.client);
    if (l.serveur >= 0) close(l.serveur);
  }
}

void Relais::Refuser() {
  refuser_ = true;
  for (int i = 0; i < 1000 && !refuse_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

const Panne* Relais::Trouver(const Liaison& l, Sens sens) const {
  for (const Panne& p : pannes_)
    if (p.sens == sens && (p.operation == kToutes || p.operation == l.op) &&
        (p.connexion < 0 || p.connexion == l.numero))
      return &p;
  return nullptr;
}

void Relais::Boucle() {
  const auto limite = Horloge::now() + std::chrono::minutes(2);
  while (!fin_ && Horloge::now() < limite) {
    if (refuser_ && !refuse_) {
      ecoute_.Fermer();
      refuse_ = true;
    }
    std::vector<pollfd> fds;
    if (!refuse_) fds.push_back({ecoute_.Fd(), POLLIN, 0});
    for (Liaison& l : liaisons_) {
      if (l.client >= 0) fds.push_back({l.client, POLLIN, 0});
      if (l.serveur >= 0 && !l.gele) fds.push_back({l.serveur, POLLIN, 0});
    }
    poll(fds.data(), fds.size(), 5);
    if (!refuse_ && (fds[0].revents & POLLIN)) Accepter();
    for (size_t i = 0; i < liaisons_.size(); ++i) Relayer(liaisons_[i]);
  }
}

void Relais::Accepter() {
  const int c = accept4(ecoute_.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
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
  l.numero = acceptees_++;
  ++ouvertes_;
  liaisons_.push_back(l);
}

void Relais::Fermer(Liaison& l, bool reinitialiser) {
  if (l.client < 0) return;
  if (reinitialiser) {
    Reinitialiser(l.client);
  } else {
    // Nothing left unread, or the system would reset the connection.
    char tampon[65536];
    while (recv(l.client, tampon, sizeof tampon, MSG_DONTWAIT) > 0) {
    }
    shutdown(l.client, SHUT_RDWR);
    close(l.client);
  }
  // What the server has not received of a request never reaches it.
  if (l.serveur >= 0) Reinitialiser(l.serveur);
  l.client = l.serveur = -1;
  l.attente.clear();
  l.versServeur.clear();
  l.versClient.clear();
  --ouvertes_;
}

void Relais::Goutter(int fd, std::string& file, int ms, Horloge::time_point& dernier) {
  if (file.empty()) return;
  const auto maintenant = Horloge::now();
  size_t n = file.size();
  if (ms > 0) {
    n = std::min(n, size_t((maintenant - dernier) / std::chrono::milliseconds(ms)));
    if (n == 0) return;
    dernier += std::chrono::milliseconds(ms) * n;
  }
  send(fd, file.data(), n, MSG_NOSIGNAL);
  file.erase(0, n);
}

void Relais::Relayer(Liaison& l) {
  if (l.client < 0) return;
  char tampon[65536];
  // The client's side: its close ends the liaison, whatever is held back.
  ssize_t n = recv(l.client, tampon, sizeof tampon, MSG_DONTWAIT);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return Fermer(l, false);
  if (n > 0 && !l.gele) {
    l.requetes.append(tampon, size_t(n));
    l.attente.append(tampon, size_t(n));
    for (int op : Operations(l.requetes, l.lu)) {
      l.op = op;
      l.depuisOp = 0;
    }
  }
  // A request whose operation is not known yet is held whole until it is:
  // its HTTP header may come alone, before its IPP message, and the fault
  // at its point must reach it from its first byte. Let through at once,
  // a header would leave the server waiting mid-request, which it soon gives
  // up on with an answer of its own (a Bad Request, or a close): a fault of
  // the relay's, not the one the test asked for.
  if (!l.attente.empty() && !l.gele && l.requetes.find("POST /", l.lu) == std::string::npos) {
    std::string morceau;
    morceau.swap(l.attente);
    l.depuisOp += long(morceau.size());
    const Panne* p = Trouver(l, Sens::Requete);
    const Geste g = p ? p->geste : Geste::Goutte;
    if (p && g == Geste::Goutte) l.msServeur = p->ms;
    if (p && g == Geste::Muet) {
      l.gele = true;
    } else if (p && g == Geste::Coupe) {
      return Fermer(l, true);
    } else if (p && g == Geste::CoupeApres3000 && l.depuisOp > 3000) {
      send(l.serveur, morceau.data(), std::min<size_t>(morceau.size(), 1000), MSG_NOSIGNAL);
      return Fermer(l, true);
    } else if (p && g == Geste::FermeAvantLaFin && morceau.find("0\r\n\r\n") != std::string::npos) {
      send(l.serveur, morceau.data(), morceau.size() - 5, MSG_NOSIGNAL);
      return Fermer(l, false);
    } else {
      if (l.versServeur.empty()) l.dernierServeur = Horloge::now();
      l.versServeur += morceau;
    }
  }
  if (l.gele) return;
  Goutter(l.serveur, l.versServeur, l.msServeur, l.dernierServeur);
  // The server's side.
  if (!l.serveurFini) {
    n = recv(l.serveur, tampon, sizeof tampon, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) l.serveurFini = true;
    if (n > 0) {
      std::string morceau(tampon, size_t(n));
      const Panne* p = Trouver(l, Sens::Reponse);
      if (p && p->geste == Geste::Goutte) l.msClient = p->ms;
      if (p && p->geste == Geste::Retard && l.retenuJusqua == Horloge::time_point{})
        l.retenuJusqua = Horloge::now() + std::chrono::milliseconds(p->ms);
      if (p && p->geste == Geste::Muet) {
        l.gele = true;
        return;
      }
      if (p && p->geste == Geste::Coupe) return Fermer(l, true);
      if (p && p->geste == Geste::FermeAuMilieu) {
        send(l.client, morceau.data(), morceau.size() / 2, MSG_NOSIGNAL);
        return Fermer(l, false);
      }
      if (l.versClient.empty()) l.dernierClient = Horloge::now();
      l.versClient += morceau;
    }
  }
  if (Horloge::now() >= l.retenuJusqua) Goutter(l.client, l.versClient, l.msClient, l.dernierClient);
  if (l.serveurFini && l.versClient.empty()) Fermer(l, false);
}

}  // namespace imprimante
