#include "visit/context.h"

#include "visitors/notices.h"

namespace kw {

VisitorIdentity VisitorOf(const VisitContext& visit) {
  return {visit.host.record.RealName, visit.host.record.Name, visit.host.PlayerRecordNumber};
}

void SaveVisitor(VisitContext& visit) {
  ShowVisitorNotices(visit.console, visit.visitor_files,
                     SaveVisitorRecord(visit.clock, visit.visitor_files, VisitorOf(visit),
                                       visit.visitor));
}

}  // namespace kw
