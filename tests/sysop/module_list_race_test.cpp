// Two nodes making a missing module list at once: the one that waited for
// the list's lock keeps what the other made meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/lock.h"
#include "sysop/command_helpers.h"
#include "tests/harness/event_clock.h"
#include "tests/harness/run_in_process.h"
#include "tests/visit/visit_world.h"

namespace kw {
namespace {

TEST(ModuleListRace, AListMadeByAnotherNodeWhileWeWaitedForItsLockIsKept) {
  TemporaryDirectory host;
  const std::string list = host.path() + "3RDPARTY.DAT";
  EventClock clock;
  // Every notice taken at once.
  struct Unread final : SysopMessages {
    void Tell(const std::string&, const std::string&) override {}
    CommandEnd EndOnError(const std::string&, const std::string&, int) override {
      return CommandEnd::kEndedOnError;
    }
    void Pause(int) override {}
  } messages;

  // The other node found the list missing too and holds its lock; half a
  // second into our wait it has written the list with its entry and let go.
  const std::string theirs = CrLfLines({"; theirs", "/other/door /N*", "`2Other"});
  HeldLock other = LockFile(list, clock);
  clock.At(500, [&] {
    WriteFileAtomic(other, list, theirs);
    UnlockFile(other);
  });
  CreateThirdPartyList(messages, "3RDPARTY.DAT", list, clock);
  EXPECT_GE(clock.MonotonicMs(), 500);  // it did wait
  EXPECT_EQ(ReadBytes(list), theirs);
  EXPECT_FALSE(FileThere(LockNameFor(list)));
}

}  // namespace
}  // namespace kw
