// A form with a dock site and four panels, a tree printer and an event log for the docking
// tests.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <vector>
#include <gtest/gtest.h>

#include "docking/dxDockControl.h"
#include "docking/dxDockPanel.h"
#include "rtl/IniFiles.h"
#include "rtl/SysUtils.h"
#include "tests/docking/LayoutText.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace docktest {

// The dock tree below `c`: "Site(L(P1:left,P2:top):client,P3:right)"; layout sites print as
// "L", tab containers as "T", horizontal and vertical side containers as "H" and "V", other
// controls by name; each child carries its dock type.
inline String TypeName(TdxDockingType t) {
  static const char* names[] = {"none", "client", "left", "top", "right", "bottom"};
  return names[t];
}

inline String NameOf(TdxCustomDockControl* c) {
  if (dynamic_cast<TdxLayoutDockSite*>(c)) return "L";
  if (dynamic_cast<TdxTabContainerDockSite*>(c)) return "T";
  if (dynamic_cast<TdxHorizContainerDockSite*>(c)) return "H";
  if (dynamic_cast<TdxVertContainerDockSite*>(c)) return "V";
  return c->Name();
}

inline String Tree(TdxCustomDockControl* c) {
  String s = NameOf(c);
  if (c->ChildCount() == 0) return s;
  s += "(";
  for (Integer i = 0; i < c->ChildCount(); ++i) {
    TdxCustomDockControl* k = c->Children(i);
    if (i) s += ",";
    s += Tree(k) + ":" + TypeName(k->DockType());
  }
  return s + ")";
}

// Every child's window parent is its parent dock control (an auto-hidden one's is its sliding
// window) and its alignment follows its dock type; returns the first violation, "" when none.
inline String CheckInvariants(TdxCustomDockControl* c) {
  for (Integer i = 0; i < c->ChildCount(); ++i) {
    TdxCustomDockControl* k = c->Children(i);
    if (k->ParentDockControl() != c) return k->Name() + ": parent link";
    if (k->AutoHide()) {
      if (!dynamic_cast<TdxDockSiteAutoHideContainer*>(k->Parent())) return k->Name() + ": window parent";
    } else {
      if (k->Parent() != c) return k->Name() + ": window parent";
      if (k->Align() != dxDockingTypeAlign(k->DockType())) return k->Name() + ": alignment";
    }
    if (k->DockIndex() != i) return k->Name() + ": index";
    String inner = CheckInvariants(k);
    if (!inner.empty()) return inner;
  }
  return "";
}

// The visible children of every side container follow one another along its axis from its
// start, fill it unless each is at its minimum, and span it across; the first fault, "" when
// none.
inline String CheckTiling(TdxCustomDockControl* c) {
  if (auto* s = dynamic_cast<TdxSideContainerDockSite*>(c); s && !s->ActiveChild() && s->ValidChildCount() > 1) {
    bool horizontal = s->GetHeadDockType() == dtLeft;
    Integer along = horizontal ? s->ClientWidth() : s->ClientHeight();
    Integer across = horizontal ? s->ClientHeight() : s->ClientWidth();
    Integer end = 0;
    bool allAtMinimum = true;
    for (Integer i = 0; i < s->ChildCount(); ++i) {
      if (!s->IsValidChild(s->Children(i))) continue;
      TdxCustomDockControl* k = s->Children(i);
      String where = s->Name() + ", child " + IntToStr(i);
      if (s->GetChildPosition(i) != end) return where + ": starts at " + IntToStr(s->GetChildPosition(i));
      if ((horizontal ? k->Height() : k->Width()) != across) return where + ": does not span the container";
      end += s->GetChildSize(i);
      allAtMinimum = allAtMinimum && s->GetChildSize(i) == s->GetChildMinSize(i);
    }
    if (end != along && !allAtMinimum) return s->Name() + ": the children end at " + IntToStr(end);
  }
  for (Integer i = 0; i < c->ChildCount(); ++i) {
    String inner = CheckTiling(c->Children(i));
    if (!inner.empty()) return inner;
  }
  return "";
}
// Plain hosts (the site, layout sites) hold no child or a layout site and one control;
// containers hold one control at least.
inline String CheckHosts(TdxCustomDockControl* c) {
  bool plain = dynamic_cast<TdxDockSite*>(c) || dynamic_cast<TdxLayoutDockSite*>(c);
  if (plain && c->ChildCount() != 0 && (c->ChildCount() != 2 || !dynamic_cast<TdxLayoutDockSite*>(c->Children(0))))
    return c->Name() + " holds " + Tree(c);
  if (dynamic_cast<TdxContainerDockSite*>(c) && c->ChildCount() == 0) return c->Name() + " is an empty container";
  for (Integer i = 0; i < c->ChildCount(); ++i) {
    String inner = CheckHosts(c->Children(i));
    if (!inner.empty()) return inner;
  }
  return "";
}

// One docking step: panel index (0-based) or -1 for the control at `mover`, the target
// ("Site", "P<n>", or "@<digits>": child indexes walked from the site), the dock type; dtNone
// undocks.
struct DockStep {
  int panel;
  const char* target;
  TdxDockingType type;
  const char* mover = "";
};

// The layout of a form's dock controls as saved, and a saved layout loaded into the form.
inline String SavedLayout(TCustomForm* form) {
  TMemIniFile ini;
  DockingController()->SaveLayoutToIniFile(&ini, form);
  return ini.Text();
}
inline void LoadLayout(TCustomForm* form, const String& text) {
  TMemIniFile ini;
  ini.SetText(text);
  DockingController()->LoadLayoutFromIniFile(&ini, form);
}

// Where a load put each named control against the layout it read (a saved layout's text): its
// parent, dock type, visibility, auto-hide and edge, and the size of a visible one (a hidden
// one's window keeps whatever size it had when last aligned). The first fault, "" when none.
inline String LoadedLayoutFault(TCustomForm* form, const String& text) {
  TMemIniFile ini;
  ini.SetText(text);
  TStringList sections{kStandalone};
  ini.ReadSections(&sections);
  std::map<String, String> parentOf;  // section -> its parent's section
  for (Integer i = 0; i < sections.Count(); ++i)
    for (Integer k = 0; k < ini.ReadInteger(sections[i], "ChildCount", 0); ++k)
      parentOf[ini.ReadString(sections[i], "Children" + IntToStr(k), "")] = sections[i];
  for (Integer i = 0; i < sections.Count(); ++i) {
    const String s = sections[i], name = ini.ReadString(s, "Name", "");
    if (name.empty()) continue;
    auto* c = dynamic_cast<TdxCustomDockControl*>(form->FindComponent(name));
    if (!c) return name + ": not on the form";
    String parent = parentOf.count(s) ? ini.ReadString(parentOf[s], "Name", "") : String();
    String actual = c->ParentDockControl() ? c->ParentDockControl()->Name() : String();
    if (parent != actual) return name + ": in " + actual + ", written in " + parent;
    if (dynamic_cast<TdxDockSite*>(c)) continue;
    auto fault = [&](const String& key, Integer now) -> String {
      Integer written = ini.ReadInteger(s, key, -1);
      return now == written ? String() : name + ": " + key + " " + IntToStr(now) + ", written " + IntToStr(written);
    };
    // (A control standing alone is written docked nowhere; a float site's size is its form's.)
    const bool sized = c->Visible() && !dynamic_cast<TdxFloatDockSite*>(c);
    String f = c->ParentDockControl() ? fault("DockType", c->DockType()) : String();
    if (f.empty()) f = fault("Visible", c->Visible());
    if (f.empty()) f = fault("AutoHide", c->AutoHide());
    if (f.empty() && c->AutoHide()) f = fault("AutoHidePosition", c->AutoHidePosition());
    if (f.empty() && sized) f = fault("Width", c->Width());
    if (f.empty() && sized) f = fault("Height", c->Height());
    if (!f.empty()) return f;
  }
  return "";
}

// Tells when a watched component is freed.
class TFreeWatcher : public TComponent {
 public:
  TFreeWatcher() : TComponent(nullptr) {}
  void Watch(TComponent* c) { c->FreeNotification(this); }
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove) freed.push_back(c);
  }
  bool Freed(TComponent* c) const { return std::find(freed.begin(), freed.end(), c) != freed.end(); }
  std::vector<TComponent*> freed;
};

class DockingFixture : public testing_support::THeadlessFixture {
 protected:
  // A point of a dock control's own window coordinates (its frame included) as a point of
  // its client area, for injected input.
  static POINT ClientPoint(TdxCustomDockControl* c, TPoint window) {
    TPoint origin = c->ScreenToWindow(c->ClientToScreen(TPoint(0, 0)));
    return TPoint(window.X - origin.X, window.Y - origin.Y);
  }
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeForms();
    form = NewForm("Form1");
    site = new TdxDockSite(form);
    site->SetName("Site");
    site->SetBounds(0, 0, 400, 300);
    site->SetParent(form);
    for (int i = 0; i < 4; ++i) {
      p[i] = new TdxDockPanel(form);
      p[i]->SetName("P" + IntToStr(i + 1));
    }
  }
  void TearDown() override {
    for (TCustomForm* f : forms_) f->Free();
    forms_.clear();
    watcher.freed.clear();
    Pump();
    // Float forms go with the controls' form.
    for (Integer i = 0; i < Application->ComponentCount(); ++i)
      EXPECT_FALSE(dynamic_cast<TdxFloatForm*>(Application->Components(i))) << "a float form outlived its form";
    FinalizeDockingController();
    THeadlessFixture::TearDown();
  }
  TForm* NewForm(const String& name) {
    auto* f = new TForm(Application);
    f->SetName(name);
    f->SetBounds(10, 10, 500, 400);
    forms_.push_back(f);
    return f;
  }
  void FreeForm(TCustomForm* f) {
    forms_.erase(std::find(forms_.begin(), forms_.end(), f));
    f->Free();
  }
  // Captions the panels "Panel 1" .. "Panel 4".
  void CaptionPanels() {
    for (int i = 0; i < 4; ++i) p[i]->SetCaption("Panel " + IntToStr(i + 1));
  }
  // The site fills the form and the panels are captioned; then the form is shown, unless
  // `show` is false.
  void FillFormWithSite(bool show = true) {
    site->SetAlign(alClient);
    CaptionPanels();
    if (!show) return;
    form->Show();
    Pump();
  }
  // Captions the panels, docks P1 to the site's left, P2 onto P1 (a tab container) and P3 to
  // its bottom, and shows the form: Site(L(L, T(P1, P2)), P3 at the bottom); P4 stands apart.
  void DockThreePanelsAndShow() {
    CaptionPanels();
    p[0]->DockTo(site, dtLeft, -1);
    p[1]->DockTo(p[0], dtClient, -1);
    p[2]->DockTo(site, dtBottom, -1);
    form->Show();
    Pump();
  }
  TdxCustomDockControl* Resolve(const String& target) {
    if (target == "Site") return site;
    if (target[0] == 'P') return p[StrToInt(target.substr(1)) - 1];
    TdxCustomDockControl* c = site;
    for (char ch : target.substr(1)) c = c->Children(ch - '0');
    return c;
  }
  void Run(const std::vector<DockStep>& steps) {
    for (const DockStep& s : steps) {
      TdxCustomDockControl* c = s.panel >= 0 ? p[s.panel] : Resolve(s.mover);
      if (s.type == dtNone)
        c->UnDock();
      else
        c->DockTo(Resolve(s.target), s.type, -1);
    }
  }
  // Logs the docking events of a control as "Name.Event(args)".
  void Record(TdxCustomDockControl* c) {
    c->OnDock = [this](TdxCustomDockControl* s, TdxCustomDockControl* target, TdxDockingType t, Integer i) {
      log.push_back(s->Name() + ".Dock(" + NameOf(target) + "," + TypeName(t) + "," + IntToStr(i) + ")");
    };
    c->OnUnDock = [this](TdxCustomDockControl* s, TdxCustomDockControl*) { log.push_back(s->Name() + ".UnDock"); };
    c->OnCreateLayoutSite = [this](TdxCustomDockControl* s, TdxCustomDockControl*) {
      log.push_back(s->Name() + ".CreateLayoutSite");
    };
    c->OnCloseQuery = [this](TdxCustomDockControl* s, bool& can) {
      log.push_back(s->Name() + ".CloseQuery");
      can = allowClose;
    };
    c->OnClose = [this](TdxCustomDockControl* s) { log.push_back(s->Name() + ".Close"); };
  }

  TForm* form = nullptr;
  TdxDockSite* site = nullptr;
  TdxDockPanel* p[4] = {};
  std::vector<String> log;
  bool allowClose = true;
  TFreeWatcher watcher;

 private:
  std::vector<TCustomForm*> forms_;
};

}  // namespace docktest
