// (Header only: the test programs glob only their *_test.cpp files.)
//
// A node's end of the console socket, played by a test: it listens where a
// node of that number would, greets each console with a summary and speaks
// the frames, so a real console (WATCH, NODES) can be watched from outside.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <memory>
#include <optional>
#include <string>

#include "watch/node_socket.h"
#include "watch/wire.h"

namespace kw::watch {

// One node's end of the console socket, played by the test.
class FakeNode {
 public:
  FakeNode(const std::string& module_dir, int node) : node_(node) {
    std::string error;
    listener_ = Listen(module_dir, node, Admit::kOwnerOnly, error);
    EXPECT_TRUE(listener_) << error;
  }

  // Waits (5 s at most) for a console to connect, then says hello.
  bool Accept(bool keys_taken = false) {
    pollfd ready{listener_->Fd(), POLLIN, 0};
    if (::poll(&ready, 1, 5000) <= 0) return false;
    console_ = listener_->Accept();
    if (!console_) return false;
    NodeSummary hello;
    hello.node = node_;
    hello.caller_name = "Test Caller";
    hello.game_name = "`%Sir Test";
    hello.minutes_left = 57;
    hello.place = "Kitchen";
    hello.keys_taken = keys_taken;
    Send(hello);
    return true;
  }
  void Send(const Message& message) {
    const std::string bytes = Encode(message);
    ASSERT_EQ(::send(console_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  void SendScreen(const LocalScreen& screen) {
    Send(ScreenFrame{screen.Cells(), CursorOf(screen)});
  }
  // The console's next message; nullopt at its end of file or after 5 s.
  std::optional<Message> Next() {
    for (;;) {
      if (std::optional<Message> message = reader_.Next()) return message;
      pollfd ready{console_.get(), POLLIN, 0};
      if (::poll(&ready, 1, 5000) <= 0) return std::nullopt;
      char buffer[4096];
      const ssize_t count = ::recv(console_.get(), buffer, sizeof buffer, 0);
      if (count <= 0) return std::nullopt;
      reader_.Feed(std::string_view(buffer, static_cast<size_t>(count)));
    }
  }
  void Hang() { console_.reset(); }

 private:
  int node_;
  std::unique_ptr<Listener> listener_;
  Descriptor console_;
  MessageReader reader_;
};

}  // namespace kw::watch
