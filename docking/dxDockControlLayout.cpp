// Layout sections: each dock control writes one section of keys (named by its index in the
// controller's list) followed by its children's sections, and reads them back, creating the
// controls a form lacks. Loading a whole form checks every section it will read before the
// first control changes.
#include <algorithm>
#include <limits>
#include <map>
#include <utility>
#include <unordered_set>

#include "docking/internal/dxDockConsts.h"
#include "docking/internal/dxDockControlBrackets.h"
#include "docking/dxDockPanel.h"
#include "rtl/Finally.h"
#include "rtl/IniFiles.h"
#include "rtl/SysUtils.h"

namespace korvan {

using namespace dock_consts;
using namespace dock_brackets;

namespace {
const char* const kAllowDockKeys[] = {"Left", "Top", "Right", "Bottom", "Client"};
const TdxDockingType kAllowDockTypes[] = {dtLeft, dtTop, dtRight, dtBottom, dtClient};

void WriteTypes(TCustomIniFile* s, const String& section, const String& prefix, TdxDockingTypes types) {
  for (int i = 0; i < 5; ++i) s->WriteBool(section, prefix + kAllowDockKeys[i], types.Contains(kAllowDockTypes[i]));
}

TdxDockingTypes ReadTypes(TCustomIniFile* s, const String& section, const String& prefix, TdxDockingTypes current) {
  TdxDockingTypes t;
  for (int i = 0; i < 5; ++i)
    if (s->ReadBool(section, prefix + kAllowDockKeys[i], current.Contains(kAllowDockTypes[i]))) t.Include(kAllowDockTypes[i]);
  return t;
}

String SectionName(TdxCustomDockControl* c) { return IntToStr(DockingController()->DockControlIndex(c)); }

// A site the docking operations create: layout sites, containers and float sites.
bool IsCreatedSite(TdxCustomDockControl* c) {
  return dynamic_cast<TdxLayoutDockSite*>(c) || dynamic_cast<TdxContainerDockSite*>(c) ||
         dynamic_cast<TdxFloatDockSite*>(c);
}

// Reads the `count` children that `section` names into `parent`, its alignment held over all
// of them: each insertion realigned all the children before it (10,000 panels took minutes).
// The hold keeps the order in which they asked for alignment, so the release places a child
// docked to a side first along its edge, the last first, as aligning each insertion did. Runs
// of children not docked to a side are held once more and aligned after the run, as they were
// before the whole read was held: where the held order could come out otherwise than aligning
// one by one (a child of no length), the hold aligns at each request, and those runs then
// still align once.
void ReadChildren(TCustomIniFile* s, TCustomForm* form, const String& section, Integer count,
                  TdxCustomDockControl* parent) {
  parent->DisableAlignInRequestOrder();
  bool held = false;
  Finally release{[&] {
    if (held) parent->EnableAlign();
    parent->EnableAlign();
  }};
  for (Integer i = 0; i < count && !parent->IsFreed(); ++i) {
    const String child = s->ReadString(section, "Children" + IntToStr(i), "");
    const Integer type = s->ReadInteger(child, "DockType", dtNone);
    const bool side = type >= dtLeft && type <= dtBottom;
    if (side && held) {
      held = false;
      parent->EnableAlign();
    } else if (!side && !held) {
      parent->DisableAlign();
      held = true;
    }
    DockingController()->LoadControlLayout(s, form, child, parent);
  }
}

[[noreturn]] void LayoutError(TCustomIniFile* store, const String& section, const String& fault) {
  String where = store->FileName().empty() ? String("the dock layout") : "\"" + store->FileName() + "\"";
  if (!section.empty()) where += ", section [" + section + "]";
  throw Exception("Cannot load " + where + ": " + fault);
}

// The child count of a section, 0 without the key. A value that is no integer is refused (it
// would read as 0 and drop the children), and so is a negative one or one larger than the
// keys beside it could name, before a single child key is read: a count of a billion was
// otherwise walked key by key.
Integer CheckedChildCount(TCustomIniFile* store, const String& section) {
  if (!store->ValueExists(section, "ChildCount")) return 0;
  const String text = Trim(store->ReadString(section, "ChildCount", ""));
  Integer count = 0;
  if (!TryStrToInt(text, count)) LayoutError(store, section, "the child count \"" + text + "\" is no number");
  if (count < 0) LayoutError(store, section, "the child count " + IntToStr(count) + " is negative");
  TStringList keys(kStandalone);
  store->ReadSection(section, &keys);
  if (count > keys.Count() - 1)
    LayoutError(store, section, "the child count " + IntToStr(count) + " is more than the " +
                                    IntToStr(keys.Count() - 1) + " other keys of the section");
  return count;
}
}  // namespace

// ---- writing -------------------------------------------------------------------------------

void TdxDockingController::SaveControlLayout(TCustomIniFile* store, TdxCustomDockControl* control) {
  String s = IntToStr(DockControlIndex(control));
  store->WriteString(s, "ClassName", control->ClassName());
  store->WriteString(s, "Name", control->Name());
  store->WriteString(s, "ParentForm", control->ParentForm() ? control->ParentForm()->Name() : String());
  control->WriteLayoutSection(store, s);
}

void TdxCustomDockControl::WriteLayoutSection(TCustomIniFile* s, const String& section) {
  s->WriteInteger(section, "ChildCount", ChildCount());
  for (Integer i = 0; i < ChildCount(); ++i) s->WriteString(section, "Children" + IntToStr(i), SectionName(Children(i)));
  // A control standing alone is docked nowhere, as a load leaves it (the type of the place it
  // stood in last is no place to read back).
  s->WriteInteger(section, "DockType", Integer(parentDockControl_ ? dockType_ : dtNone));
  WriteTypes(s, section, "AllowDock", allowDock_);
  WriteTypes(s, section, "AllowDockClients", allowDockClients_);
  s->WriteBool(section, "AllowFloating", allowFloating_);
  s->WriteBool(section, "CaptionButtonClose", captionButtons_.Contains(cbClose));
  s->WriteBool(section, "CaptionButtonHide", captionButtons_.Contains(cbHide));
  s->WriteBool(section, "CaptionButtonMaximize", captionButtons_.Contains(cbMaximize));
  s->WriteBool(section, "Dockable", dockable_);
  // A float site's size is its float form's client area, which a load sizes from these keys. A
  // hidden control stands nowhere: its window keeps whatever size it had when last aligned (a
  // load aligns it at other moments), and its size is the one it takes when shown, its original.
  // A control slid out from its bar, and each one inside it, is written at rest there, as a load
  // leaves it (its sliding window stretched it across the site).
  auto* floatSite = dynamic_cast<TdxFloatDockSite*>(this);
  const bool visible = Visible() && !(autoHide_ && HideBarSite());
  Integer width = Width(), height = Height(), originalWidth = originalWidth_, originalHeight = originalHeight_;
  if (floatSite) {
    width = floatSite->FloatWidth();
    height = floatSite->FloatHeight();
  } else {
    // Inside a control out of its bar: the sizes it has at rest there (the sliding window
    // stretched it across the site; a load's alignment gives the rest sizes back).
    if (TdxCustomDockControl* out = AutoHideControl(); out && out != this && out->HideBarSite())
      out->HideBarSite()->RestSizeOf(this, width, height, originalWidth, originalHeight);
    if (!visible) {
      width = originalWidth;
      height = originalHeight;
    }
  }
  s->WriteInteger(section, "Width", width);
  s->WriteInteger(section, "Height", height);
  s->WriteInteger(section, "OriginalWidth", originalWidth);
  s->WriteInteger(section, "OriginalHeight", originalHeight);
  s->WriteBool(section, "Visible", visible);
  s->WriteBool(section, "AutoHide", autoHide_);
  s->WriteBool(section, "StoredAutoHide", storedAutoHide_);
  if (autoHide_) s->WriteInteger(section, "AutoHidePosition", Integer(autoHidePosition_));
  // A container's keys follow the core's; the children's sections come after their parent's.
  if (auto* c = dynamic_cast<TdxContainerDockSite*>(this)) s->WriteInteger(section, "ActiveChildIndex", c->ActiveChildIndex());
  if (auto* t = dynamic_cast<TdxTabContainerDockSite*>(this)) {
    s->WriteBool(section, "ShowCaption", t->ShowCaption());
    s->WriteInteger(section, "TabsPosition", Integer(t->TabsPosition()));
    s->WriteBool(section, "TabsScroll", t->TabsScroll());
  }
  if (floatSite) {
    s->WriteInteger(section, "FloatLeft", floatSite->FloatLeft());
    s->WriteInteger(section, "FloatTop", floatSite->FloatTop());
  }
  for (TdxCustomDockControl* c : children_) Controller()->SaveControlLayout(s, c);
}

void TdxDockSite::WriteLayoutSection(TCustomIniFile* s, const String& section) {
  s->WriteInteger(section, "ChildCount", ChildCount());
  for (Integer i = 0; i < ChildCount(); ++i) s->WriteString(section, "Children" + IntToStr(i), SectionName(Children(i)));
  WriteTypes(s, section, "AllowDockClients", AllowDockClients());
  s->WriteInteger(section, "Width", Width());
  s->WriteInteger(section, "Height", Height());
  s->WriteInteger(section, "OriginalWidth", OriginalWidth());
  s->WriteInteger(section, "OriginalHeight", OriginalHeight());
  s->WriteBool(section, "Visible", Visible());
  s->WriteBool(section, "AutoSize", autoSize_);
  for (Integer i = 0; i < ChildCount(); ++i) Controller()->SaveControlLayout(s, Children(i));
}

void TdxDockingController::SaveLayoutToIniFile(TCustomIniFile* store, TCustomForm* form) {
  TdxDockingWork work(form);
  for (TdxCustomDockControl* c : std::vector<TdxCustomDockControl*>(dockControls_))
    if (auto* site = dynamic_cast<TdxDockSite*>(c); site && !site->IsFreed() && site->ParentForm() == form)
      site->UpdateRestSizes();
  for (TdxCustomDockControl* c : std::vector<TdxCustomDockControl*>(dockControls_))
    if (c->ParentForm() == form && !c->ParentDockControl() && !c->IsDestroying()) SaveControlLayout(store, c);
}

// ---- reading -------------------------------------------------------------------------------

void TdxDockingController::LoadControlLayout(TCustomIniFile* store, TCustomForm* form, const String& section,
                                             TdxCustomDockControl* parentSite) {
  // Zones wait for the end of the outermost load: every window the load creates and every
  // bracket it closes would rebuild them for the whole subtree again.
  TdxDockingWork work(form), useParent(parentSite);
  InZoneUpdate([&] {
    TdxCustomDockControl* control = nullptr;
    ++layoutReadCount_;
    // The side containers of the tree read into adjust when the outermost read ends; the tree
    // gets its zones even when nothing in it asked (recorded: still held).
    Finally record{[&] {
      TdxCustomDockControl* read = control ? control : parentSite;
      // (Freed by a handler of the read, it is no place to adjust.)
      if (read && read->IsFreed()) read = parentSite && !parentSite->IsFreed() ? parentSite : nullptr;
      if (--layoutReadCount_ == 0 && read) TdxSideContainerDockSite::AdjustPostponed(read->TopMostDockControl());
      if (read) CanUpdateZones(read);
    }};
    control = ReadControlLayout(store, form, section, parentSite);
  });
}

TdxCustomDockControl* TdxDockingController::ReadControlLayout(TCustomIniFile* store, TCustomForm* form,
                                                              const String& section,
                                                              TdxCustomDockControl* parentSite) {
  if (!form) {
    TComponent* c = FindGlobalComponent(store->ReadString(section, "ParentForm", ""));
    if (!c) return nullptr;
    form = dynamic_cast<TCustomForm*>(c);
    if (!form) throw EInvalidCast("Invalid class typecast");
  }
  String name = store->ReadString(section, "Name", "");
  TdxCustomDockControl* control = nullptr;
  // A control of the name that awaits its deferred free (a site left empty, a panel closed to
  // be freed) goes now, and the section makes the control anew: read into the tree, it would
  // be freed there at the message loop, or refuse to go as a site with a child.
  if (auto* going = dynamic_cast<TdxCustomDockControl*>(name.empty() ? nullptr : form->FindComponent(name));
      going && going->IsDestroying())
    going->Free();
  if (TComponent* c = name.empty() ? nullptr : form->FindComponent(name)) {
    control = dynamic_cast<TdxCustomDockControl*>(c);
    if (!control) throw EInvalidCast("Invalid class typecast");
  } else if (auto unnamed = name.empty() ? unnamedReads_.find(section) : unnamedReads_.end();
             unnamed != unnamedReads_.end() && Live(unnamed->second) && unnamed->second->Name().empty() &&
             !unnamed->second->IsDestroying() && unnamed->second->ParentForm() == form) {
    control = unnamed->second.Get();
    unnamedReads_.erase(unnamed);
  } else {
    TClass cls = FindClass(store->ReadString(section, "ClassName", ""));
    if (!cls->InheritsFrom(TdxCustomDockControl::StaticClass()))
      throw EInvalidCast("Invalid class typecast");
    control = static_cast<TdxCustomDockControl*>(cls->Create(form));
    if (!name.empty()) control->SetName(name);
    // A created dock site stands on its form.
    if (dynamic_cast<TdxDockSite*>(control)) control->SetParent(form);
  }
  // Until its children are read, the control takes no control a handler of the read docks
  // to it (the read would add its own beside it): that one stays where it is, as with a host
  // another move is taking apart.
  ++control->takingApart_;
  Finally done{[&] { --control->takingApart_; }};
  control->ReadLayoutSection(store, form, section, parentSite);
  return control;
}

void TdxCustomDockControl::ReadLayoutSection(TCustomIniFile* s, TCustomForm* form, const String& section,
                                             TdxCustomDockControl* parentSite) {
  InLayoutUpdate(this, [&] {
    auto type = TdxDockingType(s->ReadInteger(section, "DockType", 0));
    SetAllowDock(ReadTypes(s, section, "AllowDock", allowDock_));
    SetAllowDockClients(ReadTypes(s, section, "AllowDockClients", allowDockClients_));
    SetAllowFloating(s->ReadBool(section, "AllowFloating", allowFloating_));
    TdxCaptionButtons buttons;
    if (s->ReadBool(section, "CaptionButtonClose", captionButtons_.Contains(cbClose))) buttons.Include(cbClose);
    if (s->ReadBool(section, "CaptionButtonHide", captionButtons_.Contains(cbHide))) buttons.Include(cbHide);
    if (s->ReadBool(section, "CaptionButtonMaximize", captionButtons_.Contains(cbMaximize))) buttons.Include(cbMaximize);
    // Each step raises events: a handler that freed this control, or the site it is read
    // into, ends its part of the read.
    auto ended = [&] { return IsFreed() || (parentSite && parentSite->IsFreed()); };
    SetCaptionButtons(buttons);
    SetDockable(s->ReadBool(section, "Dockable", dockable_));
    if (ended()) return;
    SetWidth(s->ReadInteger(section, "Width", Width()));
    if (ended()) return;
    SetHeight(s->ReadInteger(section, "Height", Height()));
    if (ended()) return;
    originalWidth_ = s->ReadInteger(section, "OriginalWidth", originalWidth_);
    originalHeight_ = s->ReadInteger(section, "OriginalHeight", originalHeight_);
    SetVisible(s->ReadBool(section, "Visible", Visible()));
    if (ended()) return;
    if (parentSite) {
      // A control read into a tree it already stands in elsewhere leaves its old place first,
      // so no two parents ever list it.
      if (TdxCustomDockControl* old = parentDockControl_; old && old != parentSite) {
        ExcludeFromDock();
        // (The place a handler gave it meanwhile settles: a float site left empty goes, a host
        // left with a layout site alone takes its children.)
        SettlePlace(old);
      }
      if (IsFreed() || parentSite->IsFreed()) return;
      IncludeToDock(parentSite, type, -1);
      if (IsFreed()) return;
    }
    ReadChildren(s, form, section, s->ReadInteger(section, "ChildCount", 0), this);
    if (IsFreed()) return;
    // A handler of the read that placed the control elsewhere (floated or docked it) has the
    // last word: the stored auto-hide is not applied there.
    if (parentSite && parentDockControl_ != parentSite) return;
    // A handler of the read that switched auto-hide on: the control leaves that bar first.
    if (TdxDockSite* bar = autoHide_ ? HideBarSite() : nullptr) {
      bar->RemoveAutoHideControl(this);
      if (IsFreed()) return;
      autoHide_ = false;
      SetDockType(dockType_);
      if (IsFreed()) return;
    }
    autoHide_ = s->ReadBool(section, "AutoHide", false);
    storedAutoHide_ = s->ReadBool(section, "StoredAutoHide", false);
    if (autoHide_) {
      if (TdxDockSite* host = AutoHideHostSite()) {
        auto position = TdxAutoHidePosition(s->ReadInteger(section, "AutoHidePosition", ahpUndefined));
        if (position == ahpUndefined) position = GetAutoHidePosition();
        host->AddAutoHideControl(this, position);
      }
    }
  });
}

void TdxContainerDockSite::ReadLayoutSection(TCustomIniFile* s, TCustomForm* form, const String& section,
                                             TdxCustomDockControl* parentSite) {
  BeginAdjustBounds();
  {
    Finally end{[&] { EndAdjustBounds(); }};
    TdxCustomDockSite::ReadLayoutSection(s, form, section, parentSite);
    if (IsFreed()) return;  // (freed by a handler of the read)
    Integer index = s->ReadInteger(section, "ActiveChildIndex", -1);
    SetActiveChildIndex(index);
    if (!HandleAllocated()) {
      storedActiveChildIndex_ = index;
      pendingActivation_ = true;
    }
  }
}

void TdxSideContainerDockSite::ReadLayoutSection(TCustomIniFile* s, TCustomForm* form, const String& section,
                                                 TdxCustomDockControl* parentSite) {
  BeginAdjustBounds();
  {
    Finally end{[&] { EndAdjustBounds(); }};
    TdxContainerDockSite::ReadLayoutSection(s, form, section, parentSite);
  }
}

void TdxTabContainerDockSite::ReadLayoutSection(TCustomIniFile* s, TCustomForm* form, const String& section,
                                                TdxCustomDockControl* parentSite) {
  TdxContainerDockSite::ReadLayoutSection(s, form, section, parentSite);
  if (IsFreed()) return;
  SetShowCaption(s->ReadBool(section, "ShowCaption", ShowCaption()));
  SetTabsPosition(TdxTabContainerTabsPosition(s->ReadInteger(section, "TabsPosition", 0)));
  SetTabsScroll(s->ReadBool(section, "TabsScroll", true));
}

void TdxFloatDockSite::ReadLayoutSection(TCustomIniFile* s, TCustomForm* form, const String& section,
                                         TdxCustomDockControl* parentSite) {
  TdxCustomDockSite::ReadLayoutSection(s, form, section, parentSite);
  if (IsFreed()) return;
  SetFloatLeft(s->ReadInteger(section, "FloatLeft", FloatLeft()));
  SetFloatTop(s->ReadInteger(section, "FloatTop", FloatTop()));
  SetOriginalWidth(s->ReadInteger(section, "Width", Width()));
  SetOriginalHeight(s->ReadInteger(section, "Height", Height()));
  CreateFloatForm();
  UpdateCaption();
  ShowFloatForm();
  SetFloatFormSize(OriginalWidth(), OriginalHeight());
  if (ChildCount() != 1) DoDestroy();
}

void TdxDockSite::ReadLayoutSection(TCustomIniFile* s, TCustomForm* form, const String& section,
                                    TdxCustomDockControl* parentSite) {
  InLayoutUpdate(this, [&] {
    SetAllowDockClients(ReadTypes(s, section, "AllowDockClients", AllowDockClients()));
    SetVisible(s->ReadBool(section, "Visible", Visible()));
    if (IsFreed()) return;
    ReadChildren(s, form, section, s->ReadInteger(section, "ChildCount", 0), this);
    if (IsFreed()) return;
    SetWidth(s->ReadInteger(section, "Width", Width()));
    if (IsFreed()) return;
    SetHeight(s->ReadInteger(section, "Height", Height()));
    if (IsFreed()) return;
    SetOriginalWidth(s->ReadInteger(section, "OriginalWidth", OriginalWidth()));
    SetOriginalHeight(s->ReadInteger(section, "OriginalHeight", OriginalHeight()));
    autoSize_ = s->ReadBool(section, "AutoSize", autoSize_);
    AdjustAutoSizeBounds();
  });
}

// ---- a whole form --------------------------------------------------------------------------

// A section without a name finds no control by name: the form's controls without a name (a
// program's own, or those an earlier load made) are read from the unnamed sections of their
// class, the first saved into the first made, and so on; a section left over makes its control.
// Without this each load made new empty controls and left the form's own out of the layout.
std::unordered_map<String, TWeakRef<TdxCustomDockControl>> TdxDockingController::PairUnnamed(
    TCustomIniFile* store, const std::vector<String>& sections, TCustomForm* form) const {
  // Sections are saved under their control's place in the list: by that number, those named
  // otherwise after them.
  std::map<String, std::vector<std::pair<Int64, String>>> unnamedSections;  // by class, upper case
  for (const String& s : sections) {
    if (!store->ReadString(s, "Name", "").empty()) continue;
    Int64 place = 0;
    if (!TryStrToInt64(s, place)) place = std::numeric_limits<Int64>::max();
    unnamedSections[UpperCase(store->ReadString(s, "ClassName", ""))].emplace_back(place, s);
  }
  std::map<String, std::vector<TdxCustomDockControl*>> unnamedControls;
  for (TdxCustomDockControl* c : dockControls_)
    if (c->ParentForm() == form && c->Name().empty() && !c->IsDestroying() && !c->IsFreed() && !IsCreatedSite(c))
      unnamedControls[UpperCase(c->ClassName())].push_back(c);
  std::unordered_map<String, TWeakRef<TdxCustomDockControl>> pairs;
  for (auto& [cls, list] : unnamedSections) {
    std::sort(list.begin(), list.end());
    const std::vector<TdxCustomDockControl*>& controls = unnamedControls[cls];
    for (size_t i = 0; i < list.size() && i < controls.size(); ++i) pairs.emplace(list[i].second, controls[i]);
  }
  return pairs;
}

void TdxDockingController::LoadLayoutFromIniFile(TCustomIniFile* store, TCustomForm* form) {
  // The whole store is checked first: a damaged layout changes nothing.
  if (auto* mem = dynamic_cast<TMemIniFile*>(store); mem && !mem->MalformedLines().empty())
    LayoutError(store, "", "line " + IntToStr(mem->MalformedLines().front()) + " is neither a section nor a key");
  TStringList sections(kStandalone);
  store->ReadSections(&sections);
  std::vector<String> own;
  std::unordered_set<String> referenced;
  for (Integer i = 0; i < sections.Count(); ++i) {
    String s = sections[i];
    if (!SameText(store->ReadString(s, "ParentForm", ""), form->Name())) continue;
    own.push_back(s);
    Integer n = CheckedChildCount(store, s);
    for (Integer k = 0; k < n; ++k) referenced.insert(store->ReadString(s, "Children" + IntToStr(k), ""));
  }
  // A store without a section of the form (empty, or another form's) would only take the
  // form's tree apart.
  if (own.empty()) {
    for (TdxCustomDockControl* c : dockControls_)
      if (c->ParentForm() == form && !c->IsDestroying())
        LayoutError(store, "", "no section describes a dock control of the form \"" + form->Name() + "\"");
    return;
  }
  std::vector<String> roots;
  for (const String& s : own)
    if (!referenced.count(s)) roots.push_back(s);
  std::unordered_set<String> reached;
  std::unordered_set<String> names;  // upper case: components are found by name in any case
  std::function<void(const String&, const String&, Integer)> check = [&](const String& s, const String& from,
                                                                         Integer level) {
    if (!store->SectionExists(s)) LayoutError(store, from, "the section [" + s + "] it names is missing");
    if (!reached.insert(s).second) LayoutError(store, s, "the section is reached twice");
    if (level > dxMaxLayoutNesting)
      LayoutError(store, s, "the dock controls nest more than " + IntToStr(dxMaxLayoutNesting) + " levels deep");
    String name = store->ReadString(s, "Name", "");
    if (!name.empty() && !IsValidIdent(name)) LayoutError(store, s, "\"" + name + "\" is no valid component name");
    // Two sections of one control would make it a child of itself (or of its own child).
    if (!name.empty() && !names.insert(UpperCase(name)).second)
      LayoutError(store, s, "the control \"" + name + "\" is named twice");
    TComponent* existing = name.empty() ? nullptr : form->FindComponent(name);
    auto* existingControl = dynamic_cast<TdxCustomDockControl*>(existing);
    if (existing && !existingControl) LayoutError(store, s, "\"" + name + "\" is no dock control");
    // A created site of the form is freed below and made again from its stored class.
    if (!existing || IsCreatedSite(existingControl) || existingControl->IsDestroying()) {
      String cls = store->ReadString(s, "ClassName", "");
      TClass c = GetClass(cls);
      if (!c || !c->InheritsFrom(TdxCustomDockControl::StaticClass()))
        LayoutError(store, s, "\"" + cls + "\" is no registered dock control class");
    }
    Integer type = store->ReadInteger(s, "DockType", 0);
    if (type < dtNone || type > dtBottom) LayoutError(store, s, "the dock type " + IntToStr(type) + " is out of range");
    Integer position = store->ReadInteger(s, "AutoHidePosition", ahpUndefined);
    if (position < ahpLeft || position > ahpUndefined)
      LayoutError(store, s, "the auto-hide position " + IntToStr(position) + " is out of range");
    Integer n = CheckedChildCount(store, s);
    for (Integer k = 0; k < n; ++k) {
      String key = "Children" + IntToStr(k);
      if (!store->ValueExists(s, key)) LayoutError(store, s, "the key " + key + " is missing");
      check(store->ReadString(s, key, ""), s, level + 1);
    }
  };
  for (const String& r : roots) check(r, "", 0);
  if (roots.empty() && !own.empty()) LayoutError(store, own.front(), "the section is reached twice");

  // Take the form's tree apart: the created sites go, the rest waits unlinked.
  std::vector<TdxCustomDockControl*> controls;
  for (TdxCustomDockControl* c : dockControls_)
    if (c->ParentForm() == form && !c->IsDestroying()) controls.push_back(c);
  auto rootsOfForm = [&] {
    std::vector<TdxCustomDockControl*> r;
    for (TdxCustomDockControl* c : dockControls_)
      if (c->ParentForm() == form && !c->ParentDockControl() && !c->IsDestroying()) r.push_back(c);
    return r;
  };
  // The zones are made once for each tree when the load ends, after the frames and the
  // alignment it deferred.
  // The handlers of what the load moves may free any control of the form (or the form): what
  // they free stays whole meanwhile and is passed over.
  TdxDockingWork work(form);
  InZoneUpdate([&] {
    BeginUpdateNC();
    ++layoutReadCount_;
    // The side containers adjust once the frames have their final client areas.
    Finally end{[&] {
      EndUpdateNC();
      --layoutReadCount_;
      for (TdxCustomDockControl* c : rootsOfForm()) {
        if (c->IsFreed()) continue;
        TdxSideContainerDockSite::AdjustPostponed(c);
        if (!c->IsFreed()) CanUpdateZones(c);  // recorded: every tree of the form
      }
    }};
    // The controls that leave from here on but those the load frees itself: freed by handlers.
    // (The load unlinks the tree without taking controls out of their parents' lists one by
    // one: those that leave a list meanwhile were taken out by a handler.)
    const Integer unregisteredBefore = unregisteredCount_, leftParentBefore = leftParentCount_;
    Integer ownFrees = 0;
    for (TdxCustomDockControl* c : controls) c->BeginUpdateLayout();
    // Auto-hide goes off everywhere, every link goes, then the windows leave their parents
    // (whose events see the tree taken apart already). A control freed meanwhile, or inside
    // what was, is unlinked too; it goes with what it is inside. The handlers of these changes
    // may switch auto-hide on again (a container dissolving hands it to its child), dock or
    // float controls, or make controls (a layout site, a float site): the form's controls,
    // those made meanwhile with them, are gone over again until a pass leaves them apart (a
    // few passes at most; what a handler placed after those, the read moves).
    auto madeMeanwhile = [&] {
      bool made = false;
      for (TdxCustomDockControl* c : std::vector<TdxCustomDockControl*>(dockControls_))
        if (c->ParentForm() == form && !c->IsDestroying() && std::find(controls.begin(), controls.end(), c) == controls.end()) {
          c->BeginUpdateLayout();
          controls.push_back(c);
          made = true;
        }
      return made;
    };
    auto linked = [&] {
      for (TdxCustomDockControl* c : controls)
        if (!c->IsFreed() && (c->parentDockControl_ || !c->children_.empty() || c->autoHide_)) return true;
      return false;
    };
    for (int pass = 0; pass < 4 && (pass == 0 || madeMeanwhile() || linked()); ++pass) {
      for (bool again = true; again;) {
        again = madeMeanwhile();
        for (TdxCustomDockControl* c : std::vector<TdxCustomDockControl*>(controls)) {
          if (!c->autoHide_ || c->IsFreed()) continue;
          again = true;
          if (TdxDockSite* host = c->AutoHideHostSite(); host && !host->IsFreed()) host->RemoveAutoHideControl(c);
          c->autoHide_ = false;
        }
      }
      for (TdxCustomDockControl* c : controls) {
        c->parentDockControl_ = nullptr;
        c->children_.clear();
        c->FreeZones();
        if (!dynamic_cast<TdxDockSite*>(c)) c->dockType_ = dtNone;
      }
      for (TdxCustomDockControl* c : std::vector<TdxCustomDockControl*>(controls)) {
        // (A control a handler of these moves placed meanwhile is taken apart by the next pass.)
        if (dynamic_cast<TdxDockSite*>(c) || c->IsFreed() || c->parentDockControl_) continue;
        c->SetParent(nullptr);
        if (!c->IsFreed() && !c->parentDockControl_) c->SetAlign(alNone);
      }
    }
    for (TdxCustomDockControl* c : controls) c->layoutLock_--;
    if (activeDockControl_ && activeDockControl_->ParentForm() == form) activeDockControl_ = nullptr;
    for (TdxCustomDockControl* c : controls)
      if (IsCreatedSite(c) && !c->IsFreed()) {
        c->Free();
        ++ownFrees;
      }
    // (A load a handler starts meanwhile pairs its own.)
    auto outerReads = std::exchange(unnamedReads_, PairUnnamed(store, own, form));
    Finally pairedEnd{[&] { unnamedReads_ = std::move(outerReads); }};
    for (const String& r : roots) {
      if (form->IsFreed()) break;
      LoadControlLayout(store, form, r, nullptr);
    }
    for (TdxCustomDockControl* c : rootsOfForm())
      if (!c->IsFreed()) c->UpdateLayout();
    // Where a handler freed what the load read, or took a control out of the place it was read
    // into, the hosts settle. (A stored layout may hold layout sites with one child: those stay
    // as read.)
    if (unregisteredCount_ - unregisteredBefore == ownFrees && leftParentCount_ == leftParentBefore) return;
    for (const TWeakRef<TdxCustomDockControl>& each : ControlsNow())
      if (TdxCustomDockControl* c = Live(each); c && c->ParentForm() == form) TdxCustomDockControl::SettleIfHalfBuilt(c);
  });
}

void TdxDockingController::SaveLayoutToIniFile(const String& fileName, TCustomForm* form) {
  TMemIniFile store(fileName);
  store.Clear();
  SaveLayoutToIniFile(&store, form);
  store.UpdateFile();
}

void TdxDockingController::LoadLayoutFromIniFile(const String& fileName, TCustomForm* form) {
  { TFileStream probe(fileName, fmOpenRead); }  // the platform's open error for a missing file
  TMemIniFile store(fileName);
  LoadLayoutFromIniFile(&store, form);
}

}  // namespace korvan
