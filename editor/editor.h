// The visitor database editor.
#pragma once

#include "platform/services.h"

namespace kw {

int RunEditor(Services& services);

}  // namespace kw
