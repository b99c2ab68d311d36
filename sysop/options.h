// INSTALL, CONFIG and REMOVE with their answers given as options on the
// command line ("kelwick CONFIG --visits 3"), for scripted and container
// set-ups: the options read and checked, and how such a run tells the sysop
// what it did (plain lines on standard output, errors on standard error),
// with no terminal needed. The answers then go to the same carrying-out
// steps as the dialogs' answers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sysop/command_helpers.h"
#include "sysop/sysop_context.h"

namespace kw {

// An option a command takes: "--game" with a value ("--game DIR" or
// "--game=DIR"), or a switch such as "--yes".
struct KnownOption {
  std::string_view name;
  bool takes_value;
};

// The options given, each once.
class CommandOptions {
 public:
  // The options in `words`; nullopt, with `error` saying why, for a word
  // that is none of `known`, an option without its value (a following word
  // that begins with "--" is taken for the next option, not a value) or a
  // switch with one, and an option given twice.
  static std::optional<CommandOptions> Parse(std::span<const std::string> words,
                                             std::span<const KnownOption> known,
                                             std::string& error);

  bool Has(std::string_view name) const { return Value(name) != nullptr; }
  // The value given (empty for a switch); nullptr when not given.
  const std::string* Value(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, std::string>> given_;
};

// A name given as an option, as the game's files hold it: a command line
// from a script or a shell is UTF-8, so well-formed UTF-8 becomes code page
// 437 (other bytes are taken as code page 437 already). Sets `name` and
// returns what is wrong with it (too long, a control character, a character
// the code page lacks), or "" when nothing is.
std::string NameOfOption(std::string_view value, size_t longest, std::string& name);

// The settings options INSTALL and CONFIG share (--sysop-name, --board,
// --visits), those not given left as they were; nullopt, with `error`, for
// a value the dialog's prompt would not take.
std::optional<BoardAnswers> BoardAnswersFrom(const CommandOptions& options, std::string& error);

// The messages of a command run from its options. Made before anything is
// said, it detaches the terminal, so the lines go to standard output and
// standard error as plain lines, never under a picture.
class OptionMessages final : public SysopMessages {
 public:
  // `word`: the command word; `usage`: the command's options, for the line
  // after a refusal.
  OptionMessages(const SysopContext& context, std::string_view word, std::string_view usage);

  // Each line of the box's text on standard output.
  void Tell(const std::string& title, const std::string& text) override;
  // Each line on standard error; nobody waits to read it.
  [[nodiscard]] CommandEnd EndOnError(const std::string& title, const std::string& text,
                                      int pause_ms = 0) override;
  void Pause(int) override {}

  // A wrong or missing option: "kelwick <WORD>: <what>; nothing was
  // changed." and the usage line on standard error; returns kEndedOnError.
  [[nodiscard]] CommandEnd Refuse(const std::string& what);

 private:
  LocalTerminal* terminal_;
  std::string word_, usage_;
};

}  // namespace kw
