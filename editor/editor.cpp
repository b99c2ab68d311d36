#include "editor/editor.h"

namespace kw {

// The editor's screens come later; for now it starts and ends cleanly.
int RunEditor(Services& services) {
  if (services.terminal) services.terminal->Restore();
  return 0;
}

}  // namespace kw
