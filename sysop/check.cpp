// CHECK: reads every file the module uses and looks at the rights a node
// needs, then prints one line per finding on standard output: "ok",
// "warning" or "error", the thing, what was found and, for the last two,
// the fix. It ends with kDone when all is well, kWarned when it warned and
// kEndedOnError when it found an error (exit codes 0, 1 and 2).
//
// It changes nothing. A shared file is read under its lock as the other
// commands read it, the lock held for that one read only; when the file's
// lock is there already (a node holds it, or one was left behind) the file
// is read without it, since waiting would take a leftover lock over. A file
// that cannot be read is a finding, not the end of the check.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/text.h"
#include "gamefiles/config_file.h"
#include "gamefiles/news_file.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/descriptor.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/temporary_files.h"
#include "sysop/command_helpers.h"
#include "sysop/commands.h"
#include "visitors/data_files.h"
#include "visitors/database.h"
#include "visitors/visitor_record.h"

namespace kw {

namespace {

// The game's player record.
constexpr int64_t kPlayerRecordSize = 236;
constexpr const char* kPlayerFileName = "PLAYER.DAT";

// The locks of the game's files the module and the set-up commands take,
// looked for even when their file has gone; any other "NAME.EXT" with the
// last letter an X beside its file is a lock too.
constexpr const char* kGameLockNames[] = {"PLAYER.DAX", "3RDPARTY.DAX", "LOGNOW.TXX",
                                          "3RDPARTY.xyX"};

enum class Level { kOk, kWarning, kError };

std::string NameOfUser(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry ? entry->pw_name : std::to_string(uid);
}

std::string NameOfGroup(gid_t gid) {
  const group* entry = ::getgrgid(gid);
  return entry ? entry->gr_name : std::to_string(gid);
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string AgeText(int64_t ms) {
  const int64_t seconds = std::max<int64_t>(ms / 1000, 0);
  if (seconds < 120) return std::to_string(seconds) + " seconds";
  if (seconds < 2 * 3600) return std::to_string(seconds / 60) + " minutes";
  if (seconds < 2 * 86400) return std::to_string(seconds / 3600) + " hours";
  return std::to_string(seconds / 86400) + " days";
}

// A lock file by its name: one of `known`, or the name of another entry with
// its last letter replaced by an X (ignoring case, as locks are seen).
bool IsLockName(const std::string& name, const std::vector<std::string>& entries,
                std::span<const char* const> known) {
  for (const char* lock : known)
    if (EqualIgnoringCase(name, lock)) return true;
  if (name.empty() || UpperAscii(name.back()) != 'X') return false;
  const std::string_view stem = std::string_view(name).substr(0, name.size() - 1);
  return std::any_of(entries.begin(), entries.end(), [&](const std::string& other) {
    return other.size() == name.size() && UpperAscii(other.back()) != 'X' &&
           EqualIgnoringCase(std::string_view(other).substr(0, stem.size()), stem);
  });
}

// A directory the nodes make files in, as found.
struct Place {
  std::string path;  // ending in '/'
  struct stat info {};
  // Shared by its group: the nodes may run as several users of that group.
  bool SharedByGroup() const { return (info.st_mode & S_IWGRP) != 0; }
};

class BoardCheck {
 public:
  explicit BoardCheck(const SysopContext& context) : context_(context) {}

  CommandEnd Run() {
    Ok("user " + NameOfUser(::geteuid()),
       "the rights below are this user's (run kelwick CHECK as the user the nodes run as)");
    const std::optional<Place> module = CheckDirectory("module directory", context_.program_dir);
    const std::optional<ModuleConfig> config = CheckSettings(module);
    CheckProgram(module);
    CheckVisitorFiles(module);
    std::optional<Place> game;
    if (config && !config->LordPath.empty()) {
      const std::string lord_dir = context_.OnDisk(WithBackslash(config->LordPath));
      if (!module || !SameDirectory(lord_dir, module->path)) {
        game = CheckDirectory("game directory", lord_dir);
      } else {
        game = module;
      }
      if (game) {
        CheckModuleList(*game, *config);
        CheckPlayerFile(*game);
        CheckNewsFile(*game);
      }
    }
    std::vector<const char*> module_locks(std::begin(kModuleLockNames), std::end(kModuleLockNames));
    std::vector<const char*> game_locks(std::begin(kGameLockNames), std::end(kGameLockNames));
    if (module && game && game->path == module->path) {
      // The module installed in the game's own directory: one look for both.
      module_locks.insert(module_locks.end(), game_locks.begin(), game_locks.end());
      game.reset();
    }
    if (module) CheckLeftovers(*module, module_locks);
    if (game) CheckLeftovers(*game, game_locks);
    switch (worst_) {
      case Level::kOk:
        return CommandEnd::kDone;
      case Level::kWarning:
        return CommandEnd::kWarned;
      case Level::kError:
        break;
    }
    return CommandEnd::kEndedOnError;
  }

 private:
  void Say(Level level, const std::string& thing, const std::string& what,
           const std::string& fix) {
    static constexpr const char* kWords[] = {"ok", "warning", "error"};
    worst_ = std::max(worst_, level);
    std::string line = PadAfter(kWords[static_cast<int>(level)], 8, ' ') + thing + ": " + what;
    if (!fix.empty()) line += ". Fix: " + fix;
    if (context_.terminal) context_.terminal->PrintLine(line);
  }
  void Ok(const std::string& thing, const std::string& what) { Say(Level::kOk, thing, what, ""); }
  void Warn(const std::string& thing, const std::string& what, const std::string& fix) {
    Say(Level::kWarning, thing, what, fix);
  }
  void Fail(const std::string& thing, const std::string& what, const std::string& fix) {
    Say(Level::kError, thing, what, fix);
  }

  static bool SameDirectory(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
  }

  // A shared file's bytes: under its lock while the lock is free and can be
  // made, else without it. A file that cannot be read is an error finding
  // with `fix`, and nullopt comes back.
  std::optional<std::string> ReadShared(const std::string& path, const std::string& fix) {
    try {
      std::error_code error;
      const bool lock_there = std::filesystem::exists(ResolveDosName(LockNameFor(path)), error);
      std::optional<HeldLock> lock;
      if (!lock_there && ::access(DirectoryOf(path).c_str(), W_OK | X_OK) == 0)
        lock.emplace(LockFile(path, context_.clock));
      std::optional<std::string> bytes = ReadWholeFile(path);
      if (!bytes) throw FatalIoError("open", path, "not a readable file");
      return bytes;
    } catch (const FatalIoError& error) {
      Fail(path, error.what(), fix);
      return std::nullopt;
    }
  }

  std::optional<Place> CheckDirectory(const std::string& what, const std::string& path) {
    Place place{WithBackslash(path)};
    if (::stat(place.path.c_str(), &place.info) != 0) {
      Fail(place.path, what + " not found (" + std::strerror(errno) + ")",
           "run kelwick INSTALL with the right directory");
      return std::nullopt;
    }
    if (!S_ISDIR(place.info.st_mode)) {
      Fail(place.path, what + " is not a directory",
           "run kelwick INSTALL with the right directory");
      return std::nullopt;
    }
    if (::access(place.path.c_str(), R_OK | W_OK | X_OK) != 0) {
      Fail(place.path,
           what + " where user " + NameOfUser(::geteuid()) +
               " may not make files (mode " + ModeText(place.info.st_mode) + ", owner " +
               NameOfUser(place.info.st_uid) + ", group " + NameOfGroup(place.info.st_gid) +
               "), and nodes make their lock and temporary files there",
           "chown or chgrp it to the nodes' user or group and chmod u+rwx or g+rwx");
    } else {
      Ok(place.path, what + (place.SharedByGroup()
                                 ? ", shared by group " + NameOfGroup(place.info.st_gid)
                                 : ""));
    }
    return place;
  }

  // The rights on a file the nodes read (and, with `write`, write in place).
  void CheckRights(const std::string& path, const Place& place, bool write) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return;  // its absence is said with its content
    const std::string verb = write ? "read and write" : "read";
    if (::access(path.c_str(), R_OK | (write ? W_OK : 0)) != 0) {
      Fail(path,
           "user " + NameOfUser(::geteuid()) + " may not " + verb + " it (mode " +
               ModeText(info.st_mode) + ", owner " + NameOfUser(info.st_uid) + ", group " +
               NameOfGroup(info.st_gid) + ")",
           "chown, chgrp or chmod it so the nodes' user may " + verb + " it");
      return;
    }
    if (!place.SharedByGroup()) return;
    const std::string group = NameOfGroup(place.info.st_gid);
    if (info.st_gid != place.info.st_gid) {
      Warn(path,
           "belongs to group " + NameOfGroup(info.st_gid) + ", its directory to group " + group +
               ": nodes of group " + group + " may not " + verb + " it",
           "chgrp " + group + " " + path);
      return;
    }
    const mode_t needed = S_IRGRP | (write ? S_IWGRP : 0);
    if ((info.st_mode & needed) != needed)
      Warn(path,
           "mode " + ModeText(info.st_mode) + ": nodes of group " + group + " may not " + verb +
               " it",
           std::string("chmod ") + (write ? "g+rw " : "g+r ") + path);
  }

  std::optional<ModuleConfig> CheckSettings(const std::optional<Place>& module) {
    const std::string path = ResolveDosName(context_.program_dir + kConfigFileName);
    if (!FileThere(path)) {
      Fail(path, "the module's settings are missing, so every visit is refused",
           "run kelwick INSTALL");
      return std::nullopt;
    }
    const std::optional<std::string> text =
        ReadShared(path, "make it a file the nodes may read, or run kelwick INSTALL again");
    if (!text) return std::nullopt;
    const StoredConfig stored = DecodeConfig(*text);
    const ModuleConfig& config = stored.config;
    bool said = false;
    if (stored.visits == 0) {
      Fail(path, "allows 0 visits a day, so every visit is refused",
           "kelwick CONFIG --visits N (1 to 5)");
      said = true;
    } else if (stored.visits < 0 || stored.visits > kMostVisitsPerDay) {
      Warn(path,
           "holds " + std::to_string(stored.visits) +
               " visits a day, beyond 0 to 5: the next visit shows a notice and writes " +
               std::to_string(stored.visits < 0 ? 3 : kMostVisitsPerDay),
           "kelwick CONFIG --visits N (1 to 5)");
      said = true;
    }
    if (UpperAscii(config.IgmPath) != UpperAscii(context_.program_dir)) {
      Warn(path,
           "names the module directory " + config.IgmPath + ", but the program runs in " +
               context_.program_dir + ": the next visit shows a notice and corrects it",
           "run kelwick INSTALL --module " + context_.program_dir + " (with its other options)");
      said = true;
    }
    if (config.LordPath.empty()) {
      Fail(path, "names no game directory", "run kelwick INSTALL");
      said = true;
    }
    if (!said)
      Ok(path, "game directory " + config.LordPath + ", " + std::to_string(stored.visits) +
                   " visits a day");
    if (module) CheckRights(path, *module, false);
    return config;
  }

  void CheckProgram(const std::optional<Place>& module) {
    const std::string& path = context_.program_path;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return;  // a test's stand-in, or gone while running
    if (::access(path.c_str(), X_OK) != 0) {
      Fail(path, "user " + NameOfUser(::geteuid()) + " may not run it", "chmod +x " + path);
      return;
    }
    if (module && module->SharedByGroup() && (info.st_mode & S_IXGRP) == 0) {
      Warn(path, "mode " + ModeText(info.st_mode) + ": nodes of its group may not run it",
           "chmod g+rx " + path);
      return;
    }
    Ok(path, "the program the game starts");
  }

  void CheckRecordFile(const std::string& path, const char* what, int64_t record_size,
                       const Place& place, bool write, const std::string& when_missing,
                       Level cut_short, const std::string& fix) {
    std::optional<int64_t> size;
    try {
      size = FileSize(path);
    } catch (const FatalIoError& error) {
      Fail(path, error.what(), "put the " + std::string(what) + " back as a regular file");
      return;
    }
    if (!size) {
      if (when_missing.empty())
        Ok(path, std::string(what) + ": none yet, the first visit makes it");
      else
        Warn(path, std::string(what) + " missing: " + when_missing, fix);
      return;
    }
    const int64_t records = *size / record_size, rest = *size % record_size;
    if (rest != 0) {
      Say(cut_short, path,
          std::string(what) + " of " + std::to_string(*size) + " bytes: " +
              std::to_string(records) + " whole records of " + std::to_string(record_size) +
              " bytes and " + std::to_string(rest) + " bytes more, a record cut short",
          fix);
    } else {
      Ok(path, std::string(what) + ", " + std::to_string(records) + " records");
    }
    CheckRights(path, place, write);
  }

  void CheckVisitorFiles(const std::optional<Place>& module) {
    if (!module) return;
    const VisitorFiles files = VisitorFilesIn(module->path);
    CheckRecordFile(ResolveDosName(files.database), "visitor database", kVisitorRecordSize,
                    *module, true, "", Level::kWarning,
                    "none needed: the next new visitor's record goes over the part; or copy " +
                        std::string(kBackupName) + " over it while no node runs");
    CheckRecordFile(ResolveDosName(files.backup), "visitor database backup", kVisitorRecordSize,
                    *module, false, "", Level::kWarning,
                    "none needed: the next visit copies the database over it");

    const std::string day_stamp = ResolveDosName(files.day_stamp);
    if (!FileThere(day_stamp)) {
      Ok(day_stamp, "date of the visitor database: none yet, the first visit writes it");
      return;
    }
    const std::optional<std::string> bytes =
        ReadShared(day_stamp, "remove it while no node runs (the next visit writes it)");
    if (!bytes) return;
    if (bytes->size() < kDatabaseDateSize) {
      Warn(day_stamp,
           "date of the visitor database cut short to " + std::to_string(bytes->size()) +
               " bytes: the next visit starts a new day, emptying the database",
           "none needed: the next visit writes today's date");
    } else {
      const DatabaseDate date = DecodeDatabaseDate(*bytes);
      Ok(day_stamp, "the visitor database is of " + std::to_string(date.year) + "-" +
                        PadBefore(std::to_string(date.month), 2, '0') + "-" +
                        PadBefore(std::to_string(date.day), 2, '0'));
    }
    CheckRights(day_stamp, *module, false);
  }

  void CheckModuleList(const Place& game, const ModuleConfig& config) {
    const std::string path = ResolveDosName(game.path + kModuleListName);
    if (!HostGameIn(game.path))
      Warn(game.path, "holds neither LORD.EXE nor lord: is it the game's directory?",
           "run kelwick INSTALL --game with the game's directory");
    if (!FileThere(path)) {
      Fail(path, "the game's list of add-on modules is missing, so the game offers no house",
           "run kelwick INSTALL");
      return;
    }
    const std::optional<std::string> text = ReadShared(path, "make it a file the nodes may read");
    if (!text) return;
    const std::string& program = context_.program_path;
    // An entry is the line naming the program (as REMOVE finds it) and the
    // line after it.
    std::vector<std::string> entries;
    std::string elsewhere;
    const std::vector<std::string> lines = SplitLines(*text, std::string::npos);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (ContainsNoCase(program, lines[i])) {
        entries.push_back(lines[i]);
        ++i;
        continue;
      }
      const std::string first_word = lines[i].substr(0, lines[i].find(' '));
      const std::string name = FileNameOf(first_word);
      if (elsewhere.empty() && !lines[i].starts_with(";") &&
          (EqualIgnoringCase(name, FileNameOf(program)) || EqualIgnoringCase(name, "KELWICK.EXE")))
        elsewhere = first_word;
    }
    if (entries.empty()) {
      Fail(path,
           "holds no entry that starts " + program +
               (elsewhere.empty() ? "" : " (one starts " + elsewhere + ")"),
           "run kelwick INSTALL with this program");
    } else if (entries.size() > 1) {
      Warn(path,
           "holds " + std::to_string(entries.size()) +
               " entries that start this program: the game's menu shows the house that often",
           "kelwick REMOVE --yes --keep-data, then kelwick INSTALL");
    } else {
      CheckEntrysGameDirectory(path, entries.front(), config);
    }
    CheckRights(path, game, false);
  }

  // The game directory the entry starts the module with (/G) is the one
  // each visit keeps in KELWICK4.DAT.
  void CheckEntrysGameDirectory(const std::string& path, const std::string& entry,
                                const ModuleConfig& config) {
    const std::string upper = UpperAscii(entry);
    const size_t switch_at = upper.find(" /G");
    if (switch_at == std::string::npos) {
      Fail(path, "its entry holds no /G, so the module is started without the game's directory",
           "kelwick REMOVE --yes --keep-data, then kelwick INSTALL");
      return;
    }
    const size_t from = switch_at + 3;
    const std::string given = entry.substr(from, entry.find(' ', from) - from);
    if (UpperAscii(WithBackslash(given)) != UpperAscii(WithBackslash(config.LordPath))) {
      Warn(path,
           "its entry starts the module with /G" + given + ", but " + kConfigFileName +
               " names the game directory " + config.LordPath +
               ": each visit shows a notice and rewrites the settings",
           "kelwick REMOVE --yes --keep-data, then kelwick INSTALL");
      return;
    }
    Ok(path, "one entry starts this program: " + entry);
  }

  void CheckPlayerFile(const Place& game) {
    CheckRecordFile(ResolveDosName(game.path + kPlayerFileName), "the game's player file",
                    kPlayerRecordSize, game, true, "no player has been made yet",
                    Level::kError, "restore PLAYER.DAT from a backup of the game");
  }

  void CheckNewsFile(const Place& game) {
    const std::string path = ResolveDosName(game.path + kNewsFileName);
    if (!FileThere(path)) {
      Warn(path, "the game's news of the day is missing: the next news a visit makes creates it",
           "none needed, or let the game start its day");
      return;
    }
    try {
      ReadLeadingLines(path, 1);
    } catch (const FatalIoError& error) {
      Fail(path, error.what(), "make it a regular file the nodes may read and write");
      return;
    }
    Ok(path, "the game's news of the day");
    CheckRights(path, game, true);
  }

  // Locks, take-over claims, locks moved aside and temporary files that a
  // stopped program may have left: each said with whether its maker is
  // still at work.
  void CheckLeftovers(const Place& place, std::span<const char* const> known_locks) {
    std::vector<std::string> entries;
    {
      DirectoryStream dir(place.path);
      if (!dir.is_open()) return;
      while (const char* entry = dir.Next()) entries.emplace_back(entry);
    }
    std::sort(entries.begin(), entries.end());
    const int64_t now_ms = RealtimeMsNow();
    for (const std::string& name : entries) {
      const std::string path = place.path + name;
      struct stat info {};
      if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
      const int64_t age_ms = now_ms - MillisecondsOf(info.st_mtim);
      std::optional<FileMaker> maker = MakerOfTemporary(name);
      const char* kind = "temporary file";
      if (!maker) {
        maker = MakerOfLockAside(name);
        kind = "lock moved aside";
      }
      if (maker && !maker->host.empty() && maker->host != HostTag()) {
        // Another machine's: its process id means nothing here, its age tells.
        const std::string whose = std::string(kind) + " of process " +
                                  std::to_string(maker->pid) + " on " + maker->host;
        if (age_ms < kStaleLockMs)
          Ok(path, whose + ", at work right now");
        else
          Warn(path, whose + " left " + AgeText(age_ms) + " ago",
               "none needed: the next visit removes it; or rm " + path);
      } else if (maker) {
        const bool runs = ProcessRuns(maker->pid);
        const std::string pid = std::to_string(maker->pid);
        if (runs && age_ms < kStaleLockMs) {
          Ok(path, std::string(kind) + " of process " + pid + ", at work right now");
        } else {
          Warn(path,
               std::string(kind) + " left " +
                   (runs ? AgeText(age_ms) + " ago; its process id " + pid +
                               " now belongs to another program"
                         : "by process " + pid + ", which has ended"),
               "none needed: the next visit removes it; or rm " + path);
        }
      } else if (IsTakeOverClaim(name)) {
        // A claim is a second name of an old lock file: its change time
        // tells when it was made.
        const int64_t claim_age_ms = now_ms - MillisecondsOf(info.st_ctim);
        if (claim_age_ms < kStaleLockMs)
          Ok(path, "a node is taking a lock over right now");
        else
          Warn(path,
               "claim of a lock's take-over left " + AgeText(claim_age_ms) +
                   " ago by a node stopped in the middle",
               "none needed: the next visit removes it; or rm " + path);
      } else if (IsLockName(name, entries, known_locks)) {
        if (age_ms < kStaleLockMs)
          Ok(path, "lock held by a node right now");
        else
          Warn(path,
               "lock left " + AgeText(age_ms) +
                   " ago by a program that stopped: a node that needs it waits about 3 "
                   "seconds and takes it over",
               "rm " + path + " while no node runs (kelwick REPORT removes the module's own)");
      }
    }
  }

  const SysopContext& context_;
  Level worst_ = Level::kOk;
};

}  // namespace

CommandEnd CheckCommand(const SysopContext& context) {
  // Plain lines, never under a picture.
  if (context.terminal) context.terminal->Detach();
  if (!context.options.empty()) {
    if (context.terminal) {
      context.terminal->ReportToSysop("kelwick CHECK: takes no options, not \"" +
                                      context.options.front() + "\"");
      context.terminal->ReportToSysop("usage: kelwick CHECK");
    }
    return CommandEnd::kEndedOnError;
  }
  return BoardCheck(context).Run();
}

}  // namespace kw
