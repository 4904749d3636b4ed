// Thread-local message hooks with chaining.
#include <algorithm>

#include "rtl/Finally.h"
#include "rtl/System.h"
#include "user/WinInternal.h"

namespace korvan {

struct HHOOK__ {
  int kind = 0;
  HOOKPROC proc = nullptr;
  bool removed = false;
};

namespace {

struct THookState {
  // Newest first, per kind. A hook unhooked while a hook procedure runs stays in its chain,
  // marked removed and skipped, until no call runs: the procedure running may be it, and its
  // call of the next hook goes on from its place.
  std::vector<HHOOK> chains[16];
  // The hook procedures running, innermost last: CallNextHookEx goes on from the innermost.
  std::vector<HHOOK> running;
};

THookState& H() {
  static THookState s;
  return s;
}

int Slot(int kind) {
  switch (kind) {
    case WH_MSGFILTER: return 0;
    case WH_KEYBOARD: return 1;
    case WH_GETMESSAGE: return 2;
    case WH_CALLWNDPROC: return 3;
    case WH_CBT: return 4;
    case WH_MOUSE: return 5;
    case WH_CALLWNDPROCRET: return 6;
  }
  return -1;
}

// Frees the hooks unhooked, once no hook procedure runs.
void Collect(THookState& s) {
  if (!s.running.empty()) return;
  for (auto& chain : s.chains) {
    auto gone = std::stable_partition(chain.begin(), chain.end(), [](HHOOK h) { return !h->removed; });
    for (auto it = gone; it != chain.end(); ++it) delete *it;
    chain.erase(gone, chain.end());
  }
}

// Calls the first hook of `chain` from `from` on that is not removed (0 when there is none),
// noting it as running while its procedure runs.
LRESULT InvokeFrom(THookState& s, const std::vector<HHOOK>& chain, size_t from, int code, WPARAM wParam,
                   LPARAM lParam) {
  while (from < chain.size() && chain[from]->removed) ++from;
  if (from >= chain.size()) return 0;
  HHOOK hook = chain[from];
  s.running.push_back(hook);
  LRESULT r;
  {
    Finally restore{[&] { s.running.pop_back(); }};
    r = hook->proc(code, wParam, lParam);
  }
  Collect(s);
  return r;
}

}  // namespace

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
  int slot = Slot(idHook);
  if (slot < 0 || !proc) return nullptr;
  HHOOK h = new HHOOK__{idHook, proc, false};
  auto& chain = H().chains[slot];
  chain.insert(chain.begin(), h);
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  if (!hook) return FALSE;
  auto& s = H();
  for (auto& chain : s.chains) {
    auto it = std::find(chain.begin(), chain.end(), hook);
    if (it != chain.end() && !hook->removed) {
      hook->removed = true;
      Collect(s);
      return TRUE;
    }
  }
  return FALSE;
}

// Passes the call on to the next hook of the chain of the hook procedure running, as the
// platform does: the handle given is not needed (a procedure may pass its own, a stale one or
// none), and a procedure that unhooked itself still leads on to the hooks after it.
LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam) {
  auto& s = H();
  if (s.running.empty()) return 0;
  HHOOK current = s.running.back();
  const auto& chain = s.chains[Slot(current->kind)];
  auto it = std::find(chain.begin(), chain.end(), current);
  if (it == chain.end()) return 0;
  return InvokeFrom(s, chain, size_t(it - chain.begin()) + 1, code, wParam, lParam);
}

namespace wm {

bool HasHooks(int kind) {
  int slot = Slot(kind);
  if (slot < 0) return false;
  const auto& chain = H().chains[slot];
  return std::any_of(chain.begin(), chain.end(), [](HHOOK h) { return !h->removed; });
}

LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam) {
  auto& s = H();
  int slot = Slot(kind);
  if (slot < 0 || s.chains[slot].empty()) return 0;
  TFreeHold hold;  // a hook runs code of the program's: work under way
  return InvokeFrom(s, s.chains[slot], 0, code, wParam, lParam);
}

}  // namespace wm

}  // namespace korvan
