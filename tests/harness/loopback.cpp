#include "tests/harness/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kw {

TcpListener LoopbackListener() {
  TcpListener listener;
  listener.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener.fd < 0 || ::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener.fd, 1) != 0 ||
      ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("tcp listener");
  listener.port = ntohs(address.sin_port);
  return listener;
}

TcpPair ConnectedTcpPair() {
  const TcpListener listener = LoopbackListener();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(listener.port));
  TcpPair pair;
  pair.caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(pair.caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("tcp connect");
  // Without close-on-exec: the board hands it to the door it starts.
  pair.board = ::accept(listener.fd, nullptr, nullptr);
  ::close(listener.fd);
  if (pair.board < 0) throw std::runtime_error("tcp accept");
  return pair;
}

}  // namespace kw
