// The replay program of a fuzz target, for builds without libFuzzer: runs the
// target over every file of the directories (or files) named, over every cut
// of each small file (sequences broken off at each byte), and over inputs too
// big to keep as files: huge numbers, floods of separators, a very long
// line, NUL bytes, lone line ends and malformed UTF-8. A crash, a sanitizer
// report or a broken invariant ends it as it would end the fuzzer.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

// Files up to this size are also run cut at every byte.
constexpr size_t kLongestCutFile = 512;

void Run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

std::vector<std::string> FilesIn(const std::string& path) {
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) return {};
  if (!S_ISDIR(info.st_mode)) return {path};
  std::vector<std::string> files;
  if (DIR* stream = ::opendir(path.c_str())) {
    while (const dirent* entry = ::readdir(stream))
      if (entry->d_name[0] != '.') files.push_back(path + "/" + entry->d_name);
    ::closedir(stream);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> GeneratedInputs() {
  std::vector<std::string> inputs;
  const std::string huge_number = "99999999999999999999";
  for (const char* final_bytes : {"A", "B", "C", "D", "H", "f", "m", "R", "~"})
    inputs.push_back("\x1b[" + huge_number + ";" + huge_number + final_bytes);
  inputs.push_back("\x1b[" + std::string(5000, ';') + "m");
  inputs.push_back("\x1b[" + std::string(5000, '9') + "H");
  inputs.push_back(std::string(65536, 'A') + "\r\n" + std::string(300, 'B'));
  inputs.push_back(huge_number + "\r\n" + huge_number + "\r\n-" + huge_number + "\r\n");
  inputs.push_back(std::string(4096, '\0'));
  inputs.push_back(std::string(2000, '\r'));
  inputs.push_back(std::string(2000, '\n'));
  inputs.push_back(std::string(2000, '\x1b'));
  inputs.push_back(std::string(2000, '`') + std::string(2000, '~'));
  inputs.push_back(std::string(3000, '\xFF'));
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte.push_back(static_cast<char>(byte));
  inputs.push_back(every_byte);
  inputs.push_back("\xC0\x80\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82\xF0\x9F\x98\xFE\xFF\x80\xBF");
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  size_t runs = 0;
  for (int i = 1; i < argc; ++i) {
    for (const std::string& file : FilesIn(argv[i])) {
      const std::string input = Contents(file);
      Run(input);
      ++runs;
      if (input.size() <= kLongestCutFile) {
        for (size_t cut = 0; cut < input.size(); ++cut) Run(input.substr(0, cut));
        runs += input.size();
      }
    }
  }
  if (runs == 0) {
    std::fprintf(stderr, "no corpus file found\n");
    return 1;
  }
  for (const std::string& input : GeneratedInputs()) {
    Run(input);
    ++runs;
  }
  std::printf("%zu inputs run\n", runs);
  return 0;
}
