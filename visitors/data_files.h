// The names of the module's own data files, all in the module's directory,
// for every program and command that opens them.
#pragma once

namespace kw {

inline constexpr const char* kVisitorDatabaseName = "KELWPLAY.DAT";
inline constexpr const char* kDayStampName = "KELWTIME.DAT";
inline constexpr const char* kBackupName = "KELWBACK.DAT";
inline constexpr const char* kConfigFileName = "KELWICK4.DAT";
inline constexpr const char* kUsageReportName = "KELW-USE.TXT";
inline constexpr const char* kHistoryNotesName = "KELWHIST.TXT";

}  // namespace kw
