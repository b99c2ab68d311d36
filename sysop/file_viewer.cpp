#include "sysop/file_viewer.h"

#include <cerrno>
#include <optional>

#include "console/console.h"
#include "console/text.h"
#include "platform/files.h"
#include "ui/local_device.h"
#include "ui/pager.h"

namespace kw {

void FileViewer(const SysopContext& context, const std::string& name) {
  LocalDevice device(context.screen, context.terminal, context.clock);
  LocalWriter& out = device.writer();
  if (!FileThere(name)) {
    out.Line("  Could not locate file " + name + " for display.");
    out.Present();
    return;
  }
  out.Blank();
  out.Line("     Displaying data file in 8 seconds: ");
  out.Line("       Name of file:  " + name + " ");
  device.Pause(8000);

  // The file is there, so failing to read it is a data-file error. A file
  // that cannot be opened throws from the read itself; no contents means a
  // directory of that name, or a file deleted during the pause.
  const std::string path = ResolveDosName(name);
  const std::optional<std::string> contents = ReadWholeFile(path, Links::kFollow);
  if (!contents) ThrowIoError("open", path, FileThere(path) ? EISDIR : ENOENT);

  out.Clear();
  const PagerSteps steps{
      [&out](const std::string& line) {
        out.Write(" ");
        out.Line(StripTilde(line, BacktickCodes::kOn));
      },
      [&] {
        out.Line("  Ready to display next screen of data ...");
        out.Write("     <PAUSE> ");
        device.ReadKey();
        out.Clear();
        out.Line("     Displaying contents of: ");
        out.Line("     " + name);
        out.Blank();
      }};
  ShowPaged(SplitLines(*contents), PageShape{}, steps);
  out.Present();
}

}  // namespace kw
