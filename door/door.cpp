// The Door object itself: construction, the byte path to the caller and the
// local screen, flushing, and the sysop's own messages and key.
#include "door/door.h"
#include "door/start.h"
#include "ui/local_keys.h"
#include "ui/local_writer.h"

namespace kw {

Door::Door(Services& services, LocalScreen& screen) : services_(services), screen_(screen) {}

Door::~Door() {
  // What the caller takes of the output still buffered goes out before the
  // connection closes (the run's end has waited for it already), and a
  // terminal connection gets its mode back.
  if (connection_) {
    connection_->Flush();
    connection_->Restore();
  }
}

void Door::OpenConnection() {
  if (services_.open_connection) connection_ = services_.open_connection(CallerLineOf(info_));
  taken_bytes_ = 0;
  taken_minutes_.reset();
}

void Door::Send(std::string_view bytes) {
  if (bytes.empty()) return;
  screen_.Render(bytes);
  if (!info_.LocalMode && connection_) SendToCaller(bytes);
}

void Door::WriteEach(std::string_view characters) {
  // In runs that the caller's buffer takes without a write: the same bytes
  // and the same writes as one Send per character, and the local screen at
  // every write as it would be then.
  while (!characters.empty()) {
    size_t run = characters.size();
    if (!info_.LocalMode && connection_) run = connection_->BytesThatFit(characters);
    Send(characters.substr(0, run));
    characters.remove_prefix(run);
  }
}

void Door::FlushOutput() {
  if (services_.terminal) services_.terminal->Present(screen_);
  DeliverToCaller();
}

void Door::LocalMessage(std::string_view line) {
  LocalWriter(screen_, services_.terminal, LocalWriter::Copy::kAlsoToSysop).Line(line);
}

Key Door::WaitLocalKey() {
  FlushOutput();
  return kw::WaitLocalKey(services_.terminal, *services_.clock);
}

}  // namespace kw
