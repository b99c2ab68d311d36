// TCP sockets on the loopback address for the process tests that play a
// board: a listening socket and its port, and a connected pair. Each throws
// std::runtime_error when the system refuses.
#pragma once

namespace kw {

// Listening (a queue of one) on a port the system chose.
struct TcpListener {
  int fd = -1;
  int port = 0;
};
TcpListener LoopbackListener();

// The board's end (handed to the door) and the caller's.
struct TcpPair {
  int board = -1;
  int caller = -1;
};
TcpPair ConnectedTcpPair();

}  // namespace kw
