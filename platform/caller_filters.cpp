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
constexpr uint8_t kWill = 251;
constexpr uint8_t kDont = 254;

}  // namespace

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
        if (byte == kSubnegotiationBegin)
          state_ = State::kSubnegotiation;
        else if (byte >= kWill && byte <= kDont)
          state_ = State::kOption;
        else
          state_ = State::kData;  // a two-byte command
        continue;
      case State::kOption:
        state_ = State::kData;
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
