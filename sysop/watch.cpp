// WATCH [node]: the sysop's terminal becomes the node's local screen and
// keyboard until Ctrl-] or the node's end. Without a node it takes the one
// running, or lists them when there are several.
#include <charconv>
#include <optional>
#include <string>

#include "platform/end_steps.h"
#include "sysop/commands.h"
#include "watch/console_session.h"
#include "watch/node_list.h"
#include "watch/node_socket.h"

namespace kw {
namespace {

// Node numbers as boards count them; a longer word is no node number.
constexpr int kHighestNode = 9999;

std::optional<int> NodeNumberOf(std::string_view word) {
  int node = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), node);
  if (error != std::errc() || end != word.data() + word.size() || node < 1 || node > kHighestNode)
    return std::nullopt;
  return node;
}

// A line for the sysop with no picture to put it under.
CommandEnd Say(const SysopContext& context, const std::string& line, CommandEnd end) {
  context.terminal->Detach();
  context.terminal->ReportToSysop("kelwick WATCH: " + line);
  return end;
}

CommandEnd Watch(const SysopContext& context, const watch::FoundSocket& found) {
  std::string error;
  bool refused = false;
  std::optional<Descriptor> socket = watch::Connect(found.path, error, refused);
  if (!socket && refused) {
    watch::RemoveStale(found);
    return Say(context, "Node " + std::to_string(found.node) + " is not running.",
               CommandEnd::kNothingDone);
  }
  if (!socket)
    return Say(
        context,
        "cannot reach node " + std::to_string(found.node) + " at " + found.path + ": " + error,
        CommandEnd::kEndedOnError);

  const watch::ConsoleEnd end =
      watch::RunConsole(std::move(*socket), *context.terminal, context.screen, context.clock);
  using How = watch::ConsoleEnd::How;
  if (end.how == How::kNoAnswer) return Say(context, end.line, CommandEnd::kEndedOnError);
  // The picture goes with the alternate screen as the run ends; the line
  // shows on the sysop's own screen after it.
  context.terminal->ReportToSysop("kelwick WATCH: " + end.line);
  switch (end.how) {
    case How::kTerminated:
      throw ProgramEnd{1};  // as any key wait of a sysop command ends on it
    case How::kBroken:
      return CommandEnd::kEndedOnError;
    default:
      return CommandEnd::kDone;
  }
}

}  // namespace

CommandEnd WatchCommand(const SysopContext& context) {
  if (!(context.terminal && context.terminal->Attached()))
    return RefuseWithoutTerminal("WATCH", context);
  const std::string host = HostTag();
  if (context.options.size() > 1)
    return Say(context, "names one node at most, as in: kelwick WATCH 2",
               CommandEnd::kEndedOnError);
  if (!context.options.empty()) {
    const std::optional<int> node = NodeNumberOf(context.options[0]);
    if (!node)
      return Say(context,
                 "\"" + context.options[0] + "\" is no node number; for node 2: kelwick WATCH 2",
                 CommandEnd::kEndedOnError);
    for (const watch::FoundSocket& found : watch::FindSockets(context.program_dir, host))
      if (found.node == *node) return Watch(context, found);
    return Say(context, "Node " + std::to_string(*node) + " is not running.",
               CommandEnd::kNothingDone);
  }

  const std::vector<watch::NodeAnswer> answers =
      watch::AskNodes(context.program_dir, host, context.clock);
  std::vector<const watch::NodeAnswer*> running;
  for (const watch::NodeAnswer& answer : answers)
    if (answer.outcome == watch::NodeAnswer::Outcome::kAnswered ||
        answer.outcome == watch::NodeAnswer::Outcome::kSilent)
      running.push_back(&answer);
  if (running.size() == 1 && running[0]->hello) return Watch(context, running[0]->socket);
  PrintNodes(answers, context);
  if (running.size() > 1)
    context.terminal->PrintLine("Several nodes are running: name one, as in: kelwick WATCH " +
                                std::to_string(running[0]->socket.node));
  return CommandEnd::kNothingDone;
}

}  // namespace kw
