// The host game's daily news file LOGNOW.TXT as a file: its name and the two
// header lines a new one begins with. The visit's news entries (visit/news.h)
// and the INSTALL and REMOVE notices append to it under its lock.
#pragma once

#include <string>

#include "platform/clock.h"

namespace kw {

inline constexpr const char* kNewsFileName = "LOGNOW.TXT";
inline constexpr const char* kNewsHeader[] = {
    "`2  The Daily Happenings....",
    "`0-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-"};

// Under the news file's lock, creates it holding the header, unless another
// process made it meanwhile.
void CreateNewsFileWithHeader(const std::string& file_name, Clock& clock);

}  // namespace kw
