/*
 * Docking relations are kept outside the controls, in one registry that records the sites and who
 * is docked where. ManualDock and ManualFloat change these records, move the control to its new
 * parent and tell the sites by messages. A drop by mouse goes through DockDropAt, which picks one
 * of the two by what lies under the point, while DockDropRect uses the same search to foretell the
 * outline. The registry is told when a watched control is freed, so its plain pointers do not
 * outlive the controls.
 */
#include "vcl/DockSupport.h"

#include <algorithm>
#include <map>

#include "vcl/ControlMessages.h"
#include "vcl/Forms.h"

namespace korvan {

namespace {

// Forgets sites and clients as they are freed.
class TDockRegistry : public TComponent {
 public:
  TDockRegistry() : TComponent(nullptr) {}
  std::vector<TWinControl*> sites;
  // hosts and clients are two views of one relation, client to site and site to clients, and must
  // be changed together.
  std::map<TControl*, TWinControl*> hosts;
  std::map<TWinControl*, std::vector<TControl*>> clients;

  void Watch(TComponent* c) { c->FreeNotification(this); }
  void Forget(TControl* client) {
    auto it = hosts.find(client);
    if (it == hosts.end()) return;
    auto& list = clients[it->second];
    // The site keeps its entry in clients even when its list becomes empty.
    list.erase(std::remove(list.begin(), list.end(), client), list.end());
    hosts.erase(it);
  }

 protected:
  // Called while the component is being destroyed: its dynamic type is gone, so entries are
  // found by comparing component pointers.
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op != opRemove) return;
    for (auto it = hosts.begin(); it != hosts.end(); ++it)
      if (static_cast<TComponent*>(it->first) == c) {
        Forget(it->first);
        // Forget has erased the entry that the iterator points to, so the loop must not go on.
        break;
      }
    // One control can be a client, a site and a host at once, so all three searches run for it.
    sites.erase(std::remove_if(sites.begin(), sites.end(), [c](TWinControl* s) { return static_cast<TComponent*>(s) == c; }),
                sites.end());
    for (auto it = clients.begin(); it != clients.end(); ++it)
      if (static_cast<TComponent*>(it->first) == c) {
        // Controls docked in a freed host count as undocked from now on; the host is sent no
        // message.
        for (TControl* client : it->second) hosts.erase(client);
        clients.erase(it);
        break;
      }
  }
};

TDockRegistry& Registry() {
  // The registry is never deleted, so controls destroyed late at program exit can still reach it.
  static TDockRegistry* registry = new TDockRegistry();
  return *registry;
}

bool IsParentOf(TWinControl* parent, TControl* control) {
  for (TWinControl* p = control ? control->Parent() : nullptr; p; p = p->Parent())
    if (p == parent) return true;
  return false;
}

// Takes the client off its host's list and tells the host.
void Undock(TControl* client, TWinControl* newHost) {
  TWinControl* host = HostDockSite(client);
  if (!host) return;
  // The record goes first, so a host that asks HostDockSite while handling the message finds the
  // client undocked. The message carries the new site, or null when the control is to float.
  Registry().Forget(client);
  host->Perform(CM_UNDOCKCLIENT, NativeUInt(newHost), NativeInt(client));
}

}  // namespace

bool IsDockSite(TWinControl* site) {
  auto& sites = Registry().sites;
  return site && std::find(sites.begin(), sites.end(), site) != sites.end();
}

void SetDockSite(TWinControl* site, bool v) {
  // Returning when nothing changes keeps a site from being listed twice.
  if (!site || IsDockSite(site) == v) return;
  auto& sites = Registry().sites;
  if (v) {
    sites.push_back(site);
    Registry().Watch(site);
  } else {
    // Controls already docked here stay docked; the site only takes no new ones.
    sites.erase(std::remove(sites.begin(), sites.end(), site), sites.end());
  }
}

TWinControl* HostDockSite(TControl* client) {
  auto& hosts = Registry().hosts;
  auto it = hosts.find(client);
  return it == hosts.end() ? nullptr : it->second;
}

std::vector<TControl*> DockClients(TWinControl* site) {
  auto& clients = Registry().clients;
  auto it = clients.find(site);
  // The list is returned as a copy, so a caller can undock controls while walking through it.
  return it == clients.end() ? std::vector<TControl*>() : it->second;
}

bool ManualDock(TControl* client, TWinControl* site, TPoint mousePos) {
  if (!client || !IsDockSite(site) || client == site || HostDockSite(client) == site) return false;
  // A site inside the control itself is refused, since the control would become its own ancestor.
  if (auto* w = dynamic_cast<TWinControl*>(client); w && IsParentOf(w, site)) return false;
  TWinControl* oldHost = HostDockSite(client);
  // A float form left empty by the docking goes. Taken before undocking, which may free the
  // control's parent (a page control frees an emptied sheet).
  auto* floatForm = oldHost ? nullptr : dynamic_cast<TCustomForm*>(client->Parent());
  // The old record must go before the new one is written. Undock finds the host through hosts, so
  // in the other order it would remove the new entry and leave the client in the old site's list.
  Undock(client, site);
  Registry().hosts[client] = site;
  Registry().clients[site].push_back(client);
  Registry().Watch(client);
  TDockClientInfo info{client, mousePos};
  // A site that answers nonzero has placed the control itself; zero leaves it to the plain change
  // of parent. info lives on the stack and is valid only during the call.
  if (site->Perform(CM_DOCKCLIENT, 0, NativeInt(&info)) == 0) client->SetParent(site);
  // Only forms tagged by ManualFloat are released, and the controls are counted after the client
  // has moved out.
  if (floatForm && floatForm->Tag() == NativeInt(0x444F434B) && floatForm->ControlCount() == 0)
    floatForm->Release();
  return true;
}

bool ManualFloat(TControl* client, TRect screenRect) {
  if (!client || !HostDockSite(client)) return false;
  // An empty rectangle means to float where the control is now, at least 50 by 30. This is worked
  // out before Undock, which may take the parent away. A control of 20 by 100 at 300, 200 gives a
  // form from 300, 200 to 350, 300.
  if (screenRect.IsEmpty()) {
    TPoint origin = client->Parent() ? client->Parent()->ClientToScreen(TPoint(client->Left(), client->Top()))
                                     : TPoint(client->Left(), client->Top());
    screenRect = TRect(origin.X, origin.Y, origin.X + std::max(client->Width(), 50),
                       origin.Y + std::max(client->Height(), 30));
  }
  Undock(client, nullptr);
  // The float form: marked by its tag so that docking the control back frees it.
  auto* form = new TForm(Application);
  form->SetTag(NativeInt(0x444F434B));
  form->SetBounds(screenRect.Left, screenRect.Top, screenRect.Width(), screenRect.Height());
  // The docked alignment is cleared before the move and the control fills the form only once it is
  // inside it.
  client->SetAlign(alNone);
  client->SetParent(form);
  client->SetAlign(alClient);
  client->SetVisible(true);
  form->Show();
  return true;
}

namespace {

// The innermost dock site under a screen point that is neither the control nor inside it.
TWinControl* DockSiteAt(TControl* client, TPoint screen) {
  auto* own = dynamic_cast<TWinControl*>(client);
  TControl* under = FindDragTarget(screen, false);
  // A control without a window of its own cannot be a site, so the search starts at its parent.
  TWinControl* site = under ? (dynamic_cast<TWinControl*>(under) ? static_cast<TWinControl*>(under) : under->Parent())
                            : nullptr;
  for (; site; site = site->Parent()) {
    // The dragged control and everything inside it are passed over, but the climb goes on to the
    // sites around it.
    bool inside = site == client || (own && IsParentOf(own, site));
    if (!inside && IsDockSite(site)) break;
  }
  return site;
}

// The float form of a control dropped at a screen point.
TRect FloatRectAt(TControl* client, TPoint screen) {
  return TRect(screen.X, screen.Y, screen.X + std::max(client->Width(), 50), screen.Y + std::max(client->Height(), 30));
}

}  // namespace

bool DockDropAt(TControl* client, TPoint screen) {
  if (!client) return false;
  if (TWinControl* site = DockSiteAt(client, screen)) {
    if (HostDockSite(client) == site) return false;
    return ManualDock(client, site, site->ScreenToClient(screen));
  }
  // A control that is not docked and is dropped away from any site stays as it is.
  if (!HostDockSite(client)) return false;
  return ManualFloat(client, FloatRectAt(client, screen));
}

// This has to follow the choices of DockDropAt, or the outline would promise a different place. An
// empty rectangle means the drop changes nothing.
TRect DockDropRect(TControl* client, TPoint screen) {
  if (!client) return TRect();
  if (TWinControl* site = DockSiteAt(client, screen)) return HostDockSite(client) == site ? TRect() : DockSiteRect(site);
  return HostDockSite(client) ? FloatRectAt(client, screen) : TRect();
}

void DrawDockImage(const TRect& r) {
  if (r.IsEmpty()) return;
  // A frame three pixels wide, inverted: drawn twice at one place it leaves the screen as it was.
  constexpr int kWidth = 3;
  HDC dc = GetDC(nullptr);
  const int w = r.Width(), h = r.Height();
  // The side strips leave out the top and bottom ones, since a corner inverted twice would vanish.
  // A frame 50 high has sides of 44; one only 4 high has none and a bottom strip of 1.
  const int side = std::max(0, h - 2 * kWidth);
  PatBlt(dc, r.Left, r.Top, w, std::min(kWidth, h), DSTINVERT);
  if (h > kWidth) PatBlt(dc, r.Left, std::max(r.Top + kWidth, r.Bottom - kWidth), w, std::min(kWidth, h - kWidth), DSTINVERT);
  PatBlt(dc, r.Left, r.Top + kWidth, std::min(kWidth, w), side, DSTINVERT);
  if (w > kWidth) PatBlt(dc, std::max(r.Left + kWidth, r.Right - kWidth), r.Top + kWidth, std::min(kWidth, w - kWidth), side, DSTINVERT);
  ReleaseDC(nullptr, dc);
}

TRect DockSiteRect(TWinControl* site) {
  if (!site) return TRect();
  TPoint origin = site->ClientToScreen(TPoint(0, 0));
  // Asking for Handle could create the window, so without one the rectangle comes from the
  // control's size. With one it is the whole window, frame included.
  if (!site->HandleAllocated()) return TRect(origin.X, origin.Y, origin.X + site->Width(), origin.Y + site->Height());
  RECT r;
  GetWindowRect(site->Handle(), &r);
  return r;
}

void NotifyDockHost(TControl* client, Cardinal changeMsg) {
  TWinControl* host = HostDockSite(client);
  if (!host) return;
  TMessage change;
  change.Msg = changeMsg;
  // The original message number travels inside a second message, whose address is valid only until
  // Perform returns, so a host must not keep it.
  host->Perform(CM_DOCKNOTIFICATION, NativeUInt(client), NativeInt(&change));
}

}  // namespace korvan
