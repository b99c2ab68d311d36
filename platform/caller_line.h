// Where the caller is, and the caller link made for it: the one place a
// transport is chosen. A new way for a caller to arrive is a transport class
// (caller_transports.h) and its line in OpenCallerLink.
#pragma once

#include <memory>

#include "platform/connection.h"

namespace kw {

// How the caller arrives, as the run's switches, drop file and hand-off say.
enum class CallerArrival {
  kNone,         // no caller: the visit runs on the local screen alone
  kStandardIo,   // on standard input and output, as Linux boards hand a caller over
  kSocket,       // on the socket descriptor /H (or a DOOR32.SYS comm type 2) names
  kConnectBack,  // on the board's port /P names, which the door connects back to on 127.0.0.1
};

struct CallerLine {
  CallerArrival arrival = CallerArrival::kNone;
  int socket_fd = -1;  // kSocket only
  int port = -1;       // kConnectBack only
};

// The transport for a caller on these descriptors, by what they are: a
// terminal, a socket, or pipes (and files).
std::unique_ptr<Transport> TransportOn(int input_fd, int output_fd);

// The caller link for `line`: the transport its descriptors call for, with
// telnet rules on a network socket, the telnet offers buffered to go out
// first. Null for kNone. Throws CallerLinkError when the board's port
// (kConnectBack) cannot be reached.
std::unique_ptr<Connection> OpenCallerLink(const CallerLine& line);

}  // namespace kw
