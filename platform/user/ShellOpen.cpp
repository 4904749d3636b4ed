#include "user/ShellOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;
namespace korvan {

namespace {
// Starts xdg-open with the target as one argument; a failure to start is silent. The opener
// may run as long as the application it starts (some desktops), so it runs in a process whose
// parent ends at once: a shell that starts it in the background and exits, waited for here. The
// opener, left without a parent, is reaped by the system, and the program keeps no thread and no
// child for it. The target reaches the opener as the shell's argument, never read as shell text.
void DesktopOpen(const String& target) {
  // A text starting with '-' would be read as an option of the opener, not as a link.
  if (target[0] == '-') return;
  std::string shell = "/bin/sh", command = "-c", script = "xdg-open \"$1\" &", name = "sh", argument = target;
  char* argv[] = {shell.data(), command.data(), script.data(), name.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, shell.c_str(), nullptr, nullptr, argv, environ) != 0) return;
  int status = 0;
  // A program that reaps its children itself (or ignores SIGCHLD) may take it first: ECHILD.
  while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
  }
}

TShellOpenHook& Hook() {
  static TShellOpenHook hook;
  return hook;
}
}  // namespace

void ShellOpen(const String& target) {
  if (target.empty()) return;
  if (Hook()) Hook()(target);
  else DesktopOpen(target);
}

TShellOpenHook SetShellOpenHook(TShellOpenHook hook) {
  TShellOpenHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

}  // namespace korvan
