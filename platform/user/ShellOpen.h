// Opening a document or link with the application the desktop registers for it: `xdg-open`
// started with the target as its one argument (never read as shell text), its result ignored,
// in a process that leaves the program no thread and no child behind. A replaceable hook
// stands in front of it, so tests can record what would be opened.
#pragma once

#include "rtl/StdParts.h"
#include "rtl/System.h"

namespace korvan {

using TShellOpenHook = std::function<void(const String& target)>;

// Opens the target through the current hook; an empty target opens nothing.
void ShellOpen(const String& target);
// Replaces the hook (an empty one restores the desktop's opener); returns the previous hook.
TShellOpenHook SetShellOpenHook(TShellOpenHook hook);

}  // namespace korvan
