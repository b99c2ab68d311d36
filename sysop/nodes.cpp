// NODES: the running nodes, one plain line each on standard output, as their
// console sockets answer; a socket left by a node that is gone is removed.
#include <cstdio>
#include <string>

#include "sysop/command_helpers.h"
#include "sysop/commands.h"
#include "watch/node_list.h"
#include "watch/node_socket.h"

namespace kw {
namespace {

using watch::NodeAnswer;

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// A node's line on standard output, or the sysop's message about a socket
// that could not be asked, naming it; true for a line.
bool Tell(const NodeAnswer& answer, LocalTerminal& terminal) {
  const std::string node = "Node " + std::to_string(answer.socket.node);
  std::string problem;
  switch (answer.outcome) {
    case NodeAnswer::Outcome::kAnswered:
      terminal.PrintLine(NodeLine(*answer.hello, watch::LocalCalendarOf(answer.hello->since_unix)));
      return true;
    case NodeAnswer::Outcome::kSilent:
      terminal.PrintLine(node + ": no answer within " +
                         std::to_string(watch::kNodeAnswerWaitMs / 1000) + " seconds");
      return true;
    case NodeAnswer::Outcome::kHungUp:
      problem =
          "closed the connection without a word (it admits only its own user, root and "
          "perhaps its group)";
      break;
    case NodeAnswer::Outcome::kGarbage:
      problem = "answered as no node does";
      break;
    case NodeAnswer::Outcome::kCannotConnect:
      problem = "cannot be reached: " + answer.error;
      break;
  }
  terminal.ReportToSysop("kelwick NODES: " + node + " (" + answer.socket.path + ") " + problem);
  return false;
}

}  // namespace

std::string NodeLine(const watch::NodeSummary& node, const CalendarTime& since) {
  std::string line =
      "Node " + std::to_string(node.node) + ": " + StripColourCodes(node.caller_name);
  line += node.game_name.empty() ? ", not in the game yet"
                                 : ", playing " + StripColourCodes(node.game_name);
  line += ", " + std::to_string(node.minutes_left) +
          (node.minutes_left == 1 ? " minute left" : " minutes left");
  // Where in the house, once the node says.
  if (!node.place.empty()) line += ", in " + node.place;
  line += ", since " + std::to_string(since.year) + "-" + TwoDigits(since.month) + "-" +
          TwoDigits(since.day) + " " + TwoDigits(since.hour) + ":" + TwoDigits(since.minute);
  if (node.keys_taken) line += ", a console holds its keys";
  return line;
}

void PrintNodes(const std::vector<watch::NodeAnswer>& answers, const SysopContext& context) {
  // Plain lines: the terminal goes back to its own mode and shows them as
  // any program's output, the sysop's messages on standard error beside them.
  if (!context.terminal) return;
  LocalTerminal& terminal = *context.terminal;
  terminal.Detach();
  bool listed = false;
  for (const NodeAnswer& answer : answers) listed = Tell(answer, terminal) || listed;
  if (!listed) terminal.PrintLine("No node is running.");
}

CommandEnd NodesCommand(const SysopContext& context) {
  PrintNodes(watch::AskNodes(context.program_dir, HostTag(), context.clock), context);
  return CommandEnd::kDone;
}

}  // namespace kw
