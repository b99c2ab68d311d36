#include "ui/local_writer.h"

namespace kw {

namespace {
constexpr int kBlack = 0;
}  // namespace

void LocalWriter::Line(std::string_view text) {
  screen_.PutText(text);
  screen_.LineEnd();
  // The terminal writes nothing here while it shows the screen itself.
  if (copy_ == Copy::kAlsoToSysop && terminal_) terminal_->ReportToSysop(text);
}

void LocalWriter::Clear() {
  screen_.SetBackground(kBlack);
  screen_.ClearWindow();
}

void LocalWriter::ClearEol() {
  screen_.SetBackground(kBlack);
  screen_.ClearToEndOfLine();
}

void LocalWriter::Background(int colour) {
  if (colour < 0 || colour > 7) return;
  screen_.SetBackground(colour);
}

void LocalWriter::Colour(int foreground) {
  Foreground(foreground);
  screen_.SetBackground(kBlack);
}

void LocalWriter::Present() {
  if (terminal_) terminal_->Present(screen_);
}

}  // namespace kw
