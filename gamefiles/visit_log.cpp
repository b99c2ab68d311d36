#include "gamefiles/visit_log.h"

#include <cstdio>
#include <optional>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "visitors/data_files.h"

namespace kw {

std::string_view EndingWord(VisitEndedBy ended_by) {
  switch (ended_by) {
    case VisitEndedBy::kNormal: return "normal";
    case VisitEndedBy::kHurried: return "hurried";
    case VisitEndedBy::kRefused: return "refused";
    case VisitEndedBy::kTime: return "time";
    case VisitEndedBy::kInactivity: return "inactivity";
    case VisitEndedBy::kHangUp: return "hang-up";
    case VisitEndedBy::kSysop: return "sysop";
    case VisitEndedBy::kSignal: return "signal";
    case VisitEndedBy::kFileError: return "file-error";
    case VisitEndedBy::kInternalError: return "internal-error";
  }
  return "unknown";
}

std::vector<VisitGain> VisitGains(const VisitorRecord& at_entry, const VisitorRecord& now) {
  const VisitGain all[] = {
      {"gold", int64_t{now.GoldCoins} - at_entry.GoldCoins},
      {"gems", int64_t{now.GemsFound} - at_entry.GemsFound},
      {"exp", int64_t{now.WisdomPoints} - at_entry.WisdomPoints},
      {"hp", int64_t{now.HitPointsGained} - at_entry.HitPointsGained},
      {"maxhp", int64_t{now.MaxHitPointsGained} - at_entry.MaxHitPointsGained},
      {"str", int64_t{now.StrengthGained} - at_entry.StrengthGained},
      {"def", int64_t{now.DefenseGained} - at_entry.DefenseGained},
      {"charm", int64_t{now.CharmGained} - at_entry.CharmGained},
      {"fights", int64_t{now.ForestFightsGained} - at_entry.ForestFightsGained},
      {"kids", int64_t{now.KidsAdopted} - at_entry.KidsAdopted},
      {"skill", int64_t{now.SkillPoints} - at_entry.SkillPoints},
      {"skilluse", int64_t{now.SkillUsePoints} - at_entry.SkillUsePoints},
  };
  std::vector<VisitGain> changed;
  for (const VisitGain& gain : all)
    if (gain.change != 0) changed.push_back(gain);
  return changed;
}

namespace {

// The name as one quoted field of one line.
std::string QuotedName(std::string_view name) {
  std::string plain;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') plain += '\\';
    plain += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  return '"' + Cp437AsUtf8(plain) + '"';
}

}  // namespace

std::string VisitLogLine(const VisitLogEntry& entry) {
  char time[32];
  std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", entry.time.year,
                entry.time.month, entry.time.day, entry.time.hour, entry.time.minute,
                entry.time.second);
  std::string line = time;
  line += " node=" + std::to_string(entry.node);
  line += " player=" + std::to_string(entry.record_number);
  line += " name=" + QuotedName(entry.name);
  line += " minutes=" + std::to_string(entry.minutes);
  line += " ended=" + std::string(EndingWord(entry.ended_by));
  for (const VisitGain& gain : entry.gains)
    line += " " + std::string(gain.key) + "=" + (gain.change > 0 ? "+" : "") +
            std::to_string(gain.change);
  line += '\n';
  return line;
}

bool AppendToVisitLog(const std::string& module_dir, std::string_view line, Clock& clock,
                      int64_t rotate_at_bytes) {
  const std::string log = module_dir + kVisitLogName;
  // Off while the file is missing: no lock is taken for a log nobody keeps.
  if (!FileThere(log)) return false;
  HeldLock lock = LockFile(log, clock);
  // Decided again under the lock, where no other node rotates it meanwhile.
  const std::optional<int64_t> size = FileSize(log);
  if (!size) return false;
  if (*size > 0 && *size + static_cast<int64_t>(line.size()) > rotate_at_bytes)
    RotateFile(lock, log, module_dir + kRotatedVisitLogName);
  AppendToFile(lock, log, line);
  UnlockFile(lock);
  return true;
}

}  // namespace kw
