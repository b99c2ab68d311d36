#include "platform/connection.h"
#include "platform/caller_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace kw {
namespace {

// The negative value that ends the loop means nothing to read now, not that the caller has gone;
// tests check Carrier for that.
std::string ReadAll(Connection& connection) {
  std::string bytes;
  for (int byte; (byte = connection.ReadByte()) >= 0;) bytes.push_back(static_cast<char>(byte));
  return bytes;
}

TEST(ConnectionOutput, AFullScreenGoesOutInAtMostTwoWrites) {
  VirtualClock clock;
  ScriptedConnection caller(clock);
  // About 1.5 KB: 24 coloured lines sent piece by piece, as the door does.
  for (int line = 0; line < 24; ++line) {
    caller.Send("\x1b[;1;33m");
    for (int i = 0; i < 50; ++i) caller.Send("x");
    caller.Send("\r\n");
  }
  caller.Flush();
  // The 1248 separate sends add up to 24 x 60 = 1440 bytes; without the buffer each piece would be
  // a write of its own.
  EXPECT_LE(caller.writes().size(), 2u);
  EXPECT_EQ(caller.WriteCount(), caller.writes().size());
  EXPECT_EQ(caller.Output().size(), 24u * (8 + 50 + 2));
}

TEST(ConnectionOutput, FlushesBeforeTheBufferWouldOverflow) {
  VirtualClock clock;
  ScriptedConnection caller(clock);
  // Ten bytes short of full, so 20 more would run 10 over.
  std::string block(Connection::kBufferSize - 10, 'a');
  caller.Send(block);
  caller.Send(std::string(20, 'b'));  // would exceed: the first block goes out alone
  ASSERT_EQ(caller.writes().size(), 1u);
  EXPECT_EQ(caller.writes()[0], block);
  // The 20 waiting bytes have to go out first to keep the order. The large block then leaves as
  // one write, not in buffer-sized parts.
  caller.Send(std::string(3 * Connection::kBufferSize, 'c'));  // larger than the buffer
  caller.Flush();
  ASSERT_EQ(caller.writes().size(), 3u);
  EXPECT_EQ(caller.writes()[1], std::string(20, 'b'));
  EXPECT_EQ(caller.writes()[2].size(), 3 * Connection::kBufferSize);
  caller.Flush();  // nothing buffered: no empty write
  EXPECT_EQ(caller.WriteCount(), 3u);
}

TEST(ConnectionOutput, TelnetDoublesIacButRawPassesIt) {
  VirtualClock clock;
  ScriptedConnection telnet(clock, LineProtocol::kTelnet);
  ScriptedConnection raw(clock, LineProtocol::kRaw);
  for (Connection* c : {static_cast<Connection*>(&telnet), static_cast<Connection*>(&raw)}) {
    // The literals are split because a b straight after \xFF would be read as another hex digit.
    c->Send("a\xFF" "b\xFF\xFF");
    c->Flush();
  }
  EXPECT_EQ(telnet.Output(), "a\xFF\xFF" "b\xFF\xFF\xFF\xFF");
  EXPECT_EQ(raw.Output(), "a\xFF" "b\xFF\xFF");
}

TEST(ConnectionOutput, DroppedAfterAWriteError) {
  VirtualClock clock;
  ScriptedConnection caller(clock);
  caller.FailWrites();
  caller.Send("lost");
  caller.Flush();
  EXPECT_FALSE(caller.Carrier());
  caller.Send("more");
  caller.Flush();
  // WriteCount counts attempts, while writes() holds what went through. One and none together mean
  // that the first write failed and the second was never tried.
  EXPECT_EQ(caller.WriteCount(), 1u);
  EXPECT_TRUE(caller.writes().empty());
}

struct InputCase {
  const char* name;
  LineProtocol protocol;
  std::vector<std::string> reads;  // one chunk per read
  std::string decoded;
};

TEST(ConnectionInput, EnterAndTelnetDecoding) {
  const auto kRaw = LineProtocol::kRaw;
  const auto kTelnet = LineProtocol::kTelnet;
  // An LF or NUL is dropped only straight after a CR, even when a read ends between them; after
  // other text an LF is an Enter of its own. A telnet command split over reads is followed in the
  // same way. Strings with a NUL inside are given a length, or they would end at it.
  const InputCase cases[] = {
      {"CR LF", kRaw, {"a\r\nb"}, "a\rb"},
      {"CR NUL", kRaw, {"a\r", std::string("\0b", 2)}, "a\rb"},
      {"bare LF", kRaw, {"a\nb"}, "a\rb"},
      {"CR LF across reads", kRaw, {"a\r", "\nb"}, "a\rb"},
      {"two Enters", kRaw, {"\r\n\r\n"}, "\r\r"},
      {"CR CR", kRaw, {"\r\r"}, "\r\r"},
      {"LF after text after CR", kRaw, {"\rx\n"}, "\rx\r"},
      {"raw keeps 0xFF", kRaw, {"\xFF\xFB\x01"}, "\xFF\xFB\x01"},
      {"IAC IAC is 0xFF", kTelnet, {"a\xFF\xFF" "b"}, "a\xFF" "b"},
      {"option negotiation removed", kTelnet, {"\xFF\xFB\x01" "a\xFF\xFD\x03"}, "a"},
      {"two-byte command removed", kTelnet, {"a\xFF\xF1" "b"}, "ab"},
      {"subnegotiation removed", kTelnet, {std::string("a\xFF\xFA\x1F\x00\x50\xFF\xF0" "b", 9)}, "ab"},
      {"IAC IAC inside subnegotiation", kTelnet, {"\xFF\xFA\x18\xFF\xFF\xFF\xF0" "c"}, "c"},
      {"command split across reads", kTelnet, {"a\xFF", "\xFB", "\x01" "b"}, "ab"},
      {"telnet CR NUL", kTelnet, {"a\r", std::string("\0", 1), "b"}, "a\rb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualClock clock;
    ScriptedConnection caller(clock, c.protocol);
    for (const auto& chunk : c.reads) caller.AddInput(chunk);
    // A chunk may decode to nothing, like the lone 0xFB of the split command, and reading must
    // still go on to the next chunk.
    EXPECT_EQ(ReadAll(caller), c.decoded);
    // Running out of input is not end of file, so the carrier stays.
    EXPECT_TRUE(caller.Carrier());
  }
}

// The offers go out first, with the first screen; a client's request is
// answered as soon as it is read, after what the door had buffered, without
// waiting for the door's next flush. A raw line negotiates nothing.
TEST(ConnectionTelnet, OffersLeadTheFirstScreenAndRequestsAreAnsweredAtOnce) {
  VirtualClock clock;
  ScriptedConnection telnet(clock, LineProtocol::kTelnet);
  telnet.OfferTelnetOptions();
  telnet.OfferTelnetOptions();
  telnet.Send("screen");
  telnet.Flush();
  ASSERT_EQ(telnet.writes().size(), 1u);
  const std::string offers = TelnetFilter().Offers();
  EXPECT_EQ(telnet.writes()[0], offers + "screen");

  telnet.Send("half a line");
  telnet.AddInput("\xFF\xFB\x1F" "k\xFF\xFD\x01");  // WILL NAWS, a key, DO ECHO (an answer)
  EXPECT_EQ(telnet.ReadByte(), 'k');
  ASSERT_EQ(telnet.writes().size(), 2u);
  EXPECT_EQ(telnet.writes()[1], "half a line\xFF\xFE\x1F");  // DONT NAWS
  EXPECT_EQ(telnet.ReadByte(), -1);
  EXPECT_EQ(telnet.writes().size(), 2u);

  ScriptedConnection raw(clock, LineProtocol::kRaw);
  raw.OfferTelnetOptions();
  raw.AddInput("\xFF\xFB\x1F");
  EXPECT_EQ(ReadAll(raw), "\xFF\xFB\x1F");
  raw.Flush();
  EXPECT_EQ(raw.Output(), "");
}

TEST(ConnectionInput, InputArrivesAtItsTimeAndEndOfFileDropsCarrier) {
  VirtualClock clock;
  ScriptedConnection caller(clock);
  caller.AddInput("y", 1000);
  caller.HangUpAt(2000);
  EXPECT_FALSE(caller.InputPending());
  int fds[] = {caller.InputFd()};
  // The wait ends when the input arrives, leaving the clock at 1000 and not at 60000. The hang-up
  // ends the next wait in the same way.
  clock.WaitForInput(fds, 60000);
  EXPECT_EQ(clock.MonotonicMs(), 1000);
  EXPECT_EQ(caller.ReadByte(), 'y');
  clock.WaitForInput(fds, 60000);
  EXPECT_EQ(clock.MonotonicMs(), 2000);
  EXPECT_FALSE(caller.InputPending());
  EXPECT_FALSE(caller.Carrier());
  caller.Send("gone");
  caller.Flush();
  EXPECT_TRUE(caller.writes().empty());
}

// Real descriptors: a pipe pair and a pseudo-terminal.
TEST(ConnectionCharacterSet, Utf8CallerGetsCharactersAndTypesBytesBack) {
  VirtualClock clock;
  ScriptedConnection caller(clock, LineProtocol::kTelnet);
  caller.SetCharacterSet(CharacterSet::kUtf8);
  // A frame corner, a colour, a box line, NBSP (0xFF, no IAC once converted),
  // BEL and TAB.
  caller.Send("\xDA\x1b[;1;33m\xC4\xFE\xF0\xFF\a\tok\r\n");
  caller.Flush();
  // The colour code, BEL, TAB and line end pass unchanged between the converted characters, which
  // take two or three bytes each.
  EXPECT_EQ(caller.Output(),
            "\xE2\x94\x8C\x1b[;1;33m\xE2\x94\x80\xE2\x96\xA0\xE2\x89\xA1\xC2\xA0\a\tok\r\n");

  // Typed: ■ split over two reads, é, a character code page 437 lacks, an
  // escape sequence and Enter as CR NUL.
  caller.AddInput("\xE2\x96");
  // The first byte completes the character begun in the read before. The é becomes 0x82, its code
  // page 437 byte, and the euro sign, which has none, a question mark.
  caller.AddInput("\xA0\xC3\xA9\xE2\x82\xAC\x1b[A");
  caller.AddInput(std::string("\r\0x", 3));
  std::string typed;
  while (caller.InputPending()) typed += ReadAll(caller);
  EXPECT_EQ(typed, "\xFE\x82?\x1b[A\rx");
}

// 0x80 (a C with cedilla) is the lowest byte that needs converting: text
// whose only high byte it is goes out as UTF-8 and is counted as its two
// bytes, and the character typed comes back as that byte.
TEST(ConnectionCharacterSet, Utf8CallerAndTheLowestHighByte) {
  VirtualClock clock;
  ScriptedConnection caller(clock);
  caller.SetCharacterSet(CharacterSet::kUtf8);
  // 4095 bytes fit an empty buffer: 4000 and 47 of the two-byte characters.
  EXPECT_EQ(caller.BytesThatFit(std::string(4000, 'a') + std::string(200, '\x80')), 4047u);
  caller.Send("A\x80");
  caller.Flush();
  EXPECT_EQ(caller.Output(), "A\xC3\x87");
  caller.AddInput("\xC3\x87");
  ASSERT_TRUE(caller.InputPending());
  EXPECT_EQ(ReadAll(caller), "\x80");
}

TEST(ConnectionCharacterSet, Cp437CallerGetsTheBytesUnchanged) {
  VirtualClock clock;
  // With no character set chosen, bytes pass as they are in both directions.
  ScriptedConnection caller(clock);
  const std::string bytes = "\xDA\xC4\xBF\xFE\xF0\x1b[2J\xB3";
  caller.Send(bytes);
  caller.Flush();
  EXPECT_EQ(caller.Output(), bytes);
  caller.AddInput("\x82\xFE");
  ASSERT_TRUE(caller.InputPending());
  EXPECT_EQ(ReadAll(caller), "\x82\xFE");
}

TEST(CallerTransports, PipeEndOfFileAndBrokenPipe) {
  std::signal(SIGPIPE, SIG_IGN);
  int to_door[2], from_door[2];
  ASSERT_EQ(pipe(to_door), 0);
  ASSERT_EQ(pipe(from_door), 0);
  {
    Connection connection(TransportOn(to_door[0], from_door[1]), LineProtocol::kRaw);
    EXPECT_EQ(connection.ReadByte(), -1);  // nothing yet, does not block
    ASSERT_EQ(write(to_door[1], "k\r\n", 3), 3);
    EXPECT_EQ(ReadAll(connection), "k\r");
    connection.Send("hello");
    connection.Flush();
    char buffer[16] = {};
    EXPECT_EQ(read(from_door[0], buffer, sizeof buffer), 5);
    close(to_door[1]);
    EXPECT_FALSE(connection.InputPending());
    EXPECT_FALSE(connection.Carrier());
  }
  {
    int again[2];
    ASSERT_EQ(pipe(again), 0);
    Connection connection(TransportOn(again[0], from_door[1]), LineProtocol::kRaw);
    close(from_door[0]);
    connection.Send("x");
    connection.Flush();  // EPIPE
    EXPECT_FALSE(connection.Carrier());
    close(again[0]);
    close(again[1]);
  }
  close(to_door[0]);
  close(from_door[1]);
}

// A caller who stopped reading: no write ever waits for room, what is not
// taken stays buffered in order, and the board's descriptor keeps its flags
// (the wait for room is the door's, on its clock).
TEST(CallerTransports, AFullConnectionNeverBlocksAWrite) {
  std::signal(SIGPIPE, SIG_IGN);
  struct Ends {
    int door = -1, caller = -1;
  };
  const struct {
    const char* name;
    std::function<Ends()> open;
  } kinds[] = {
      {"socket pair", [] {
         int ends[2] = {-1, -1};
         socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
         return Ends{ends[0], ends[1]};
       }},
      {"pipe", [] {
         int ends[2] = {-1, -1};
         (void)!pipe(ends);
         return Ends{ends[1], ends[0]};
       }},
      {"pseudo-terminal", [] {
         int controller = -1, device = -1;
         openpty(&controller, &device, nullptr, nullptr, nullptr);
         return Ends{device, controller};
       }},
      {"pseudo-terminal's controller side", [] {
         int controller = -1, device = -1;
         openpty(&controller, &device, nullptr, nullptr, nullptr);
         return Ends{controller, device};
       }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const Ends ends = kind.open();
    ASSERT_GE(ends.door, 0);
    const int flags = fcntl(ends.door, F_GETFL);
    std::string sent;
    {
      Connection connection(TransportOn(ends.door, ends.door), LineProtocol::kRaw);
      // A terminal's buffer drains on its own for a moment after a write, so
      // full means a flush that could not hand over everything.
      bool full = false;
      for (int i = 0; !full && sent.size() < (4u << 20); ++i) {
        std::string block(1000, static_cast<char>('a' + i % 26));
        connection.Send(block);
        sent += block;
        full = connection.Buffered() > Connection::kBufferSize && !connection.Flush();
      }
      ASSERT_TRUE(full) << "the connection never filled";
      EXPECT_TRUE(connection.Carrier());
      EXPECT_EQ(fcntl(ends.door, F_GETFL), flags);
      // The caller reads again: the rest follows, in order.
      std::string received;
      char buffer[65536];
      while (received.size() < sent.size()) {
        connection.Flush();
        pollfd readable{ends.caller, POLLIN, 0};
        ASSERT_GT(poll(&readable, 1, 2000), 0);
        ssize_t got = read(ends.caller, buffer, sizeof buffer);
        ASSERT_GT(got, 0);
        received.append(buffer, static_cast<size_t>(got));
      }
      EXPECT_TRUE(received == sent);
      EXPECT_EQ(connection.BytesTaken(), sent.size());
    }
    EXPECT_EQ(fcntl(ends.door, F_GETFL), flags);
    close(ends.door);
    close(ends.caller);
  }
}

TEST(CallerTransports, TelnetRulesOnlyOnNetworkSockets) {
  int tcp = socket(AF_INET, SOCK_STREAM, 0);
  int local[2], ends[2];
  ASSERT_GE(tcp, 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, local), 0);
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(ProtocolOf(tcp), LineProtocol::kTelnet);
  EXPECT_EQ(ProtocolOf(local[0]), LineProtocol::kRaw);  // a board's own relay
  EXPECT_EQ(ProtocolOf(ends[0]), LineProtocol::kRaw);
  EXPECT_EQ(ProtocolOf(-1), LineProtocol::kRaw);
  for (int fd : {tcp, local[0], local[1], ends[0], ends[1]}) close(fd);
}

// A TCP listener on the loopback address, on a port of the system's choice.
struct LoopbackListener {
  LoopbackListener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("loopback socket");
    port = ntohs(address.sin_port);
  }
  ~LoopbackListener() { close(fd); }
  int fd = -1;
  int port = 0;
};

// Reads from `fd` until `count` bytes came or nothing more comes for a
// second; a closed peer ends it early.
std::string ReadFrom(int fd, size_t count) {
  std::string bytes;
  char buffer[256];
  while (bytes.size() < count) {
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, 1000) <= 0) break;
    const ssize_t got = read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  return bytes;
}

// The door's own connection to a board's port: the board reads the telnet
// offers, then the door's output; the door reads the board's keys under the
// telnet rules; the socket closes with the link.
TEST(CallerTransports, ConnectBackReachesTheBoardsPortAndClosesItsSocket) {
  LoopbackListener board;
  ASSERT_EQ(listen(board.fd, 1), 0);
  auto link = OpenCallerLink({.arrival = CallerArrival::kConnectBack, .port = board.port});
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->protocol(), LineProtocol::kTelnet);
  const int caller = accept(board.fd, nullptr, nullptr);
  ASSERT_GE(caller, 0);
  link->Send("hello");
  link->Flush();
  const std::string offers = TelnetFilter().Offers();
  EXPECT_EQ(ReadFrom(caller, offers.size() + 5), offers + "hello");
  ASSERT_EQ(write(caller, "k\xFF\xFD\x01\r\n", 6), 6);
  pollfd readable{link->InputFd(), POLLIN, 0};
  ASSERT_EQ(poll(&readable, 1, 2000), 1);
  EXPECT_EQ(ReadAll(*link), "k\r");
  link.reset();
  EXPECT_EQ(ReadFrom(caller, 1), "");  // end of file: the door's socket is closed
  close(caller);
}

TEST(CallerTransports, ConnectBackFailuresNameTheAddressAndTheReason) {
  // Bound but not listening: the port is ours, and refuses.
  LoopbackListener refusing;
  const struct {
    int port;
    std::string reason;
  } cases[] = {
      {refusing.port, std::strerror(ECONNREFUSED)},
      {0, "no TCP port (1 to 65535)"},
      {65536, "no TCP port (1 to 65535)"},
      {-1, "no TCP port (1 to 65535)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    try {
      OpenCallerLink({.arrival = CallerArrival::kConnectBack, .port = c.port});
      ADD_FAILURE() << "connected";
    } catch (const CallerLinkError& error) {
      EXPECT_EQ(std::string(error.what()), "cannot connect to the board's port 127.0.0.1:" +
                                               std::to_string(c.port) + ": " + c.reason);
    }
  }
}

// A caller's socket the board hands over: the offers are the first bytes,
// and the board's socket stays open after the link.
TEST(CallerTransports, ASocketLinkOffersCharacterModeFirst) {
  LoopbackListener board;
  ASSERT_EQ(listen(board.fd, 1), 0);
  const int caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(board.port));
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int handed_over = accept(board.fd, nullptr, nullptr);
  ASSERT_GE(handed_over, 0);
  {
    auto link = OpenCallerLink({CallerArrival::kSocket, handed_over});
    link->Send("x");
    link->Flush();
    const std::string offers = TelnetFilter().Offers();
    EXPECT_EQ(ReadFrom(caller, offers.size() + 1), offers + "x");
  }
  EXPECT_EQ(fcntl(handed_over, F_GETFD), 0);  // still open
  close(handed_over);
  close(caller);
}

// A handle a board names that is no socket (its caller's pseudo-terminal):
// no telnet offers reach its terminal.
TEST(CallerTransports, AHandleThatIsNoSocketTakesNoTelnetRules) {
  int controller = -1, device = -1;
  ASSERT_EQ(openpty(&controller, &device, nullptr, nullptr, nullptr), 0);
  {
    auto link = OpenCallerLink({CallerArrival::kSocket, device});
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->protocol(), LineProtocol::kRaw);
    link->Send("x");
    link->Flush();
    EXPECT_EQ(ReadFrom(controller, 1), "x");
  }
  close(device);
  close(controller);
}

TEST(CallerTransports, TerminalGoesRawAndIsRestored) {
  int controller = -1, device = -1;
  ASSERT_EQ(openpty(&controller, &device, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(device, &before), 0);
  ASSERT_TRUE(before.c_lflag & ECHO);
  {
    Connection connection(TransportOn(device, device), LineProtocol::kRaw);
    termios during{};
    tcgetattr(device, &during);
    EXPECT_FALSE(during.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(during.c_iflag & ICRNL);
    connection.Restore();
    termios after{};
    tcgetattr(device, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    // The destructor restores too; a second restore is harmless.
  }
  close(device);
  close(controller);
}

}  // namespace
}  // namespace kw
