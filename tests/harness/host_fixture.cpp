#include "tests/harness/host_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/harness/test_player.h"

namespace kw {

std::vector<std::string> HandOffSpec::Lines() const {
  return {record,
          host_text,
          std::string("RIP ") + (rip ? "YES" : "NO"),
          std::string("FAIRY ") + (fairy ? "YES" : "NO"),
          minutes,
          user_name,
          first_name,
          last_name,
          port,
          caller_baud,
          port_baud,
          short_text,
          host_data,
          clean_mode ? "CLEAN MODE ON" : "CLEAN MODE OFF"};
}

HostFixture::HostFixture(uint64_t seed) : rng_(seed) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "kelwick-host-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern + "/";
}

HostFixture::~HostFixture() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

HostRecordBytes HostFixture::RandomBytes() {
  HostRecordBytes bytes;
  std::uniform_int_distribution<int> byte(0, 255);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(rng_));
  return bytes;
}

HostPlayerRecord HostFixture::NewPlayer(const std::string& name, const std::string& real_name) {
  return TestPlayer(
      RandomBytes(),
      [&](HostPlayerRecord& p) {
        p.Name = name;
        p.RealName = real_name;
      },
      PlayerPreset::kNewCharacter);
}

void HostFixture::WritePlayers(const std::vector<HostPlayerRecord>& players,
                               const std::string& file) const {
  std::vector<HostRecordBytes> records;
  for (const HostPlayerRecord& player : players) records.push_back(EncodeHostRecord(player));
  WritePlayerBytes(records, file);
}

void HostFixture::WritePlayerBytes(const std::vector<HostRecordBytes>& records,
                                   const std::string& file) const {
  std::string contents;
  for (const HostRecordBytes& record : records)
    contents.append(reinterpret_cast<const char*>(record.data()), record.size());
  WriteFile(file, contents);
}

HostRecordBytes HostFixture::ReadPlayerBytes(int64_t number, const std::string& file) const {
  std::string contents = ReadFile(file);
  size_t offset = static_cast<size_t>(number) * kHostRecordSize;
  if (offset + kHostRecordSize > contents.size()) throw std::runtime_error("no such record");
  HostRecordBytes bytes;
  for (size_t i = 0; i < kHostRecordSize; ++i) bytes[i] = static_cast<uint8_t>(contents[offset + i]);
  return bytes;
}

HostPlayerRecord HostFixture::ReadPlayer(int64_t number, const std::string& file) const {
  return DecodeHostRecord(ReadPlayerBytes(number, file));
}

void HostFixture::WriteHandOff(int node, const HandOffSpec& hand_off) const {
  WriteLines("INFO." + std::to_string(node), hand_off.Lines());
}

void HostFixture::WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
  std::string contents;
  for (const std::string& line : lines) contents += line + "\r\n";
  WriteFile(name, contents);
}

void HostFixture::WriteMarriage(const std::string& name, const std::string& first_line) const {
  WriteLines(name, {first_line, "host data"});
}

void HostFixture::WriteFile(const std::string& name, const std::string& contents) const {
  std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + Path(name));
}

std::string HostFixture::ReadFile(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Path(name));
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

bool HostFixture::Exists(const std::string& name) const {
  struct stat info{};
  return ::stat(Path(name).c_str(), &info) == 0;
}

}  // namespace kw
