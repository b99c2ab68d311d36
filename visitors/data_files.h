// The names of the module's own data files, for every program and command
// that opens them: all in the module's directory but the editor's setting,
// which lies in the directory the editor runs in.
#pragma once

namespace kw {

inline constexpr const char* kVisitorDatabaseName = "KELWPLAY.DAT";
inline constexpr const char* kDayStampName = "KELWTIME.DAT";
inline constexpr const char* kBackupName = "KELWBACK.DAT";
inline constexpr const char* kConfigFileName = "KELWICK4.DAT";
inline constexpr const char* kUsageReportName = "KELW-USE.TXT";
inline constexpr const char* kHistoryNotesName = "KELWHIST.TXT";
inline constexpr const char* kEditorConfigName = "KELWEDIT.CFG";
// The visit log, a line per visit, kept only while the file is there; at
// its size limit it is moved to the rotated name.
inline constexpr const char* kVisitLogName = "KELWVLOG.TXT";
inline constexpr const char* kRotatedVisitLogName = "KELWVLOG.TXT.1";

}  // namespace kw
