// The running nodes as their sockets answer: for NODES, and for WATCH
// without a node. Every socket of this host in the module directory is
// asked at once and given one short wait in all, so a wedged node costs the
// list that wait and no more; a socket nobody listens on is removed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "watch/node_socket.h"
#include "watch/wire.h"

namespace kw::watch {

// How long the nodes together have to say hello.
inline constexpr int64_t kNodeAnswerWaitMs = 2000;

struct NodeAnswer {
  enum class Outcome {
    kAnswered,       // `hello` holds its summary
    kSilent,         // connected, said nothing in the wait (a wedged node)
    kHungUp,         // closed without a hello: it does not admit us
    kGarbage,        // sent what no hello is
    kCannotConnect,  // `error` says why (another user's socket, ...)
  };
  FoundSocket socket;
  Outcome outcome = Outcome::kSilent;
  std::optional<NodeSummary> hello;
  std::string error;
};

// Asks the node sockets of `host` in `module_dir`, in node order; stale ones
// (connection refused) are removed and left out.
std::vector<NodeAnswer> AskNodes(const std::string& module_dir, std::string_view host, Clock& clock,
                                 int64_t wait_ms = kNodeAnswerWaitMs);

// The local calendar time of a moment in seconds since 1970 (UTC).
CalendarTime LocalCalendarOf(int64_t unix_seconds);

}  // namespace kw::watch
