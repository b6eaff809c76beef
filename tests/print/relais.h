// A print server that fails on purpose: a relay of the test's own on a
// loopback port stands between the program and the real cupsd that
// cupsd_test.sh started, and at the chosen points of the exchange (an IPP
// operation, its request or its answer) trickles, withholds, resets or
// closes the connection.
#pragma once
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/commun/reseau.h"

namespace imprimante {

// The IPP operations the relay tells apart, by their code.
enum Operation : int {
  kToutes = 0,  // every operation
  kCreateJob = 0x0005,
  kSendDocument = 0x0006,
  kCancelJob = 0x0008,
  kGetJobs = 0x000A,
  kGetPrinterAttributes = 0x000B,
  kCupsGetDefault = 0x4001,
  kCupsGetPrinters = 0x4002,
};

enum class Sens { Requete, Reponse };

enum class Geste {
  Goutte,           // one byte every `ms` milliseconds
  Retard,           // the answer held back `ms` milliseconds, then given whole
  Muet,             // nothing more relayed either way
  Coupe,            // both sides reset
  FermeAuMilieu,    // half of the answer, then the connection closed
  CoupeApres3000,   // 3000 bytes of the request through, then reset
  FermeAvantLaFin,  // all the request but its last chunk, then closed
};

struct Panne {
  int operation;
  Sens sens;
  Geste geste;
  int ms = 0;
  int connexion = -1;  // only on the n-th connection accepted (from 0); -1 on all
};

class Relais {
public:
  // In front of the cupsd named "host:port"; it stops when destroyed, and
  // in any case two minutes after it started.
  Relais(const std::string& cupsd, std::vector<Panne> pannes);
  ~Relais();
  Relais(const Relais&) = delete;
  Relais& operator=(const Relais&) = delete;
  std::string Nom() const { return ecoute_.Nom(); }
  // From now on connections are refused, as by a server that stopped.
  void Refuser();
  // Connections accepted so far, and those the program has not closed.
  int Acceptees() const { return acceptees_; }
  int Ouvertes() const { return ouvertes_; }

private:
  using Horloge = std::chrono::steady_clock;
  struct Liaison {
    int client = -1, serveur = -1, numero = 0;
    std::string requetes;  // what the client sent, to find the operations in
    size_t lu = 0;         // how far requetes was searched
    std::string attente;   // what the client sent of a request whose operation is not known yet
    int op = 0;            // the operation of the request in progress
    long depuisOp = 0;     // request bytes since that operation began
    bool gele = false;
    bool serveurFini = false;
    // Bytes held back each way, and the pace they go at.
    std::string versServeur, versClient;
    int msServeur = 0, msClient = 0;
    Horloge::time_point dernierServeur{}, dernierClient{}, retenuJusqua{};
  };
  void Boucle();
  void Accepter();
  void Relayer(Liaison& l);
  void Goutter(int fd, std::string& file, int ms, Horloge::time_point& dernier);
  void Fermer(Liaison& l, bool reinitialiser);
  const Panne* Trouver(const Liaison& l, Sens sens) const;

  std::vector<Panne> pannes_;
  int portCupsd_ = 0;
  commun::EcouteLocale ecoute_;
  std::vector<Liaison> liaisons_;
  std::atomic<int> acceptees_{0}, ouvertes_{0};
  std::atomic<bool> fin_{false}, refuser_{false}, refuse_{false};
  std::thread fil_;
};

}  // namespace imprimante
