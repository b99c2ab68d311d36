// The door layer: the connection to the caller, mirrored on the local screen.
//
//   door_info.h   DoorInfo, the record of the run
//   start.cpp     DoorStart: switches, settings files, local logon, defaults
//   start.h       its pure steps: command line, status settings, defaults
//   dropfiles.cpp node configuration file and the BBS drop files
//   exit.{h,cpp}  Exit: the door's endings (time up, idle, the sysop's F10), DoorExit, the banner
//   delivery.cpp  output handed to the caller, a caller who stops reading
//   character_set.cpp the caller's character set, and the probe that asks for it
//   output.cpp    colours (SGR), cursor, DoorWriteCodes, DoorShowFile
//   output_colours.h OutputColours: the colours the output last set
//   caller_keys.{h,cpp} CallerKeys: the caller's bytes decoded to keys, kept until read
//   input.cpp     the key wait and the ends of a wait; carries out the sysop's keys
//   sysop_keys.{h,cpp} what each key of the sysop's keyboard does, as one table (pure)
//   key_reader.{h,cpp} KeyReader: both sides' keys, the time and idle limits, the wait
//   time_left.{h,cpp} the caller's time counted from the settings and the clock (pure)
//   time_limit.h  TimeLimit: the sysop's adjustment of the caller's time
//   status_line.h StatusLine: its layouts and pages, its own state and painting
//   status.cpp    the sysop's status line, its layouts and pages
//   chat.{h,cpp}  Chat: the sysop chat, its state and its typing loop
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/device.h"
#include "door/chat.h"
#include "door/door_info.h"
#include "door/exit.h"
#include "door/key_reader.h"
#include "door/output_colours.h"
#include "door/status_line.h"
#include "platform/connection.h"
#include "platform/screen.h"
#include "platform/services.h"

namespace kw {

class Door final : public ConsoleDevice {
 public:
  Door(Services& services, LocalScreen& screen);
  ~Door() override;

  DoorInfo& info() { return info_; }
  const DoorInfo& info() const { return info_; }
  LocalScreen& screen() { return screen_; }
  Services& services() { return services_; }
  Connection* connection() { return connection_.get(); }
  kw::StatusLine& status_line() { return status_line_; }
  const OutputColours& output() const { return output_; }
  const Chat& chat() const { return chat_; }
  const TimeLimit& time_limit() const { return key_reader_.time_limit(); }

  // --- Start and end (start.cpp, exit.cpp) ---
  // DoorStart in two phases, so that in IGM mode the module reads its
  // hand-off file between them (filling the minutes, names, port and
  // speeds): the first reads the command line and the status settings and,
  // in IGM mode, names BbsType; the second reads the local logon or the drop
  // file outside IGM mode, then applies the defaults, draws the status line,
  // seeds the random numbers and opens the connection.
  void DoorStartBegin();
  void DoorStartFinish();
  // A message between the two phases (a hand-off that cannot be read), in
  // white on black, for the caller too and the board's log: the caller's
  // connection is opened for it unless the terminal that shows the local
  // screen is the caller's own.
  void ShowBeforeStart(std::string_view message);
  // Both phases, for a run with no hand-off to read.
  void DoorStart() {
    DoorStartBegin();
    DoorStartFinish();
  }
  // Ends the run with `code` (the exit, exit.h).
  [[noreturn]] void DoorExit(int code);
  // Draws the local screen on the terminal and hands the buffered output to
  // the caller, waiting while the caller has no room (delivery.cpp).
  void FlushOutput();
  // Opens the caller's connection through services.open_connection, on the
  // line CallerLineOf names (standard input and output outside local mode
  // unless a socket was named).
  void OpenConnection();
  // Sets the connection's character set as CallerCharacterSet says; when
  // automatic, by asking the caller's terminal (character_set.cpp).
  void ChooseCharacterSet();

  // --- Output (output.cpp) ---
  void DoorWrite(std::string_view text);
  void DoorWriteLn(std::string_view text);
  void DoorWriteChar(char character);
  void DoorNewLine();
  void DoorWriteLines(int count);
  void DoorGotoXY(int column, int row);
  void DoorClearScreen();
  void DoorClearEol();
  void DoorForeground(int colour);
  void DoorBackground(int colour);
  void DoorColor(int foreground, int background);
  void DoorWriteCodes(std::string_view text);
  static std::string DoorCenterText(std::string_view text);
  void DoorShowFile(const std::string& file_name);

  // --- Input, time and status line (input.cpp, status.cpp) ---
  int16_t MinutesLeft();
  bool DoorKeyPending();
  // Where the key DoorKeyPending found (or DoorReadKey read) came from.
  bool LastKeyLocal() const { return key_reader_.LastFrom() == KeyReader::Source::kSysop; }
  bool LastKeyRemote() const { return key_reader_.LastFrom() == KeyReader::Source::kCaller; }
  Key DoorReadKey();
  // Refreshes the status line in the settings' layout; ends the run when
  // the caller's time is up.
  void StatusLine();
  void DoorPause(int milliseconds);

  // --- ConsoleDevice ---
  void Write(std::string_view text) override { DoorWrite(text); }
  void WriteLn(std::string_view text) override { DoorWriteLn(text); }
  void WriteChar(char character) override { DoorWriteChar(character); }
  void WriteEach(std::string_view characters) override;
  void NewLine() override { DoorNewLine(); }
  void GotoXY(int column, int row) override { DoorGotoXY(column, row); }
  void ClearScreen() override { DoorClearScreen(); }
  void ClearEol() override { DoorClearEol(); }
  void Foreground(int colour) override { DoorForeground(colour); }
  void Background(int colour) override { DoorBackground(colour); }
  void Color(int foreground, int background) override { DoorColor(foreground, background); }
  void WriteCodes(std::string_view text) override { DoorWriteCodes(text); }
  int CursorColumn() const override { return screen_.CursorColumn(); }
  int CursorRow() const override { return screen_.CursorRow(); }
  int CurrentForeground() const override { return output_.CurrentFore(); }
  int CurrentBackground() const override { return output_.CurrentBack(); }
  Key ReadKey() override { return DoorReadKey(); }
  bool KeyPending() override { return DoorKeyPending(); }
  void Pause(int milliseconds) override { DoorPause(milliseconds); }
  void RefreshStatus() override;

  // Bytes to the caller (and the local screen): render locally, then send
  // unless LocalMode.
  void Send(std::string_view bytes);
  // A message for the sysop's eyes on the local screen (and standard error
  // when a caller holds standard output).
  void LocalMessage(std::string_view line);
  // Waits for one key on the local keyboard (usage screen, start-up errors).
  Key WaitLocalKey();

  // True when DoorStart ended the run with its help screen or a start-up
  // error: no visit began, and the message on the screen is to stay there.
  bool StartRefused() const { return start_refused_; }
  void RefuseStart() { start_refused_ = true; }
  // How the door ended the run (kNone while it has not).
  DoorEnding ending() const { return exit_.ending(); }

 private:
  Services& services_;
  LocalScreen& screen_;
  DoorInfo info_;
  std::unique_ptr<Connection> connection_;
  // The output's colours (output.cpp).
  OutputColours output_;

  // Delivery to the caller (delivery.cpp).
  void SendToCaller(std::string_view bytes);
  void DeliverToCaller();
  // The caller's last taking of bytes: the count taken so far then, and
  // MinutesLeft at that moment (unset until the first wait for room).
  uint64_t taken_bytes_ = 0;
  std::optional<int16_t> taken_minutes_;
  bool delivering_ = false;

  // The sysop's status line (status_line.h, status.cpp).
  kw::StatusLine status_line_;

  // Key wait helpers (input.cpp).
  int32_t ElapsedSeconds();
  // The connection when the caller's keys count: none in local mode.
  Connection* CallerWhoseKeysCount();
  void EndRunIfCallerGone();
  CharacterSet ProbeCharacterSet();
  // Both sides' keys, the time limit and the wait for a key (key_reader.h).
  KeyReader key_reader_{services_};
  // Carries out what the sysop's key does (sysop_keys.h); returns the key
  // when it is for the wait.
  std::optional<Key> ActOnLocalKey(Key key);
  bool start_refused_ = false;

  // The sysop chat (chat.h, chat.cpp): it types over this door's output and
  // key wait, after the parts it uses.
  Chat chat_{*this, key_reader_, screen_, status_line_};
  // The door's endings (exit.h, exit.cpp).
  Exit exit_{*this};
};

}  // namespace kw
