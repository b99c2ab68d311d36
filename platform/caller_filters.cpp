#include "platform/caller_filters.h"

#include <algorithm>

#include "platform/ascii.h"

namespace kw {

namespace {

using control::kCarriageReturn;
using control::kLineFeed;
using control::kNul;

// Telnet command bytes.
constexpr uint8_t kSubnegotiationBegin = 250;
constexpr uint8_t kSubnegotiationEnd = 240;

}  // namespace

// This end echoes, suppresses go-ahead and sends binary; the peer may
// suppress go-ahead and send binary.
bool TelnetFilter::Supported(Side side, uint8_t option) {
  switch (option) {
    case kBinary:
    case kSuppressGoAhead: return true;
    case kEcho: return side == Side::kLocal;
    default: return false;
  }
}

std::string TelnetFilter::Offers() {
  std::string offers;
  Ask(Side::kLocal, kEcho, offers);
  Ask(Side::kLocal, kSuppressGoAhead, offers);
  Ask(Side::kLocal, kBinary, offers);
  Ask(Side::kRemote, kBinary, offers);
  Ask(Side::kRemote, kSuppressGoAhead, offers);
  return offers;
}

void TelnetFilter::Ask(Side side, uint8_t option, std::string& offers) {
  OptionState& state = side == Side::kLocal ? options_[option].local : options_[option].remote;
  if (state != OptionState::kNo) return;
  state = OptionState::kWantYes;
  offers += {static_cast<char>(kIac), static_cast<char>(side == Side::kLocal ? kWill : kDo),
             static_cast<char>(option)};
}

// RFC 1143, section 7, less WANTNO: a request that changes nothing (the
// option already so, or the answer to our own offer) gets no reply.
void TelnetFilter::Negotiate(uint8_t command, uint8_t option) {
  Option& entry = options_[option];
  if (entry.answers >= kMostAnswersPerOption) return;
  // DO and DONT are about this end, WILL and WONT about the peer.
  const Side side = command == kDo || command == kDont ? Side::kLocal : Side::kRemote;
  const bool enable = command == kWill || command == kDo;
  OptionState& state = side == Side::kLocal ? entry.local : entry.remote;
  const uint8_t yes = side == Side::kLocal ? kWill : kDo;
  const uint8_t no = side == Side::kLocal ? kWont : kDont;
  switch (state) {
    case OptionState::kNo:
      if (!enable) return;
      if (Supported(side, option)) {
        state = OptionState::kYes;
        Reply(yes, option);
      } else {
        Reply(no, option);
      }
      return;
    case OptionState::kYes:
      if (enable) return;
      state = OptionState::kNo;
      Reply(no, option);
      return;
    case OptionState::kWantYes:
      // The answer to our offer: agreed or refused, nothing to say.
      state = enable ? OptionState::kYes : OptionState::kNo;
      return;
  }
}

void TelnetFilter::Reply(uint8_t command, uint8_t option) {
  ++options_[option].answers;
  replies_ += {static_cast<char>(kIac), static_cast<char>(command), static_cast<char>(option)};
}

std::string TelnetFilter::Incoming(std::string_view raw) {
  std::string data;
  data.reserve(raw.size());
  for (char c : raw) {
    const uint8_t byte = static_cast<uint8_t>(c);
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          state_ = State::kIac;
          continue;
        }
        break;
      case State::kIac:
        if (byte == kIac) {
          state_ = State::kData;
          break;  // IAC IAC is a data byte 0xFF
        }
        if (byte == kSubnegotiationBegin) {
          state_ = State::kSubnegotiation;
        } else if (byte >= kWill && byte <= kDont) {
          state_ = State::kOption;
          command_ = byte;
        } else {
          state_ = State::kData;  // a two-byte command
        }
        continue;
      case State::kOption:
        state_ = State::kData;
        Negotiate(command_, byte);
        continue;
      case State::kSubnegotiation:
        if (byte == kIac) state_ = State::kSubIac;
        continue;
      case State::kSubIac:
        state_ = byte == kSubnegotiationEnd ? State::kData : State::kSubnegotiation;
        continue;
    }
    data.push_back(c);
  }
  return data;
}

std::string TelnetFilter::Outgoing(std::string_view bytes) {
  std::string doubled;
  doubled.reserve(bytes.size() + 8);
  for (char c : bytes) {
    doubled.push_back(c);
    if (static_cast<uint8_t>(c) == kIac) doubled.push_back(c);
  }
  return doubled;
}

std::string EnterFilter::Incoming(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (after_cr_ && (byte == kLineFeed || byte == kNul)) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = byte == kCarriageReturn;
    out.push_back(byte == kLineFeed ? static_cast<char>(kCarriageReturn) : c);
  }
  return out;
}

std::string CharacterSetFilter::Incoming(std::string_view bytes) {
  if (set_ == CharacterSet::kCp437) return std::string(bytes);
  return typed_utf8_.Feed(bytes);
}

bool CharacterSetFilter::ChangesOutgoing(std::string_view bytes) const {
  return set_ == CharacterSet::kUtf8 &&
         std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
}

}  // namespace kw
