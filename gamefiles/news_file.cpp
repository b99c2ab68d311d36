#include "gamefiles/news_file.h"

#include "platform/files.h"
#include "platform/lock.h"

namespace kw {

void CreateNewsFileWithHeader(const std::string& file_name, Clock& clock) {
  HeldLock lock = LockFile(file_name, clock);
  // Another node may have made it while we waited for the lock.
  WriteFileAtomic(lock, file_name, std::string(kNewsHeader[0]) + "\r\n" + kNewsHeader[1] + "\r\n",
                  WhenThere::kKeep);
}

}  // namespace kw
