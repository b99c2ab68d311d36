#include "sysop/options.h"

#include <algorithm>
#include <charconv>

#include "gamefiles/config_file.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/sysop_log.h"

namespace kw {

namespace {

const KnownOption* KnownOptionNamed(std::span<const KnownOption> known, std::string_view name) {
  for (const KnownOption& option : known)
    if (option.name == name) return &option;
  return nullptr;
}

bool LooksLikeOption(std::string_view word) { return word.starts_with("--"); }

}  // namespace

std::optional<CommandOptions> CommandOptions::Parse(std::span<const std::string> words,
                                                    std::span<const KnownOption> known,
                                                    std::string& error) {
  CommandOptions options;
  for (size_t at = 0; at < words.size(); ++at) {
    const std::string_view word = words[at];
    const size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    const KnownOption* option = LooksLikeOption(word) ? KnownOptionNamed(known, name) : nullptr;
    if (!option) {
      error = LooksLikeOption(word) ? "unknown option " + std::string(name)
                                    : "unexpected word \"" + std::string(word) + "\"";
      return std::nullopt;
    }
    std::string value;
    if (equals != std::string_view::npos) {
      if (!option->takes_value) {
        error = std::string(name) + " takes no value";
        return std::nullopt;
      }
      value = word.substr(equals + 1);
    } else if (option->takes_value) {
      if (at + 1 >= words.size() || LooksLikeOption(words[at + 1])) {
        error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      value = words[++at];
    }
    if (options.Has(name)) {
      error = std::string(name) + " is given twice";
      return std::nullopt;
    }
    options.given_.emplace_back(std::string(name), std::move(value));
  }
  return options;
}

const std::string* CommandOptions::Value(std::string_view name) const {
  for (const auto& [given, value] : given_)
    if (given == name) return &value;
  return nullptr;
}

std::string NameOfOption(std::string_view value, size_t longest, std::string& name) {
  name = std::string(value);
  if (WellFormedUtf8(value)) {
    name = Utf8ToCp437().Feed(value);
    // The converter writes "?" for a character the code page lacks.
    if (std::count(name.begin(), name.end(), '?') > std::count(value.begin(), value.end(), '?'))
      return "holds a character code page 437 lacks";
  }
  if (name.size() > longest) return "is longer than " + std::to_string(longest) + " characters";
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == control::kDelete;
  });
  return control ? "holds a control character" : "";
}

std::optional<BoardAnswers> BoardAnswersFrom(const CommandOptions& options, std::string& error) {
  BoardAnswers answers;
  struct TextOption {
    const char* name;
    size_t longest;
    std::optional<std::string> BoardAnswers::*answer;
  };
  constexpr TextOption kTexts[] = {
      {"--sysop-name", kLongestSysopLordName, &BoardAnswers::sysop_lord_name},
      {"--board", kLongestBbsName, &BoardAnswers::bbs_name},
  };
  for (const TextOption& option : kTexts) {
    const std::string* value = options.Value(option.name);
    if (!value) continue;
    std::string name;
    if (std::string fault = NameOfOption(*value, option.longest, name); !fault.empty()) {
      error = std::string(option.name) + " " + fault;
      return std::nullopt;
    }
    answers.*option.answer = name;
  }
  if (const std::string* value = options.Value("--visits")) {
    int32_t visits = 0;
    const char* end = value->data() + value->size();
    const auto [stop, failure] = std::from_chars(value->data(), end, visits);
    if (failure != std::errc() || stop != end || visits < 1 || visits > kMostVisitsPerDay) {
      error = "--visits takes a number from 1 to " + std::to_string(kMostVisitsPerDay) +
              ", not \"" + *value + "\"";
      return std::nullopt;
    }
    answers.visits = visits;
  }
  return answers;
}

OptionMessages::OptionMessages(const SysopContext& context, std::string_view word,
                               std::string_view usage)
    : terminal_(context.terminal), word_(word), usage_(usage) {
  if (terminal_) terminal_->Detach();
}

void OptionMessages::Tell(const std::string& title, const std::string& text) {
  if (!terminal_) return;
  for (const std::string& line : DialogTextLines(title, text)) terminal_->PrintLine(line);
}

CommandEnd OptionMessages::EndOnError(const std::string& title, const std::string& text, int) {
  if (terminal_) terminal_->ReportDialogToSysop(title, text);
  return CommandEnd::kEndedOnError;
}

CommandEnd OptionMessages::Refuse(const std::string& what) {
  if (terminal_) {
    terminal_->ReportToSysop("kelwick " + word_ + ": " + what + "; nothing was changed.");
    terminal_->ReportToSysop("usage: " + usage_);
  }
  return CommandEnd::kEndedOnError;
}

}  // namespace kw
