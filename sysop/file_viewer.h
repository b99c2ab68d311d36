// The local screen's viewer of a text file, REPORT's way of showing the
// report it wrote.
#pragma once

#include <string>

#include "sysop/sysop_context.h"

namespace kw {

// Shows a text file on the local screen only, page by page (22 lines, then
// 20 a page), colour codes removed, waiting for a local key between pages.
void FileViewer(const SysopContext& context, const std::string& name);

}  // namespace kw
