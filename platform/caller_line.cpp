#include "platform/caller_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/caller_transports.h"

namespace kw {

namespace {

bool IsSocket(int fd) {
  struct stat info{};
  return ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

std::unique_ptr<Connection> LinkFor(const CallerLine& line) {
  switch (line.arrival) {
    case CallerArrival::kNone:
      return nullptr;
    case CallerArrival::kStandardIo:
      return std::make_unique<Connection>(TransportOn(0, 1), ProtocolOf(0));
    case CallerArrival::kSocket:
      // A socket handed over is a telnet line; a descriptor that is no
      // socket at all (a pseudo-terminal a board names as the caller's
      // handle) takes no telnet rules, and no offers its terminal would show.
      return std::make_unique<Connection>(
          TransportOn(line.socket_fd, line.socket_fd),
          IsSocket(line.socket_fd) ? LineProtocol::kTelnet : LineProtocol::kRaw);
    case CallerArrival::kConnectBack:
      return std::make_unique<Connection>(ConnectBackTransport::ToLoopbackPort(line.port),
                                          LineProtocol::kTelnet);
  }
  return nullptr;
}

}  // namespace

// Many boards run a native door on a pseudo-terminal; others on pipes or on
// the caller's socket itself.
std::unique_ptr<Transport> TransportOn(int input_fd, int output_fd) {
  if (::isatty(input_fd)) return std::make_unique<TerminalTransport>(input_fd, output_fd);
  if (IsSocket(output_fd)) return std::make_unique<SocketTransport>(input_fd, output_fd);
  return std::make_unique<StandardIoTransport>(input_fd, output_fd);
}

std::unique_ptr<Connection> OpenCallerLink(const CallerLine& line) {
  std::unique_ptr<Connection> link = LinkFor(line);
  // Character mode negotiated before anything else reaches the caller.
  if (link) link->OfferTelnetOptions();
  return link;
}

}  // namespace kw
