#include "tests/commun/reseau.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace commun {

EcouteLocale::EcouteLocale() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error(std::string("no socket: ") + std::strerror(errno));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0 || listen(fd_, 16) != 0) {
    // errno is kept before close, which could change it.
    const std::string e = std::strerror(errno);
    close(fd_);
    fd_ = -1;
    throw std::runtime_error("no loopback port to listen on: " + e);
  }
  port_ = ntohs(a.sin_port);
}

EcouteLocale::~EcouteLocale() { Fermer(); }

std::string EcouteLocale::Nom() const { return "127.0.0.1:" + std::to_string(port_); }

void EcouteLocale::Fermer() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace commun
