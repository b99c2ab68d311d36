#include "tests/harness/harness.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace kw {

namespace {

// Fake descriptors start far above anything the process could own.
constexpr int kFirstFakeDescriptor = 1 << 24;

// Calendar arithmetic in UTC, so the host's time zone cannot move a test.
int64_t SecondsFromCalendar(int year, int month, int day, int hour, int minute, int second) {
  tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return static_cast<int64_t>(timegm(&fields));
}

}  // namespace

// ---------------------------------------------------------------- clock

VirtualClock::VirtualClock() { SetCalendar(2000, 1, 1, 12, 0, 0); }

void VirtualClock::SetCalendar(int year, int month, int day, int hour, int minute, int second) {
  calendar_origin_ms_ =
      SecondsFromCalendar(year, month, day, hour, minute, second) * 1000 - now_ms_;
}

CalendarTime VirtualClock::Now() {
  int64_t moment_ms = calendar_origin_ms_ + now_ms_;
  time_t moment = static_cast<time_t>(moment_ms / 1000);
  tm fields{};
  gmtime_r(&moment, &fields);
  return CalendarFromTm(fields, static_cast<int>(moment_ms % 1000 / 10));
}

void VirtualClock::SleepMs(int64_t ms) {
  ++sleep_calls_;
  if (ms <= 0) return;
  slept_ms_ += ms;
  now_ms_ += ms;
}

int VirtualClock::Register(const ScriptedSource* source) {
  sources_.push_back(source);
  return kFirstFakeDescriptor + static_cast<int>(sources_.size()) - 1;
}

void VirtualClock::WaitForInput(std::span<const int> fds, int64_t timeout_ms) {
  ++wait_calls_;
  if (timeout_ms < 0) timeout_ms = 0;
  int64_t wake = now_ms_ + timeout_ms;
  for (int fd : fds) {
    size_t index = static_cast<size_t>(fd - kFirstFakeDescriptor);
    if (fd < kFirstFakeDescriptor || index >= sources_.size()) continue;
    if (auto at = sources_[index]->NextInputAt()) wake = std::min(wake, std::max(*at, now_ms_));
  }
  waits_without_time_ = wake == now_ms_ ? waits_without_time_ + 1 : 0;
  if (waits_without_time_ > 100000)
    throw std::logic_error("busy loop: 100000 waits in a row woke at once, no time passing");
  now_ms_ = wake;
}

// ----------------------------------------------------------- connection

ScriptedConnection::ScriptedConnection(VirtualClock& clock, LineProtocol protocol)
    : Connection(protocol), clock_(clock), fd_(clock.Register(this)) {}

void ScriptedConnection::AddInput(std::string_view bytes, int64_t at_ms) {
  input_.push_back(Chunk{std::string(bytes), at_ms});
}

std::string ScriptedConnection::Output() const {
  std::string joined;
  for (const auto& write : writes_) joined += write;
  return joined;
}

std::optional<int64_t> ScriptedConnection::NextInputAt() const {
  if (!input_.empty()) return input_.front().at_ms;
  return hang_up_at_;
}

bool ScriptedConnection::Transmit(std::string_view bytes) {
  if (fail_writes_) return false;
  writes_.emplace_back(bytes);
  return true;
}

long ScriptedConnection::Receive(char* buffer, size_t size) {
  int64_t now = clock_.MonotonicMs();
  if (!input_.empty()) {
    Chunk& chunk = input_.front();
    if (chunk.at_ms > now) return -1;
    size_t count = std::min(size, chunk.bytes.size());
    std::memcpy(buffer, chunk.bytes.data(), count);
    chunk.bytes.erase(0, count);
    if (chunk.bytes.empty()) input_.pop_front();
    return static_cast<long>(count);
  }
  if (hang_up_at_ && *hang_up_at_ <= now) return 0;
  return -1;
}

// ------------------------------------------------------------- terminal

ScriptedTerminal::ScriptedTerminal(VirtualClock& clock, TerminalMode mode)
    : clock_(clock), mode_(mode), fd_(clock.Register(this)) {}

void ScriptedTerminal::AddKey(LocalKey key, int64_t at_ms) { keys_.push_back(TimedKey{key, at_ms}); }

void ScriptedTerminal::AddKeys(std::string_view characters, int64_t at_ms) {
  for (char c : characters) AddKey(c, at_ms);
}

void ScriptedTerminal::Present(const LocalScreen& screen) {
  ++present_calls_;
  presented_ = screen;
}

std::optional<LocalKey> ScriptedTerminal::PollKey(int64_t now_ms) {
  if (keys_.empty() || keys_.front().at_ms > now_ms) return std::nullopt;
  LocalKey key = keys_.front().key;
  keys_.pop_front();
  return key;
}

std::optional<int64_t> ScriptedTerminal::NextInputAt() const {
  if (keys_.empty()) return std::nullopt;
  return keys_.front().at_ms;
}

// --------------------------------------------------------------- random

int32_t ScriptedRandom::Random(int32_t n) {
  asked_.push_back(n);
  if (n <= 0) return 0;
  if (values_.empty()) return fallback_.Random(n);
  int32_t value = values_.front();
  values_.pop_front();
  if (value < 0 || value >= n)
    throw std::logic_error("scripted random value " + std::to_string(value) +
                           " is outside 0.." + std::to_string(n - 1));
  return value;
}

// ---------------------------------------------------------------- files

bool MakeUnopenableEntry(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool made = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);  // the entry stays, refusing every open
  return made;
}

int GoneProcessId() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return child;
}

}  // namespace kw
