#include "tests/harness/harness.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "platform/key_decoder.h"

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
  // UTC by plain arithmetic, once a second: a key wait asks for the time
  // several times a second, and gmtime costs more than the rest of the wait.
  using namespace std::chrono;
  const int64_t moment_ms = calendar_origin_ms_ + now_ms_;
  const int64_t moment = moment_ms / 1000;
  if (calendar_second_ && *calendar_second_ == moment) {
    calendar_.hundredths = static_cast<int>(moment_ms % 1000 / 10);
    return calendar_;
  }
  const sys_days day = floor<days>(sys_seconds(seconds(moment)));
  const int64_t second_of_day = moment - duration_cast<seconds>(day.time_since_epoch()).count();
  const year_month_day date(day);
  CalendarTime t;
  t.year = static_cast<int>(date.year());
  t.month = static_cast<int>(static_cast<unsigned>(date.month()));
  t.day = static_cast<int>(static_cast<unsigned>(date.day()));
  t.weekday = static_cast<int>(weekday(day).c_encoding());
  t.hour = static_cast<int>(second_of_day / 3600);
  t.minute = static_cast<int>(second_of_day / 60 % 60);
  t.second = static_cast<int>(second_of_day % 60);
  t.hundredths = static_cast<int>(moment_ms % 1000 / 10);
  calendar_second_ = moment;
  calendar_ = t;
  return t;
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

const ScriptedSource* VirtualClock::SourceOf(int fd) const {
  size_t index = static_cast<size_t>(fd - kFirstFakeDescriptor);
  if (fd < kFirstFakeDescriptor || index >= sources_.size()) return nullptr;
  return sources_[index];
}

void VirtualClock::WakeAt(int64_t wake) {
  waits_without_time_ = wake == now_ms_ ? waits_without_time_ + 1 : 0;
  if (waits_without_time_ > 100000)
    throw std::logic_error("busy loop: 100000 waits in a row woke at once, no time passing");
  now_ms_ = wake;
}

void VirtualClock::WaitForInput(std::span<const int> fds, int64_t timeout_ms) {
  ++wait_calls_;
  int64_t wake = now_ms_ + std::max<int64_t>(timeout_ms, 0);
  std::string run_out;  // the waited sources with nothing more to come
  bool more_to_come = false;
  for (int fd : fds) {
    const ScriptedSource* source = SourceOf(fd);
    if (!source) continue;
    if (auto at = source->NextInputAt()) {
      wake = std::min(wake, std::max(*at, now_ms_));
      more_to_come = true;
    } else {
      run_out += (run_out.empty() ? "" : " and ") + std::string(source->ScriptName());
    }
  }
  if (more_to_come || run_out.empty()) {
    waited_on_nothing_ms_ = 0;
  } else {
    waited_on_nothing_ms_ += wake - now_ms_;
    if (waited_on_nothing_ms_ > kScriptRunOutMs)
      throw std::logic_error("scripted input ran out: a wait for input (timeout " +
                             std::to_string(timeout_ms) + " ms, at virtual " +
                             std::to_string(now_ms_) + " ms) on " + run_out + ", with nothing " +
                             "more to come for " + std::to_string(waited_on_nothing_ms_ / 1000) +
                             " s of virtual time in a row");
  }
  WakeAt(wake);
}

bool VirtualClock::WaitForRoom(int fd, std::span<const int> wake_fds, int64_t timeout_ms) {
  ++wait_calls_;
  const ScriptedSource* receiver = SourceOf(fd);
  if (!receiver && fd >= 0) {
    pollfd room{fd, POLLOUT, 0};
    if (::poll(&room, 1, 0) > 0) {
      WakeAt(now_ms_);
      return true;
    }
  }
  int64_t wake = now_ms_ + std::max<int64_t>(timeout_ms, 0);
  for (int other : wake_fds)
    if (const ScriptedSource* source = SourceOf(other))
      if (auto at = source->NextInputAt()) wake = std::min(wake, std::max(*at, now_ms_));
  std::optional<int64_t> room_at = receiver ? receiver->NextRoomAt() : std::nullopt;
  if (room_at) wake = std::min(wake, std::max(*room_at, now_ms_));
  WakeAt(wake);
  return room_at && *room_at <= wake;
}

// ----------------------------------------------------------- connection

ScriptedTransport::ScriptedTransport(VirtualClock& clock) : clock_(clock), fd_(clock.Register(this)) {}

ScriptedConnection::ScriptedConnection(VirtualClock& clock, LineProtocol protocol)
    : Connection(std::make_unique<ScriptedTransport>(clock), protocol),
      script_(static_cast<ScriptedTransport*>(&transport())) {}

void ScriptedTransport::AddInput(std::string_view bytes, int64_t at_ms) {
  input_.push_back(Chunk{std::string(bytes), at_ms});
}

std::string ScriptedTransport::Output() const {
  std::string joined;
  for (const auto& write : writes_) joined += write;
  return joined;
}

std::optional<int64_t> ScriptedTransport::NextInputAt() const {
  if (!input_.empty()) return input_.front().at_ms;
  return hang_up_at_;
}

void ScriptedTransport::SetLink(size_t capacity, int64_t bytes_per_second, size_t reads_at_most) {
  link_ = Link{capacity, bytes_per_second, reads_at_most, 0, clock_.MonotonicMs()};
}

void ScriptedTransport::ReadLink() {
  if (!link_) return;
  const int64_t now = clock_.MonotonicMs();
  if (link_->held == 0 || !link_->Reading()) {
    link_->read_from = now;
    return;
  }
  const int64_t readable = (now - link_->read_from) * link_->bytes_per_second / 1000;
  const size_t read =
      std::min({link_->held, link_->reads_left, static_cast<size_t>(readable)});
  link_->held -= read;
  link_->reads_left -= read;
  link_->read_from = link_->held == 0 ? now
                                      : link_->read_from + static_cast<int64_t>(read) * 1000 /
                                                               link_->bytes_per_second;
}

size_t ScriptedTransport::InLink() {
  ReadLink();
  return link_ ? link_->held : 0;
}

std::optional<int64_t> ScriptedTransport::NextRoomAt() const {
  if (!link_ || link_->held < link_->capacity) return 0;
  const size_t to_half = link_->held - link_->capacity / 2;
  if (!link_->Reading() || link_->reads_left < to_half) return std::nullopt;
  // Room again once half the link is read.
  const int64_t half = static_cast<int64_t>(to_half);
  return link_->read_from + (half * 1000 + link_->bytes_per_second - 1) / link_->bytes_per_second;
}

long ScriptedTransport::Write(std::string_view bytes) {
  if (fail_writes_) return -1;
  size_t taken = bytes.size();
  if (link_) {
    ReadLink();
    taken = std::min(taken, link_->capacity - link_->held);
    link_->held += taken;
  }
  if (taken > 0) writes_.emplace_back(bytes.substr(0, taken));
  if (taken > 0 && answer_column_ && writes_.back().find("\x1b[6n") != std::string::npos) {
    // The reply comes before input scripted for later.
    const int64_t now = clock_.MonotonicMs();
    auto later = std::find_if(input_.begin(), input_.end(),
                              [now](const Chunk& chunk) { return chunk.at_ms > now; });
    input_.insert(later, Chunk{"\x1b[1;" + std::to_string(*answer_column_) + "R", now});
  }
  if (taken > 0 && on_write) on_write(writes_.back());
  return static_cast<long>(taken);
}

long ScriptedTransport::Read(char* buffer, size_t size) {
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
    : mode_(mode), fd_(clock.Register(this)) {}

void ScriptedTerminal::AddKey(LocalKey key, int64_t at_ms) { keys_.push_back(TimedKey{key, at_ms}); }

void ScriptedTerminal::AddKeys(std::string_view characters, int64_t at_ms) {
  for (char c : characters) AddKey(c, at_ms);
}

void ScriptedTerminal::AddUtf8Keys(std::string_view bytes, int64_t at_ms) {
  KeyDecoder decoder(TypedText::kUtf8);
  decoder.Feed(bytes);
  while (std::optional<LocalKey> key = decoder.Next(KeyDecoder::kLoneEscapeMs)) AddKey(*key, at_ms);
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

bool FillSocket(int fd) {
  const int smallest = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest) != 0) return false;
  const std::string block(512, 'f');
  while (::send(fd, block.data(), block.size(), MSG_DONTWAIT) > 0) {
  }
  return true;
}

}  // namespace kw
