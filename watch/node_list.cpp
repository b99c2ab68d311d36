#include "watch/node_list.h"

#include <sys/socket.h>
#include <time.h>

#include <array>
#include <cerrno>

namespace kw::watch {
namespace {

struct Asking {
  size_t answer;  // index into the answers
  Descriptor socket;
  MessageReader reader;
  bool done = false;
};

// Reads what the node sent so far; true once its answer is decided.
bool ReadHello(Asking& asking, NodeAnswer& answer) {
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t count = ::recv(asking.socket.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (count > 0) {
      asking.reader.Feed(std::string_view(buffer.data(), static_cast<size_t>(count)));
      if (std::optional<Message> message = asking.reader.Next()) {
        if (NodeSummary* hello = std::get_if<NodeSummary>(&*message)) {
          answer.outcome = NodeAnswer::Outcome::kAnswered;
          answer.hello = std::move(*hello);
        } else {
          answer.outcome = NodeAnswer::Outcome::kGarbage;
        }
        return true;
      }
      if (asking.reader.Failed()) {
        answer.outcome = NodeAnswer::Outcome::kGarbage;
        return true;
      }
    } else if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      answer.outcome = NodeAnswer::Outcome::kHungUp;
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

std::vector<NodeAnswer> AskNodes(const std::string& module_dir, std::string_view host, Clock& clock,
                                 int64_t wait_ms) {
  std::vector<NodeAnswer> answers;
  std::vector<Asking> asking;
  for (FoundSocket& found : FindSockets(module_dir, host)) {
    std::string error;
    bool refused = false;
    std::optional<Descriptor> socket = Connect(found.path, error, refused);
    if (!socket && refused) {
      // The node is gone and left its socket behind (killed).
      RemoveStale(found);
      continue;
    }
    NodeAnswer answer;
    answer.socket = std::move(found);
    if (!socket) {
      answer.outcome = NodeAnswer::Outcome::kCannotConnect;
      answer.error = error;
    } else {
      asking.push_back(Asking{answers.size(), std::move(*socket), {}});
    }
    answers.push_back(std::move(answer));
  }

  const int64_t deadline = clock.MonotonicMs() + wait_ms;
  for (;;) {
    std::vector<int> waiting;
    for (Asking& node : asking) {
      if (!node.done) node.done = ReadHello(node, answers[node.answer]);
      if (!node.done) waiting.push_back(node.socket.get());
    }
    const int64_t left = deadline - clock.MonotonicMs();
    if (waiting.empty() || left <= 0) break;
    clock.WaitForInput(waiting, left);
  }
  return answers;
}

CalendarTime LocalCalendarOf(int64_t unix_seconds) {
  const time_t moment = static_cast<time_t>(unix_seconds);
  tm fields{};
  localtime_r(&moment, &fields);
  return CalendarFromTm(fields, 0);
}

}  // namespace kw::watch
