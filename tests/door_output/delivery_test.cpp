// Output to a caller whose side takes it slowly or not at all: the door waits
// for room without stopping the node's clock, and gives up a caller who
// stopped reading by the rules of a key wait.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include "platform/caller_line.h"
#include "platform/end_steps.h"
#include "platform/signals.h"
#include "tests/door_output/door_fixture.h"

namespace kw {
namespace {

constexpr size_t kLink = 4096;
constexpr int64_t k2400Bps = 240;  // bytes a second

// Sends `total` bytes as the door's screens do, a line at a time.
void SendLines(Door& door, size_t total) {
  const std::string line(78, 'x');
  for (size_t sent = 0; sent < total; sent += line.size() + 2) door.DoorWriteLn(line);
  door.FlushOutput();
}

// The exit code of the run a key wait ended, or nullopt when a key came.
std::optional<int> ExitAtKeyWait(Door& door) {
  try {
    door.DoorReadKey();
    return std::nullopt;
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  }
}

// Characters written as a run go out in the writes that one Send per
// character makes, whatever the buffer holds already, the character set and
// the line protocol (the run is cut where the buffer fills), and the sysop
// sees the same screens while the door waits for a slow caller.
TEST(RunsOfCharacters, GoOutInTheWritesOfOneCharacterAtATime) {
  std::string text;
  for (int i = 0; i < 3 * static_cast<int>(Connection::kBufferSize); ++i)
    text += static_cast<char>(i % 7 == 0 ? 0xB3 : i % 11 == 0 ? 0xFF : 'a' + i % 26);
  struct Case {
    CharacterSet set;
    LineProtocol protocol;
    size_t before;  // bytes buffered first
    bool slow;
  };
  const Case cases[] = {
      {CharacterSet::kCp437, LineProtocol::kRaw, 0, false},
      {CharacterSet::kCp437, LineProtocol::kRaw, 4095, false},
      {CharacterSet::kUtf8, LineProtocol::kRaw, 100, false},
      {CharacterSet::kCp437, LineProtocol::kTelnet, 4094, false},
      {CharacterSet::kUtf8, LineProtocol::kTelnet, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "before " << c.before << (c.slow ? ", slow" : ""));
    DoorFixture run, one_by_one;
    for (DoorFixture* f : {&run, &one_by_one}) {
      f->services.open_connection = [f, &c](const CallerLine&) {
        auto connection = std::make_unique<ScriptedConnection>(f->clock, c.protocol);
        if (c.slow) connection->SetLink(kLink, k2400Bps);
        f->caller = connection.get();
        return connection;
      };
      f->door->OpenConnection();
      f->door->connection()->SetCharacterSet(c.set);
      f->door->DoorWrite(std::string(c.before, 'x'));
    }
    run.door->WriteEach(text);
    for (char character : text) one_by_one.door->Write(std::string_view(&character, 1));
    EXPECT_EQ(run.caller->writes(), one_by_one.caller->writes());
    EXPECT_EQ(run.terminal.present_calls(), one_by_one.terminal.present_calls());
    EXPECT_EQ(run.terminal.presented().Picture(), one_by_one.terminal.presented().Picture());
    EXPECT_EQ(run.clock.MonotonicMs(), one_by_one.clock.MonotonicMs());
    EXPECT_EQ(run.Sent(), one_by_one.Sent());
  }
}

TEST(SlowCaller, A2400BpsCallerWhoKeepsReadingIsNeverCutOff) {
  DoorFixture f;
  f.door->info().InactivityLimit = 1;
  f.caller->SetLink(kLink, k2400Bps);
  SendLines(*f.door, 66000);  // over four minutes on the line
  EXPECT_TRUE(f.caller->Carrier());
  EXPECT_GE(f.caller->Output().size(), 66000u);
  EXPECT_GT(f.clock.MonotonicMs(), 4 * 60000);
  // Room comes back half a link at a time: no write for a byte or two.
  EXPECT_LE(f.caller->writes().size(), 66000 / (kLink / 4));
}

TEST(SlowCaller, ACallerWhoStopsReadingIsGivenUpAsALostCarrier) {
  const struct {
    const char* name;
    int64_t bytes_per_second;
    size_t reads_at_most;
    int inactivity_limit;
    int start_minutes;
    int64_t earliest_ms, latest_ms;  // when the caller is given up
  } cases[] = {
      // Idle from the first byte not taken: more than 4 minutes by the
      // countdown, so between 4 and 5 minutes and a second.
      {"never reads", 0, 0, 4, 60, 4 * 60000, 5 * 60000 + 1000},
      // Counted from the last byte taken, at about 150 s, not from the
      // start of the wait.
      {"reads 150 s, then stops", k2400Bps, 150 * k2400Bps, 1, 60, 150000 + 60000 - 17000,
       150000 + 2 * 60000 + 1000},
      {"time runs out first", 0, 0, 4, 2, 2 * 60000, 2 * 60000 + 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    f.door->info().InactivityLimit = static_cast<uint8_t>(c.inactivity_limit);
    f.door->info().StartMinutes = static_cast<uint16_t>(c.start_minutes);
    f.caller->SetLink(kLink, c.bytes_per_second, c.reads_at_most);
    SendLines(*f.door, 100000);
    EXPECT_FALSE(f.caller->Carrier());
    EXPECT_GE(f.clock.MonotonicMs(), c.earliest_ms);
    EXPECT_LE(f.clock.MonotonicMs(), c.latest_ms);
    // Nothing more is tried, and the next key wait ends the visit at once.
    const size_t writes = f.caller->writes().size();
    const int64_t given_up_at = f.clock.MonotonicMs();
    EXPECT_EQ(ExitAtKeyWait(*f.door), 1);
    EXPECT_EQ(f.clock.MonotonicMs(), given_up_at);
    EXPECT_EQ(f.caller->writes().size(), writes);
  }
}

// The board's SIGTERM must free a node waiting on a caller who stopped
// reading, or the node never saves. Real time, a fifth of a second: the
// signal has to come from outside the wait.
TEST(SlowCaller, TerminationFreesAWaitOnACallerWhoStoppedReading) {
  for (bool half_written : {false, true}) {
    SCOPED_TRACE(half_written ? "part of the output went out" : "nothing went out");
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    if (!half_written) {  // fill the socket's buffer first
      while (send(ends[0], "f", 1, MSG_DONTWAIT) == 1) {
      }
    }
    TerminationSignals signals;
    SystemClock clock;
    Services services;
    services.clock = &clock;
    services.open_connection = [&ends](const CallerLine&) {
      return std::make_unique<Connection>(TransportOn(ends[0], ends[0]), LineProtocol::kRaw);
    };
    LocalScreen screen;
    {
      Door door(services, screen);
      CalendarTime now = clock.Now();
      door.info().StartTime = {now.hour, now.minute, now.second};
      door.info().StartMinutes = 60;
      door.info().MinMinutes = 1;
      door.info().InactivityLimit = 4;
      door.OpenConnection();

      const pthread_t writer = pthread_self();
      std::atomic<bool> returned{false};
      const int reader = ends[1];
      std::thread board([writer, reader, &returned] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pthread_kill(writer, SIGTERM);
        // Should the wait go on, the caller reads again after 3 s, so the
        // test fails instead of hanging.
        for (int waited = 0; !returned && waited < 3000; waited += 10)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        char sink[65536];
        while (!returned) (void)!recv(reader, sink, sizeof sink, MSG_DONTWAIT);
      });
      const auto start = std::chrono::steady_clock::now();
      door.DoorWrite(std::string(1 << 20, 'x'));
      door.FlushOutput();
      returned = true;
      board.join();
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
      EXPECT_FALSE(door.connection()->Carrier());
    }
    close(ends[0]);
    close(ends[1]);
  }
}

}  // namespace
}  // namespace kw
