/*
 * Fills a popup menu with the enabled visible tabs of a tab control and reports the chosen one
 * back. Showing the menu first rebuilds its items from the current tabs, then opens it at the
 * lower left corner of the button; a click passes the item's Tag to the control as a tab index.
 */
#include "pagecontrol/internal/cxPCGoDialog.h"

#include <algorithm>

#include "pagecontrol/cxPC.h"
#include "rtl/SysUtils.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxPCGoDialog)

String RemoveAccelChars(const String& caption) {
  // "Save && &Exit" becomes "Save & Exit": a doubled mark leaves one "&", and a lone "&" at the
  // very end is dropped.
  String r;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size()) r += caption[++i];
      continue;
    }
    r += caption[i];
  }
  return r;
}

TcxPCGoDialog::TcxPCGoDialog(TcxCustomTabControl* control) : TPopupMenu(nullptr), control_(control) {}

void TcxPCGoDialog::RebuildItems() {
  Items()->Clear();
  struct TEntry {
    String Caption;
    Integer Tab;
  };
  std::vector<TEntry> entries;
  for (Integer i = 0; i < control_->VisibleTabCount(); ++i) {
    TcxTab* tab = control_->VisibleTabs(i);
    if (tab->Enabled()) entries.push_back({RemoveAccelChars(tab->Caption()), tab->Index()});
  }
  // The stable sort keeps tabs with equal captions in tab order.
  if (control_->Options().Contains(pcoSort))
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TEntry& a, const TEntry& b) { return AnsiCompareText(a.Caption, b.Caption) < 0; });
  for (const TEntry& e : entries) {
    auto* item = new TMenuItem(this);
    // The item shows the caption as it stands: a remaining "&" is not an accelerator mark.
    String shown;
    for (char c : e.Caption) shown += c == '&' ? String("&&") : String(1, c);
    item->SetCaption(shown);
    // The Tag holds the index among all tabs, so neither sorting nor skipped tabs disturb the
    // lookup.
    item->SetTag(e.Tab);
    item->OnClick = [this](TObject* sender) { ItemClick(sender); };
    Items()->Add(item);
  }
}

Integer TcxPCGoDialog::ItemTabIndex(Integer item) const { return Integer(Items()->Items(item)->Tag()); }

void TcxPCGoDialog::Show() {
  RebuildItems();
  TRect r = control_->Painter()->GetGoDialogButtonBounds();
  TPoint p = control_->ClientToScreen(TPoint(r.Left, r.Bottom));
  Popup(p.X, p.Y);
}

void TcxPCGoDialog::ItemClick(TObject* sender) {
  auto* item = static_cast<TMenuItem*>(sender);
  control_->GoDialogTabSelected(Integer(item->Tag()));
}

}  // namespace korvan
