// A transport moves the caller's bytes and nothing else: it reads and writes
// without waiting, names the descriptors to wait on, and puts its line back
// as it found it. What the bytes mean (telnet, Enter, the character set) is
// the caller link's filters' business (caller_filters.h, connection.h).
//
// One kind per way a caller arrives (caller_transports.h); they are chosen in
// one place, OpenCallerLink (caller_line.h).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace kw {

class Transport {
 public:
  virtual ~Transport() = default;
  Transport() = default;
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Writes what the line takes now, without waiting: the number of bytes
  // taken (0 when it has no room), or -1 when the carrier is gone.
  virtual long Write(std::string_view bytes) = 0;
  // Reads the bytes there now, without waiting: >0 bytes read, 0 end of
  // file (carrier lost), -1 nothing there now.
  virtual long Read(char* buffer, size_t size) = 0;
  // Descriptor to wait on for input; -1 when there is none.
  virtual int InputFd() const = 0;
  // Descriptor to wait on for room to write; -1 when there is none.
  virtual int OutputFd() const = 0;
  // Puts the line back into the mode it had (a terminal's).
  virtual void Restore() {}
};

// A way to the caller that could not be opened (a board's port that refuses
// the door's connection); what() names the address and the system's reason.
class CallerLinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kw
