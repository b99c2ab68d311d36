// Test doubles for the injected services, so a run goes in-process with
// virtual time, scripted input and recorded output.
//
//   VirtualClock       Clock whose time moves only in SleepMs and WaitForInput.
//                      Now() is a settable calendar start plus the elapsed
//                      virtual time. WaitForInput jumps to the earliest
//                      scripted input of the sources it waits on (matched by
//                      their fake descriptors), or by the timeout.
//   ScriptedTransport  Transport that records every write it takes as one
//                      entry of writes() and offers scripted input chunks,
//                      each at a virtual time (one chunk per read, so "split
//                      across reads" cases are real); HangUpAt() ends the
//                      input with end of file, FailWrites() makes the next
//                      write fail, SetLink() makes a caller who reads slowly
//                      or not at all, AnswerPositionRequests() answers the
//                      door's probe.
//   ScriptedConnection The caller link (filters and buffer) on a
//                      ScriptedTransport, its script at hand.
//   ScriptedTerminal   LocalTerminal with scripted keys (each at a virtual
//                      time), recorded ReportToSysop and PrintLine lines,
//                      counted Present calls and a copy of the last
//                      presented screen.
//   ScriptedRandom     RandomSource that returns scripted values in order,
//                      then a fixed-seed generator; records every n asked for.
//
// Typical use:
//   VirtualClock clock;
//   ScriptedConnection caller(clock);
//   caller.AddInput("Y");              // at once
//   caller.AddInput("\r", 5000);       // 5 s into the run
//   ScriptedTerminal terminal(clock, TerminalMode::kDetached);
#pragma once

#include <cstdint>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/local_terminal.h"
#include "platform/random.h"
#include "platform/screen.h"

namespace kw {

// How a failing expectation shows a Key.
inline void PrintTo(const Key& key, std::ostream* out) {
  if (key.IsCharacter())
    *out << "character " << static_cast<int>(key.character());
  else
    *out << "extended key, scan code " << static_cast<int>(key.scan_code());
}

// Something a VirtualClock can wait on.
class ScriptedSource {
 public:
  virtual ~ScriptedSource() = default;
  // Virtual time (ms) at which the next input (or end of file) becomes
  // readable; nullopt when nothing more will come.
  virtual std::optional<int64_t> NextInputAt() const = 0;
  // Virtual time (ms) from which a write finds room; nullopt: never again.
  virtual std::optional<int64_t> NextRoomAt() const { return 0; }
  // What the source scripts, for the message of a wait that outlived it.
  virtual const char* ScriptName() const = 0;
};

class VirtualClock final : public Clock {
 public:
  // Starts at 2000-01-01 12:00:00 (a Saturday) unless told otherwise.
  VirtualClock();

  int64_t MonotonicMs() override { return now_ms_; }
  CalendarTime Now() override;
  void SleepMs(int64_t ms) override;
  // Returns at once when a scripted source has input due; many such returns
  // in a row with no time passing mean a wait loop that never takes the
  // input it wakes for (a busy loop), and throw instead of hanging the test.
  // Waits on scripted sources that have nothing more to come throw as well,
  // naming the sources, once they have passed kScriptRunOutMs of virtual
  // time in a row: the script ran out before the run ended, and the run
  // would otherwise wait on until the test's time limit.
  void WaitForInput(std::span<const int> fds, int64_t timeout_ms) override;
  // As WaitForInput, also waking when the source of `fd` has room again. A
  // real descriptor is asked (without waiting) whether it has room; when it
  // has none, the wait passes as if it never would.
  bool WaitForRoom(int fd, std::span<const int> wake_fds, int64_t timeout_ms) override;

  // Longer than any limit a run waits out with no key coming (inactivity,
  // the caller's time), short enough to reach in a moment of real time.
  static constexpr int64_t kScriptRunOutMs = 24 * 3600 * 1000;

  // The calendar time at the current virtual moment (the weekday is derived).
  void SetCalendar(int year, int month, int day, int hour, int minute, int second);
  void Advance(int64_t ms) { now_ms_ += ms > 0 ? ms : 0; }

  // Gives the source a fake descriptor (never a real one) that WaitForInput
  // recognises.
  int Register(const ScriptedSource* source);

  // Total virtual time spent in SleepMs, and the number of calls.
  int64_t slept_ms() const { return slept_ms_; }
  int sleep_calls() const { return sleep_calls_; }
  int wait_calls() const { return wait_calls_; }

 private:
  int64_t now_ms_ = 0;
  int64_t calendar_origin_ms_ = 0;  // calendar time (ms since 1970, UTC) at now_ms_ == 0
  int64_t slept_ms_ = 0;
  int sleep_calls_ = 0;
  int wait_calls_ = 0;
  int waits_without_time_ = 0;
  int64_t waited_on_nothing_ms_ = 0;  // in a row, on sources with nothing more to come
  std::vector<const ScriptedSource*> sources_;
  // The calendar of the second last asked for.
  std::optional<int64_t> calendar_second_;
  CalendarTime calendar_;

  const ScriptedSource* SourceOf(int fd) const;
  void WakeAt(int64_t wake);
};

class ScriptedTransport final : public Transport, public ScriptedSource {
 public:
  explicit ScriptedTransport(VirtualClock& clock);

  // Input that becomes readable at `at_ms` of virtual time (default: at
  // once). Chunks are delivered one per read, in the order added.
  void AddInput(std::string_view bytes, int64_t at_ms = 0);
  // End of file once the input before it is read, at `at_ms`.
  void HangUpAt(int64_t at_ms = 0) { hang_up_at_ = at_ms; }
  // The next Write fails (a write error, carrier lost).
  void FailWrites() { fail_writes_ = true; }
  // From now on the caller's side holds at most `capacity` bytes and reads
  // them away at `bytes_per_second` (0: a caller who never reads), until it
  // has read `reads_at_most` bytes. A full link has room again once half of
  // it is read, as a kernel buffer wakes a writer. Until this is called
  // every write is taken whole at once.
  void SetLink(size_t capacity, int64_t bytes_per_second, size_t reads_at_most = SIZE_MAX);
  // Bytes written but not yet read by the caller.
  size_t InLink();
  // Answers every cursor position request (ESC[6n) written from now on at
  // once, as a terminal whose cursor stands in `column` of row 1 (the door's
  // character-set probe: 2 for UTF-8, 4 for code page 437).
  void AnswerPositionRequests(int column) { answer_column_ = column; }
  // Called after each write taken, with its bytes.
  std::function<void(std::string_view)> on_write;

  const std::vector<std::string>& writes() const { return writes_; }
  // Everything written, joined.
  std::string Output() const;
  int restore_calls() const { return restore_calls_; }

  int InputFd() const override { return fd_; }
  int OutputFd() const override { return fd_; }
  void Restore() override { ++restore_calls_; }
  long Write(std::string_view bytes) override;
  long Read(char* buffer, size_t size) override;
  std::optional<int64_t> NextInputAt() const override;
  std::optional<int64_t> NextRoomAt() const override;
  const char* ScriptName() const override { return "the caller's scripted input"; }

 private:
  struct Link {
    size_t capacity;
    int64_t bytes_per_second;
    size_t reads_left;
    size_t held = 0;        // bytes in the link
    int64_t read_from = 0;  // virtual ms from which the caller reads on
    bool Reading() const { return bytes_per_second > 0 && reads_left > 0; }
  };
  // The caller reads what the time since the last look allows.
  void ReadLink();
  struct Chunk {
    std::string bytes;
    int64_t at_ms;
  };
  VirtualClock& clock_;
  int fd_;
  std::deque<Chunk> input_;
  std::optional<int64_t> hang_up_at_;
  bool fail_writes_ = false;
  std::optional<Link> link_;
  std::optional<int> answer_column_;
  std::vector<std::string> writes_;
  int restore_calls_ = 0;
};

// A caller link on a ScriptedTransport, with the transport's script at hand.
class ScriptedConnection final : public Connection {
 public:
  explicit ScriptedConnection(VirtualClock& clock, LineProtocol protocol = LineProtocol::kRaw);

  ScriptedTransport& script() { return *script_; }
  const ScriptedTransport& script() const { return *script_; }
  void AddInput(std::string_view bytes, int64_t at_ms = 0) { script_->AddInput(bytes, at_ms); }
  void HangUpAt(int64_t at_ms = 0) { script_->HangUpAt(at_ms); }
  void FailWrites() { script_->FailWrites(); }
  void SetLink(size_t capacity, int64_t bytes_per_second, size_t reads_at_most = SIZE_MAX) {
    script_->SetLink(capacity, bytes_per_second, reads_at_most);
  }
  size_t InLink() { return script_->InLink(); }
  void AnswerPositionRequests(int column) { script_->AnswerPositionRequests(column); }
  const std::vector<std::string>& writes() const { return script_->writes(); }
  std::string Output() const { return script_->Output(); }
  int restore_calls() const { return script_->restore_calls(); }

 private:
  ScriptedTransport* script_;
};

enum class TerminalMode { kAttached, kDetached };

class ScriptedTerminal final : public LocalTerminal, public ScriptedSource {
 public:
  ScriptedTerminal(VirtualClock& clock, TerminalMode mode);

  // A key readable from `at_ms` of virtual time.
  void AddKey(LocalKey key, int64_t at_ms = 0);
  void AddKey(char character, int64_t at_ms = 0) {
    AddKey(LocalKey{static_cast<uint8_t>(character), 0}, at_ms);
  }
  void AddExtendedKey(uint8_t scan, int64_t at_ms = 0) { AddKey(LocalKey{0, scan}, at_ms); }
  void AddKeys(std::string_view characters, int64_t at_ms = 0);
  // Keys as a UTF-8 terminal sends them: `bytes` decoded as the system
  // terminal does on a UTF-8 locale (plain keys, each non-ASCII character its
  // code page 437 byte carrying the bytes it came as).
  void AddUtf8Keys(std::string_view bytes, int64_t at_ms = 0);

  const std::vector<std::string>& sysop_reports() const { return reports_; }
  // The lines written to standard output (PrintLine), in order.
  const std::vector<std::string>& printed_lines() const { return printed_; }
  int present_calls() const { return present_calls_; }
  // The screen as last presented (empty screen before the first Present).
  const LocalScreen& presented() const { return presented_; }
  int restore_calls() const { return restore_calls_; }
  size_t keys_left() const { return keys_.size(); }

  bool Attached() const override { return mode_ == TerminalMode::kAttached; }
  void Present(const LocalScreen& screen) override;
  int InputFd() const override { return Attached() ? fd_ : -1; }
  std::optional<LocalKey> PollKey(int64_t now_ms) override;
  void ReportToSysop(std::string_view line) override { reports_.emplace_back(line); }
  // Detaches first, as the system's terminal does.
  void PrintLine(std::string_view line) override {
    Detach();
    printed_.emplace_back(line);
  }
  void Restore() override { ++restore_calls_; }
  void Detach() override { mode_ = TerminalMode::kDetached; }
  std::optional<int64_t> NextInputAt() const override;
  const char* ScriptName() const override { return "the local terminal's scripted keys"; }

 private:
  struct TimedKey {
    LocalKey key;
    int64_t at_ms;
  };
  TerminalMode mode_;
  int fd_;
  std::deque<TimedKey> keys_;
  std::vector<std::string> reports_;
  std::vector<std::string> printed_;
  int present_calls_ = 0;
  int restore_calls_ = 0;
  LocalScreen presented_;
};

class ScriptedRandom final : public RandomSource {
 public:
  ScriptedRandom() = default;
  explicit ScriptedRandom(std::vector<int32_t> values) : values_(values.begin(), values.end()) {}

  // Values returned in order; each must lie in 0..n-1 of its call (checked).
  void Add(int32_t value) { values_.push_back(value); }
  const std::vector<int32_t>& asked() const { return asked_; }
  size_t values_left() const { return values_.size(); }

  void Seed(uint64_t seed) override { seeds_.push_back(seed); }
  // The generator that answers once the scripted values are used up.
  void SeedFallback(uint64_t seed) { fallback_.Seed(seed); }
  int32_t Random(int32_t n) override;
  const std::vector<uint64_t>& seeds() const { return seeds_; }

 private:
  std::deque<int32_t> values_;
  std::vector<int32_t> asked_;
  std::vector<uint64_t> seeds_;
  StandardRandom fallback_;
};

// Puts at `path` a directory entry that stat sees but open refuses, even for
// root (a bound local socket: open gives ENXIO), to stand for a data file
// that is there and cannot be read. False when it could not be made.
bool MakeUnopenableEntry(const std::string& path);

// The id of a process that has run and ended (and been reaped): one that no
// longer exists.
int GoneProcessId();

// Fills the send buffer of socket `fd` (made as small as the system allows)
// until it takes no more, without touching the descriptor's flags: the far
// end stands for a caller who stopped reading. False when the buffer could
// not be made small.
bool FillSocket(int fd);

}  // namespace kw
