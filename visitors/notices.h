// The texts of the visitor database's notices: what a visit or a report shows
// after EnterVisitor or SaveVisitorRecord, with their pauses and the MORE
// prompt of a rebuilt database. Shown once the database's files are written
// and its locks released.
#pragma once

#include <vector>

#include "console/console.h"
#include "visitors/database.h"

namespace kw {

void ShowVisitorNotices(Console& console, const VisitorFiles& files,
                        const std::vector<VisitorNotice>& notices);

}  // namespace kw
