#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/descriptor.h"
#include "platform/lock.h"
#include "platform/temporary_files.h"

namespace kw {

namespace {

size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }


void WriteAll(int fd, std::string_view bytes, const std::string& what, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIoError(what, path, errno);
    }
    done += static_cast<size_t>(n);
  }
}

}  // namespace

FatalIoError::FatalIoError(std::string operation, std::string path, std::string reason)
    : std::runtime_error("I/O error: cannot " + operation + " " + path + ": " + reason),
      operation_(std::move(operation)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

void ThrowIoError(const std::string& operation, const std::string& path, int error_number) {
  throw FatalIoError(operation, path, std::strerror(error_number));
}

std::string DirectoryOf(const std::string& path) {
  size_t cut = LastSeparator(path);
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string FileNameOf(const std::string& path) {
  size_t cut = LastSeparator(path);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

int64_t RealtimeMsNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return MillisecondsOf(now);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  char last = directory.back();
  if (last == '/' || last == '\\') return directory + name;
  return directory + "/" + name;
}

std::string PathIn(const std::string& directory, const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  return JoinPath(directory, path);
}

std::string AbsoluteDirectoryIn(const std::string& directory, const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  const std::string joined = JoinPath(directory, path);
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(joined.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return joined;
  std::string absolute = resolved.get();
  if (absolute.back() != '/') absolute += '/';
  return absolute;
}

std::string ResolveDosName(const std::string& path) {
  std::string directory = DirectoryOf(path);
  std::string name = FileNameOf(path);
  if (name.empty()) return path;
  struct stat info{};
  if (::lstat(path.c_str(), &info) == 0) return path;  // exact spelling wins
  DirectoryStream dir(directory);
  if (!dir.is_open()) return path;
  while (const char* entry = dir.Next())
    if (EqualIgnoringCase(entry, name)) return directory + entry;
  return path;
}

namespace {

// Runs `attempt` (a system call taking a path, -1 with errno on failure) on
// the path as written, and again on the name ResolveDosName finds only when
// nothing is there under that spelling: the exact spelling wins as there,
// and a name that is there costs no look at the directory. `used` is the
// path the result is for.
template <typename Attempt>
int OnDosName(const std::string& path, std::string& used, Attempt attempt) {
  used = path;
  int result = attempt(path);
  if (result >= 0 || errno != ENOENT) return result;
  std::string resolved = ResolveDosName(path);
  if (resolved == path) {
    errno = ENOENT;
    return result;
  }
  used = std::move(resolved);
  return attempt(used);
}

int StatDosName(const std::string& path, struct stat& info, std::string& used) {
  return OnDosName(path, used, [&](const std::string& name) { return ::stat(name.c_str(), &info); });
}

// As StatDosName, about the entry itself: a link is a link, not its target.
int LstatDosName(const std::string& path, struct stat& info, std::string& used) {
  return OnDosName(path, used,
                   [&](const std::string& name) { return ::lstat(name.c_str(), &info); });
}

bool StatDosName(const std::string& path, struct stat& info) {
  std::string used;
  return StatDosName(path, info, used) == 0;
}

int OpenDosName(const std::string& path, int flags, std::string& used) {
  return OnDosName(path, used, [flags](const std::string& name) {
    return ::open(name.c_str(), flags);
  });
}

// Opening a file the programs write: a link in the last component fails the
// open (ELOOP) rather than being followed; a FIFO opens without waiting for
// its other end and a terminal never becomes the controlling terminal, so
// the check that follows can refuse them. O_NONBLOCK changes nothing for a
// regular file.
constexpr int kNoLinkFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

// The report's reason for an entry that is not a regular file.
std::string NotRegularReason(mode_t mode) {
  if (S_ISLNK(mode)) return "is a symbolic link";
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISFIFO(mode)) return "is a FIFO";
  if (S_ISSOCK(mode)) return "is a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
  return "is not a regular file";
}

void RequireRegular(const std::string& operation, const std::string& path, mode_t mode) {
  if (!S_ISREG(mode)) throw NotRegularFileError(operation, path, NotRegularReason(mode));
}

// After an open with kNoLinkFlags failed: an entry there that is not a
// regular file (the link the open refused, a FIFO without a reader, a
// directory) is reported as what it is; otherwise errno is kept for the
// caller.
void RefuseWhatFailedToOpen(const std::string& operation, const std::string& path) {
  const int error = errno;
  struct stat info{};
  if (error != ENOENT && ::lstat(path.c_str(), &info) == 0)
    RequireRegular(operation, path, info.st_mode);
  errno = error;
}

// After an open with kNoLinkFlags succeeded: a FIFO, a device or a directory
// is refused before a byte moves.
void RefuseWhatOpened(const Descriptor& fd, const std::string& operation,
                      const std::string& path) {
  struct stat info{};
  if (::fstat(fd.get(), &info) != 0) ThrowIoError(operation, path, errno);
  RequireRegular(operation, path, info.st_mode);
}

// A DOS directory search's match, ignoring case: name and extension (after
// the last dot) are matched apart, so "*.*" and "NAME.*" also find names
// without an extension, and a pattern without a dot finds only those. As in
// DOS, where names are padded with blanks, a "?" also matches nothing at the
// end of a part ("KELW????" finds "KELWICK").
bool DosPatternMatches(const std::string& pattern, const std::string& name) {
  auto split = [](const std::string& text) {
    size_t dot = text.rfind('.');
    if (dot == std::string::npos) return std::pair<std::string, std::string>(text, "");
    return std::pair<std::string, std::string>(text.substr(0, dot), text.substr(dot + 1));
  };
  auto part_matches = [](const std::string& part_pattern, std::string part) {
    if (part.size() < part_pattern.size()) part.resize(part_pattern.size(), ' ');
    return ::fnmatch(part_pattern.c_str(), part.c_str(), 0) == 0;
  };
  auto [pattern_base, pattern_extension] = split(UpperAscii(pattern));
  auto [base, extension] = split(UpperAscii(name));
  return part_matches(pattern_base, base) && part_matches(pattern_extension, extension);
}

}  // namespace

bool FileThere(const std::string& path) {
  std::string name = FileNameOf(path);
  if (name.find_first_of("*?") == std::string::npos) {
    struct stat info{};
    return StatDosName(path, info);
  }
  std::string directory = DirectoryOf(path);
  DirectoryStream dir(directory);
  if (!dir.is_open()) return false;
  while (const char* entry = dir.Next()) {
    std::string candidate = entry;
    if (candidate == "." || candidate == "..") continue;
    if (DosPatternMatches(name, candidate)) return true;
  }
  return false;
}

bool RegularFileThere(const std::string& path) {
  struct stat info{};
  return StatDosName(path, info) && S_ISREG(info.st_mode);
}

void EraseIfThere(const std::string& path) {
  if (FileThere(path)) ::unlink(ResolveDosName(path).c_str());
}

namespace {

// Reads the file in pieces of up to `piece_size` bytes, handing each to
// `take` until it returns false or the file ends. False when the file is not
// there or is a directory; only a file that is not there counts as missing:
// one that is there but cannot be opened or read throws FatalIoError, and is
// never taken for an empty file and replaced.
template <typename Take>
bool ReadPieces(const std::string& path, size_t piece_size, Links links, Take take) {
  std::string resolved;
  const int flags = O_RDONLY | O_CLOEXEC | (links == Links::kRefuse ? kNoLinkFlags : 0);
  Descriptor fd(OpenDosName(path, flags, resolved));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    if (links == Links::kRefuse) RefuseWhatFailedToOpen("open", resolved);
    ThrowIoError("open", resolved, errno);
  }
  struct stat info{};
  if (::fstat(fd.get(), &info) != 0) ThrowIoError("open", resolved, errno);
  if (S_ISDIR(info.st_mode)) return false;
  if (links == Links::kRefuse) RequireRegular("open", resolved, info.st_mode);
  // A regular file ends where its size said once a read has come back
  // short there: no further read is needed to learn it.
  const bool regular = S_ISREG(info.st_mode);
  int64_t total = 0;
  // Not zero-filled: the read overwrites what it returns.
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(piece_size);
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer.get(), piece_size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EISDIR) return false;
      ThrowIoError("read", resolved, errno);
    }
    if (n == 0 || !take(std::string_view(buffer.get(), static_cast<size_t>(n)))) return true;
    total += n;
    if (regular && static_cast<size_t>(n) < piece_size && total >= info.st_size) return true;
  }
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, Links links) {
  std::string content;
  bool there = ReadPieces(path, 65536, links, [&](std::string_view piece) {
    content.append(piece);
    return true;
  });
  if (!there) return std::nullopt;
  return content;
}

void LineSplitter::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\n' && after_cr_) {
      after_cr_ = false;
      continue;
    }
    after_cr_ = c == '\r';
    if (c == '\r' || c == '\n') {
      lines_.push_back(std::move(current_));
      current_.clear();
      in_line_ = false;
      continue;
    }
    if (current_.size() < max_length_) current_.push_back(c);
    in_line_ = true;
  }
}

std::vector<std::string> LineSplitter::Finish() && {
  if (in_line_) lines_.push_back(std::move(current_));
  return std::move(lines_);
}

std::vector<std::string> SplitLines(std::string_view text, size_t max_length) {
  LineSplitter splitter(max_length);
  splitter.Feed(text);
  return std::move(splitter).Finish();
}

std::optional<std::vector<std::string>> ReadLeadingLines(const std::string& path,
                                                         size_t max_lines, Links links) {
  // The files read this way (hand-off files, the marriage files) hold a few
  // hundred bytes; a megabyte is surely not one of them.
  constexpr size_t kMaxLeadingBytes = 1 << 20;
  LineSplitter splitter;
  size_t total = 0;
  bool there = ReadPieces(path, 4096, links, [&](std::string_view piece) {
    total += piece.size();
    splitter.Feed(piece);
    return splitter.ended_lines() < max_lines && total < kMaxLeadingBytes;
  });
  if (!there) return std::nullopt;
  std::vector<std::string> lines = std::move(splitter).Finish();
  if (lines.size() > max_lines) lines.resize(max_lines);
  return lines;
}

namespace {

// Writes `bytes` to a new temporary file beside `target`, with the mode
// `mode` when given (the old file's), flushed when asked, and returns its
// name. A failure leaves no temporary file behind.
std::string WriteTemporaryFor(const std::string& target, std::string_view bytes, const mode_t* mode,
                              Durability durability) {
  std::random_device entropy;
  const FileMaker maker = ThisProcess();
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryNameFor(target, maker, entropy());
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) ThrowIoError("create", temporary, errno);
  }
  if (fd < 0) ThrowIoError("create", temporary, EEXIST);
  Descriptor file(fd);
  try {
    WriteAll(file.get(), bytes, "write", target);
    if (mode && ::fchmod(file.get(), *mode) != 0) ThrowIoError("set the mode of", target, errno);
    if (durability == Durability::kSynced && ::fsync(file.get()) != 0)
      ThrowIoError("flush", target, errno);
    if (::close(file.release()) != 0) ThrowIoError("close", target, errno);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  return temporary;
}

// `lock`, when given, is checked just before the file is put in place and
// records the new content in its trace.
bool WriteThroughTemporary(const HeldLock* lock, const std::string& path, std::string_view bytes,
                           WhenThere when_there, Durability durability) {
  std::string target;
  auto replaced = [&] {
    if (lock && lock->trace()) lock->trace()->Replace(target, bytes);
    return true;
  };
  mode_t mode = 0666;
  struct stat old{};
  // The rename would replace a link rather than write through it; a link
  // there is refused all the same, as every write refuses one.
  bool had_old = LstatDosName(path, old, target) == 0;
  if (had_old) RequireRegular("write", target, old.st_mode);
  if (had_old && when_there == WhenThere::kKeep) return false;
  if (had_old) mode = old.st_mode & 07777;
  if (bytes.empty() && !had_old) {
    // An empty file cannot be half-written: a new one is made in one
    // exclusive creation. One that appeared meanwhile, or a creation that
    // fails, takes the temporary file's way, which replaces it or says why.
    if (lock) lock->RequireStillOurs(target);
    Descriptor made(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (made.get() >= 0) {
      if (::close(made.release()) != 0) ThrowIoError("close", target, errno);
      return replaced();
    }
    if (errno == EEXIST && when_there == WhenThere::kKeep) return false;
  }
  const std::string temporary =
      WriteTemporaryFor(target, bytes, had_old ? &mode : nullptr, durability);
  try {
    if (lock) lock->RequireStillOurs(target);
    if (when_there == WhenThere::kReplace) {
      if (::rename(temporary.c_str(), target.c_str()) != 0) ThrowIoError("replace", target, errno);
      return replaced();
    }
    // link puts the file in place only where no file of that name is, in one
    // step, so a file that appeared meanwhile is never replaced. On a file
    // system without hard links an existence check before the rename has to do.
    if (::link(temporary.c_str(), target.c_str()) == 0) {
      ::unlink(temporary.c_str());
      return replaced();
    }
    if (errno == EEXIST || ::faccessat(AT_FDCWD, target.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
      ::unlink(temporary.c_str());
      return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) ThrowIoError("create", target, errno);
    return replaced();
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, WhenThere when_there,
                     Durability durability) {
  return WriteThroughTemporary(nullptr, path, bytes, when_there, durability);
}

bool WriteFileAtomic(const HeldLock& lock, const std::string& path, std::string_view bytes,
                     WhenThere when_there, Durability durability) {
  return WriteThroughTemporary(&lock, path, bytes, when_there, durability);
}

StagedFile::StagedFile(const std::string& path, std::string_view bytes) : bytes_(bytes) {
  struct stat old{};
  const bool had_old = LstatDosName(path, old, target_) == 0;
  if (had_old) RequireRegular("write", target_, old.st_mode);
  const mode_t mode = old.st_mode & 07777;
  // Written and closed unflushed: the close still reports a write the file
  // system could not make (a network file system may tell only then), so
  // such a copy is never put in place. The file is opened again for the
  // flush that follows the rename.
  temporary_ = WriteTemporaryFor(target_, bytes, had_old ? &mode : nullptr, Durability::kDerived);
  file_ = Descriptor(::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file_) {
    const int error = errno;
    ::unlink(temporary_.c_str());
    ThrowIoError("open", temporary_, error);
  }
}

StagedFile::~StagedFile() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void StagedFile::PutInPlace(const HeldLock& lock, const HeldLock& source) {
  source.RequireStillOurs(target_);
  lock.RequireStillOurs(target_);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) ThrowIoError("replace", target_, errno);
  temporary_.clear();
  if (lock.trace()) lock.trace()->Replace(target_, bytes_);
}

void StagedFile::Flush() {
  if (!file_) return;
  if (::fsync(file_.get()) != 0) ThrowIoError("flush", target_, errno);
  file_.reset();
}

void AppendToFile(const HeldLock& lock, const std::string& path, std::string_view bytes) {
  std::string target = ResolveDosName(path);
  lock.RequireStillOurs(target);
  Descriptor fd(
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | kNoLinkFlags, 0666));
  if (fd.get() < 0) {
    RefuseWhatFailedToOpen("open for appending", target);
    ThrowIoError("open for appending", target, errno);
  }
  RefuseWhatOpened(fd, "open for appending", target);
  WriteAll(fd.get(), bytes, "append to", target);
  if (::close(fd.release()) != 0) ThrowIoError("close", target, errno);
  if (lock.trace()) lock.trace()->Append(target, bytes);
}

void RotateFile(const HeldLock& lock, const std::string& path, const std::string& rotated) {
  std::string target;
  struct stat info{};
  if (LstatDosName(path, info, target) != 0) ThrowIoError("rotate", target, errno);
  RequireRegular("rotate", target, info.st_mode);
  lock.RequireStillOurs(target);
  // A second name for the file as it stands, then an empty file renamed over
  // the first: the log's name always names a file.
  const std::string aside = ResolveDosName(rotated);
  if (::unlink(aside.c_str()) != 0 && errno != ENOENT) ThrowIoError("remove", aside, errno);
  if (::link(target.c_str(), aside.c_str()) != 0)
    ThrowIoError("keep " + target + " as", aside, errno);
  WriteFileAtomic(lock, target, "", WhenThere::kReplace, Durability::kDerived);
}

namespace {
constexpr char kDosEndOfText = '\x1a';
}  // namespace

TextLinesAppend PlanTextLinesAppend(std::string_view text, const std::vector<std::string>& lines) {
  const size_t end_of_text = std::min(text.find(kDosEndOfText), text.size());
  const std::string_view body = text.substr(0, end_of_text);
  std::string_view line_end = "\r\n";
  const size_t last_end = body.find_last_of("\r\n");
  if (last_end != std::string_view::npos) {
    if (body[last_end] == '\r')
      line_end = "\r";
    else if (last_end == 0 || body[last_end - 1] != '\r')
      line_end = "\n";
  }
  TextLinesAppend append{end_of_text, ""};
  if (!body.empty() && body.back() != '\n' && body.back() != '\r') append.bytes += line_end;
  for (const std::string& line : lines) (append.bytes += line) += line_end;
  append.bytes += text.substr(end_of_text);
  return append;
}

void AppendTextLines(const HeldLock& lock, const std::string& path,
                     const std::vector<std::string>& lines) {
  const std::string target = ResolveDosName(path);
  const std::string text = ReadWholeFile(target).value_or("");
  const TextLinesAppend append = PlanTextLinesAppend(text, lines);
  if (append.at == text.size())
    AppendToFile(lock, target, append.bytes);
  else
    WriteFileAtomic(lock, target, text.substr(0, append.at) + append.bytes);
}

namespace {

// A record file opened for reading under its resolved name, `target`; a link
// or another entry that is not a regular file is refused.
Descriptor OpenRecordsToRead(const std::string& path, std::string& target) {
  Descriptor fd(OpenDosName(path, O_RDONLY | O_CLOEXEC | kNoLinkFlags, target));
  if (fd.get() < 0) {
    RefuseWhatFailedToOpen("open", target);
    ThrowIoError("open", target, errno);
  }
  RefuseWhatOpened(fd, "open", target);
  return fd;
}

}  // namespace

std::string ReadRecord(const std::string& path, int64_t record_number, size_t record_size) {
  std::string target;
  const Descriptor fd = OpenRecordsToRead(path, target);
  std::string record(record_size, '\0');
  size_t done = 0;
  off_t offset = static_cast<off_t>(record_number * static_cast<int64_t>(record_size));
  while (done < record_size) {
    ssize_t n = ::pread(fd.get(), record.data() + done, record_size - done,
                        offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIoError("read record " + std::to_string(record_number) + " of", target, errno);
    }
    if (n == 0)
      throw FatalIoError("read record " + std::to_string(record_number) + " of", target,
                         "end of file");
    done += static_cast<size_t>(n);
  }
  return record;
}

std::string ReadRecords(const std::string& path, int64_t first_record, int64_t count,
                        size_t record_size) {
  std::string target;
  const Descriptor fd = OpenRecordsToRead(path, target);
  const int64_t size = static_cast<int64_t>(record_size);
  std::string records(static_cast<size_t>(count) * record_size, '\0');
  size_t done = 0;
  const off_t offset = static_cast<off_t>(first_record * size);
  while (done < records.size()) {
    ssize_t n = ::pread(fd.get(), records.data() + done, records.size() - done,
                        offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int64_t at = first_record + static_cast<int64_t>(done) / size;
      ThrowIoError("read record " + std::to_string(at) + " of", target, errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  records.resize(done - done % record_size);  // a partial record at the end does not count
  return records;
}

void WriteRecord(const HeldLock& lock, const std::string& path, int64_t record_number,
                 std::string_view bytes) {
  // Made under the name it resolves to when it is not there, once the lock
  // is known to be still ours.
  std::string target;
  Descriptor fd(OpenDosName(path, O_WRONLY | O_CLOEXEC | kNoLinkFlags, target));
  if (fd.get() < 0)
    RefuseWhatFailedToOpen("open", target);
  else
    RefuseWhatOpened(fd, "open", target);
  const int open_error = fd.get() < 0 ? errno : 0;
  lock.RequireStillOurs(target);
  if (open_error == ENOENT) {
    fd = Descriptor(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | kNoLinkFlags, 0666));
    if (fd.get() < 0)
      RefuseWhatFailedToOpen("open", target);
    else
      RefuseWhatOpened(fd, "open", target);
  } else {
    errno = open_error;
  }
  if (fd.get() < 0) ThrowIoError("open", target, errno);
  size_t done = 0;
  off_t offset = static_cast<off_t>(record_number * static_cast<int64_t>(bytes.size()));
  std::string what = "write record " + std::to_string(record_number) + " of";
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd.get(), bytes.data() + done, bytes.size() - done,
                         offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIoError(what, target, errno);
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd.release()) != 0) ThrowIoError("close", target, errno);
  if (lock.trace()) lock.trace()->Write(target, offset, bytes);
}

std::optional<int64_t> FileSize(const std::string& path) {
  struct stat info{};
  std::string used;
  if (LstatDosName(path, info, used) != 0) return std::nullopt;
  RequireRegular("open", used, info.st_mode);
  return static_cast<int64_t>(info.st_size);
}

void RequireWritable(const std::string& path) {
  struct stat info{};
  std::string used;
  if (LstatDosName(path, info, used) != 0) {
    if (errno == ENOENT) return;  // a new file: the directory decides
    ThrowIoError("open for writing", used, errno);
  }
  RequireRegular("open for writing", used, info.st_mode);
  if (::faccessat(AT_FDCWD, used.c_str(), W_OK, AT_EACCESS) != 0)
    ThrowIoError("open for writing", used, errno);
}

}  // namespace kw
