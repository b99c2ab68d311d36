// Host game files in their real layouts, for tests and demo worlds: a fresh
// directory holding PLAYER.DAT records (chosen fields over random bytes, so
// every carried-through byte is exercised), INFO.<node> hand-off files and
// the marriage files.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/host_record.h"

namespace kw {

// The lines the host writes to INFO.<node> before it starts the module.
struct HandOffSpec {
  std::string record = "0";
  std::string host_text = "AB";
  bool rip = false;
  bool fairy = false;
  std::string minutes = "30";
  std::string user_name = "Jane Caller";
  std::string first_name = "Jane";
  std::string last_name = "Caller";
  std::string port = "1";
  std::string caller_baud = "38400";
  std::string port_baud = "115200";
  std::string short_text = "ANSI";
  std::string host_data = "host data 13";
  bool clean_mode = false;

  std::vector<std::string> Lines() const;
};

class HostFixture {
 public:
  explicit HostFixture(uint64_t seed = 1);
  ~HostFixture();
  HostFixture(const HostFixture&) = delete;
  HostFixture& operator=(const HostFixture&) = delete;

  // Ends in '/'.
  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + name; }
  std::mt19937_64& rng() { return rng_; }

  // 236 random bytes.
  HostRecordBytes RandomBytes();
  // A playable character over random bytes: every named field set to a sane
  // value (level 1, no spouse, skills 0..100), the rest random.
  HostPlayerRecord NewPlayer(const std::string& name, const std::string& real_name);

  void WritePlayers(const std::vector<HostPlayerRecord>& players,
                    const std::string& file = "PLAYER.DAT") const;
  void WritePlayerBytes(const std::vector<HostRecordBytes>& records,
                        const std::string& file = "PLAYER.DAT") const;
  HostRecordBytes ReadPlayerBytes(int64_t number, const std::string& file = "PLAYER.DAT") const;
  HostPlayerRecord ReadPlayer(int64_t number, const std::string& file = "PLAYER.DAT") const;

  void WriteHandOff(int node, const HandOffSpec& hand_off) const;
  // Lines as given, each ended by CR LF.
  void WriteLines(const std::string& name, const std::vector<std::string>& lines) const;
  // MARRAGE.DAT or MARBARD.DAT: the spouse's record number first.
  void WriteMarriage(const std::string& name, const std::string& first_line) const;

  void WriteFile(const std::string& name, const std::string& contents) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string dir_;
  std::mt19937_64 rng_;
};

}  // namespace kw
