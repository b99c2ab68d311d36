// The caller's character set, chosen once per visit before the first screen:
// as the sysop set it, or by asking the terminal where the cursor stands
// after one character of three UTF-8 bytes.
#include <algorithm>
#include <array>

#include "door/door.h"
#include "platform/signals.h"

namespace kw {

namespace {

// A carriage return, U+28FF (none of its three bytes a C1 control, so an
// 8-bit terminal of another code page counts three characters as well), a
// cursor position request, and the line wiped again.
constexpr std::string_view kProbe = "\r\xE2\xA3\xBF\x1b[6n\r\x1b[K";
// A UTF-8 terminal shows the three bytes as one character and answers column
// 2; a code page 437 terminal, or a board converting the door's bytes on its
// way, shows three and answers column 4.
constexpr int kUtf8Column = 2;
// A terminal that does not answer by then does not answer at all.
constexpr int64_t kProbeReplyMs = 1500;

}  // namespace

void Door::ChooseCharacterSet() {
  if (info_.LocalMode || !connection_) return;
  switch (info_.CallerCharacterSet) {
    case CharacterSetChoice::kCp437: connection_->SetCharacterSet(CharacterSet::kCp437); break;
    case CharacterSetChoice::kUtf8: connection_->SetCharacterSet(CharacterSet::kUtf8); break;
    case CharacterSetChoice::kAutomatic: connection_->SetCharacterSet(ProbeCharacterSet()); break;
  }
}

CharacterSet Door::ProbeCharacterSet() {
  // Straight to the caller: the local screen shows nothing of it.
  connection_->Send(kProbe);
  FlushOutput();
  Clock& clock = *services_.clock;
  const int64_t deadline = clock.MonotonicMs() + kProbeReplyMs;
  for (;;) {
    // Keys typed meanwhile wait for the first menu; the reply is no key.
    while (std::optional<CallerInput> input = key_reader_.caller_keys().Next(*connection_, clock.MonotonicMs())) {
      if (input->kind == CallerInput::Kind::kPositionReport)
        return input->column == kUtf8Column ? CharacterSet::kUtf8 : CharacterSet::kCp437;
      key_reader_.caller_keys().Keep(*input);
    }
    const int64_t now = clock.MonotonicMs();
    if (now >= deadline || !connection_->Carrier() || TerminationRequested())
      return CharacterSet::kCp437;
    const std::array<int, 2> fds{connection_->InputFd(), TerminationSignalFd()};
    clock.WaitForInput(fds, std::max<int64_t>(key_reader_.caller_keys().SequenceWait(deadline - now, now), 1));
  }
}

}  // namespace kw
