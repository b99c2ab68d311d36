// File services for DOS-era data files on a case-sensitive file system.
//
// Fixed DOS names are resolved ignoring case; whole-file rewrites go through a
// temporary file and rename; every failure on a data file is reported as a
// FatalIoError naming the operation, the file and the system's reason, which
// the program's top level turns into the I/O error report (exit code 2).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptor.h"

namespace kw {

class HeldLock;

// Ends the run: "I/O error: cannot <operation> <path>: <reason>".
class FatalIoError : public std::runtime_error {
 public:
  FatalIoError(std::string operation, std::string path, std::string reason);
  const std::string& operation() const { return operation_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string operation_, path_, reason_;
};

// A symbolic link, or another entry that is not a regular file, where a file
// the programs write or read back is (see Links below). Callers that pass
// over a failed copy or dump still end the run on it.
class NotRegularFileError : public FatalIoError {
 public:
  using FatalIoError::FatalIoError;
};

// Throws FatalIoError with strerror(error_number) as the reason.
[[noreturn]] void ThrowIoError(const std::string& operation, const std::string& path,
                               int error_number);

// Splits "dir/name" at the last '/' (or '\'): directory keeps its separator.
std::string DirectoryOf(const std::string& path);
std::string FileNameOf(const std::string& path);

// Joins a directory and a name; adds a '/' unless the directory is empty or
// already ends in '/' or '\'.
std::string JoinPath(const std::string& directory, const std::string& name);

// A path named in a file or typed: as given when absolute, otherwise taken
// in `directory`.
std::string PathIn(const std::string& directory, const std::string& path);

// A directory typed or named relative to `directory` ("", "." or "../lord")
// as the absolute path of the directory it names (links resolved), ending in
// '/'; an absolute path as given. A relative path that names no directory is
// only joined to `directory`.
std::string AbsoluteDirectoryIn(const std::string& directory, const std::string& path);

// The path of an existing entry in the directory whose name matches the last
// component of `path` ignoring case (the exact spelling wins when several
// match); the path unchanged when nothing matches (a new file gets the name as
// written). Only the last component is resolved; "" as directory means ".".
std::string ResolveDosName(const std::string& path);

// True when a directory entry of that name exists (files and directories);
// the last component is matched ignoring case. Wildcards '*' and '?' in the
// last component match as a DOS directory search does.
bool FileThere(const std::string& path);

// True when a regular file of that name is there (matched ignoring case, no
// wildcards): a program looked for in a directory, where a subdirectory of
// the same name must not count.
bool RegularFileThere(const std::string& path);

// Deletes when FileThere; a failing delete is ignored.
void EraseIfThere(const std::string& path);

// Files the programs write are never reached through a symbolic link: the
// module directory is writable by every node's user, and a link planted there
// would make a sysop's run (often as root) show another file as records and
// write into it. Every write and replacement refuses a link in the file
// name's last component, and anything else that is not a regular file (a
// FIFO, a device, a directory where a file is to be), with
// NotRegularFileError ("is a symbolic link", "is a FIFO", ...) before a byte
// is written.
// Directories in the path may be links.
//
// Reads say which rule they take:
//   kRefuse  a file the programs also write (records, settings, the module
//            list): refused as a write is, so it is never read from another
//            file and rewritten.
//   kFollow  a file only read, which a board may link to one kept elsewhere
//            (drop files, the hand-off file as read, pictures, notes).
enum class Links { kRefuse, kFollow };

// Whole-file read; nullopt when the file is missing or is a directory. A file
// that is there but cannot be opened (no permission, no descriptor left) or
// read throws FatalIoError, as does, with kRefuse, a link or another entry
// that is not a regular file.
std::optional<std::string> ReadWholeFile(const std::string& path, Links links = Links::kRefuse);

// Splits text into lines at CR LF, bare LF or bare CR, fed whole or in
// pieces (a CR LF may fall across two); the last line counts only when it is
// not empty. Each line is cut to `max_length` characters (texts in memory hold
// at most 255).
class LineSplitter {
 public:
  explicit LineSplitter(size_t max_length = 255) : max_length_(max_length) {}
  void Feed(std::string_view bytes);
  // Lines ended so far.
  size_t ended_lines() const { return lines_.size(); }
  // Every line, the unended last one with them.
  std::vector<std::string> Finish() &&;

 private:
  size_t max_length_;
  std::vector<std::string> lines_;
  std::string current_;
  bool in_line_ = false;
  bool after_cr_ = false;
};
std::vector<std::string> SplitLines(std::string_view text, size_t max_length = 255);

// The first `max_lines` lines of a text file, split as SplitLines does; the
// rest of a longer line is skipped. Reading stops after 1 MiB whatever the
// file holds, so a runaway file cannot stall a node. nullopt when the file is
// missing or is a directory; a file that is there but cannot be opened or read
// (or, with kRefuse, is not a regular file) throws FatalIoError.
std::optional<std::vector<std::string>> ReadLeadingLines(const std::string& path,
                                                         size_t max_lines,
                                                         Links links = Links::kRefuse);

// What a whole-file write does with a file of that name already there.
enum class WhenThere { kReplace, kKeep };

// Whether a whole-file write waits for the disk before the rename.
//   kSynced   the new content is on the disk before it replaces the old: a
//             data file, whose loss in a system crash would lose records.
//   kDerived  no fsync: for a file rebuilt from the data files every time
//             (the usage report). The temporary file and the rename still
//             mean that a reader, or a process killed meanwhile, finds the
//             old file or the new one whole; only a system crash before the
//             kernel writes it back can leave it old or empty, and the next
//             rebuild mends that. It saves the flush, which under a busy disk
//             takes tens of milliseconds, from the writer's lock hold.
enum class Durability { kSynced, kDerived };

// Writes the whole file through a temporary file in the same directory,
// flushed (see Durability) and renamed over the target. The old file's mode
// is kept; a new file gets 0666 less the umask. With kKeep a file already
// there (or appearing meanwhile) is left as it is and false comes back.
// Throws FatalIoError.
bool WriteFileAtomic(const std::string& path, std::string_view bytes,
                     WhenThere when_there = WhenThere::kReplace,
                     Durability durability = Durability::kSynced);

// The writes to a file shared under its lock. Each checks, just before the
// file changes, that `lock` is still ours; a lock taken over meanwhile ends
// the run with FatalIoError naming the lock and leaves the file as it was.

// WriteFileAtomic under the file's lock, checked just before the rename.
bool WriteFileAtomic(const HeldLock& lock, const std::string& path, std::string_view bytes,
                     WhenThere when_there = WhenThere::kReplace,
                     Durability durability = Durability::kSynced);
// A whole-file rewrite for a copy of another file (a backup), made so that
// no lock waits for the disk: the copy is written to a temporary file under
// the source's lock (a write into the page cache, in the order of the
// source's holders), put in place by a rename under the file's own lock, and
// flushed by Flush once both locks are let go. The rename checks both locks,
// the file's and its source's, so a holder stopped meanwhile never puts a copy
// older than its source in place. A process killed at any point leaves the
// old copy or the new one whole; only a system crash between the rename and
// the flush can find the new copy not yet on the disk (on a file system that
// writes names before data, an empty file), which the next copy mends.
// Dropped without being put in place, it removes its temporary file. Throws
// FatalIoError.
class StagedFile {
 public:
  StagedFile(const std::string& path, std::string_view bytes);
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();
  void PutInPlace(const HeldLock& lock, const HeldLock& source);
  // Waits until the copy is on the disk.
  void Flush();

 private:
  std::string target_, temporary_;
  Descriptor file_;
  std::string bytes_;  // for the lock's trace
};

// Appends bytes in one write (O_APPEND). Throws FatalIoError.
void AppendToFile(const HeldLock& lock, const std::string& path, std::string_view bytes);

// Rotation of a log kept under its lock: what the file holds is kept as
// `rotated` (replacing an older one) and an empty file of the same mode
// takes its place. The file's name never stands empty of a file meanwhile,
// so a node that looks for it without the lock always finds it. No fsync:
// the old lines are already where they were, under another name. Throws
// FatalIoError; a link, or anything else not a regular file, in the file's
// place is refused, and a link at the rotated name is removed, never followed.
void RotateFile(const HeldLock& lock, const std::string& path, const std::string& rotated);

// Lines added to a DOS-era text file (the host's module list, the news file).
// They take the file's own line end (its last one: CR LF, LF or CR; CR LF in
// a file that has none yet), and a last line without one is ended first, so
// a new line never joins it. A Ctrl-Z (0x1A) ends a DOS text and a reader
// stops there, so the lines go in before the first Ctrl-Z, which stays after
// them with whatever followed it.
struct TextLinesAppend {
  size_t at;          // where the writing starts: the file's size for an append
  std::string bytes;  // from `at` to the new end of the file
};
TextLinesAppend PlanTextLinesAppend(std::string_view text, const std::vector<std::string>& lines);
// Adds the lines by that rule, deciding from the file as it is under `lock`:
// an append in one write, or (before a Ctrl-Z) a whole-file rewrite. A
// missing file is created. Throws FatalIoError.
void AppendTextLines(const HeldLock& lock, const std::string& path,
                     const std::vector<std::string>& lines);

// Throws FatalIoError ("open for writing") when the file is there but this
// process may not write to it, or is a link or not a regular file. A rewrite
// renames a new file over the old one, which the directory allows whatever
// the file's own mode says, so callers that must respect a read-only file ask
// first.
void RequireWritable(const std::string& path);

// Record files: fixed-size records addressed from 0. Each call opens and
// closes the file, as the lock protocol expects (lock, open, read, close,
// unlock). Record files are written, so reads refuse links as writes do.
// Reads one record; throws FatalIoError when the file is missing or shorter.
std::string ReadRecord(const std::string& path, int64_t record_number, size_t record_size);
// Reads up to `count` whole records from `first_record` on, in one read;
// fewer (or none) where the file ends. Throws FatalIoError when the file is
// missing or the read fails.
std::string ReadRecords(const std::string& path, int64_t first_record, int64_t count,
                        size_t record_size);
// Writes one record in place (creating the file when missing), under the
// file's lock.
void WriteRecord(const HeldLock& lock, const std::string& path, int64_t record_number,
                 std::string_view bytes);
// Size of the record file in bytes; nullopt when it does not exist. A link
// or another entry that is not a regular file throws FatalIoError.
std::optional<int64_t> FileSize(const std::string& path);

// Wall-clock milliseconds since the epoch: the clock that file times are on,
// for the age of a file another process left (a lock, a temporary file).
int64_t RealtimeMsNow();

}  // namespace kw
