// A listening socket on a loopback port of the test's own, for the stand-ins
// of a print server: one that accepts and never answers, a relay, or none.
#pragma once
#include <string>

namespace commun {

class EcouteLocale {
public:
  // Bound to a free port of 127.0.0.1 and listening; a socket that cannot be
  // bound or cannot listen fails the test that asked for it (throws).
  EcouteLocale();
  ~EcouteLocale();
  EcouteLocale(const EcouteLocale&) = delete;
  EcouteLocale& operator=(const EcouteLocale&) = delete;
  int Fd() const { return fd_; }
  int Port() const { return port_; }
  // "127.0.0.1:port", as CUPS names a server.
  std::string Nom() const;
  // Stops listening: from now on a connection to the port is refused.
  void Fermer();

private:
  int fd_ = -1, port_ = 0;
};

}  // namespace commun
