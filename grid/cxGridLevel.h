// Grid levels: the tree of levels a grid shows, each bound to one view, with options and tab
// styles, and the per-master-record clones of a detail level's view.
#pragma once

#include <vector>

#include "grid/cxGridCustomView.h"
#include "rtl/StdParts.h"

namespace korvan {

class TcxCustomGridRecord;
class TcxGridLevel;

// dtpNone is what detailTabsPosition_ starts with, so a new level has no tab position until one is
// set.
enum TcxGridDetailTabsPosition { dtpNone, dtpLeft, dtpTop };

using TcxGridLevelGetGridViewEvent =
    TEvent<void(TcxGridLevel* sender, TcxCustomGridRecord* masterRecord, TcxCustomGridView*& gridView)>;
using TcxGridLevelGetOwnTabStyleEvent =
    TEvent<void(TcxGridLevel* sender, TcxCustomGridRecord* masterRecord, TcxStyle*& style)>;
using TcxGridLevelGetTabStyleEvent =
    TEvent<void(TcxGridLevel* sender, TcxGridLevel* tabLevel, TcxStyle*& style)>;

// The options keep a plain pointer to their level, set once in the constructor with no way to
// change it, so they must not be used after that level is gone.
class TcxGridLevelOptions : public TPersistent {
  KORVAN_CLASS(TcxGridLevelOptions, TPersistent)

 public:
  using CreateArgType = TcxGridLevel*;
  explicit TcxGridLevelOptions(TcxGridLevel* level) : level_(level) {}
  void Assign(TPersistent* source) override;
  TcxGridLevel* Level() const { return level_; }

  // Returns the stored value, which may be clDefault and is then no colour to paint with. Drawing
  // code needs GetDetailFrameColor, which resolves that case.
  TColor DetailFrameColor() const { return detailFrameColor_; }
  void SetDetailFrameColor(TColor v);
  Integer DetailFrameWidth() const { return detailFrameWidth_; }
  void SetDetailFrameWidth(Integer v);
  TcxGridDetailTabsPosition DetailTabsPosition() const { return detailTabsPosition_; }
  void SetDetailTabsPosition(TcxGridDetailTabsPosition v);
  // DetailFrameColor, or the grid's painter colour while it is clDefault.
  TColor GetDetailFrameColor();

 protected:
  void Changed(bool hardChange);
  // Protected, unlike the other settings, because TcxGridRootLevelOptions writes it directly in
  // its constructor.
  Integer detailFrameWidth_ = 1;

 private:
  TcxGridLevel* level_;
  TColor detailFrameColor_ = clDefault;
  TcxGridDetailTabsPosition detailTabsPosition_ = dtpNone;
};

// Differs from its base in the starting frame width alone: the base initializes detailFrameWidth_
// to 1, then this constructor body overwrites it with 0. The write bypasses SetDetailFrameWidth,
// so no setter logic runs while the object is still being built.
class TcxGridRootLevelOptions : public TcxGridLevelOptions {
  KORVAN_CLASS(TcxGridRootLevelOptions, TcxGridLevelOptions)

 public:
  explicit TcxGridRootLevelOptions(TcxGridLevel* level) : TcxGridLevelOptions(level) { detailFrameWidth_ = 0; }
};

class TcxGridLevelStyles : public TcxStyles {
  KORVAN_CLASS(TcxGridLevelStyles, TcxStyles)

 public:
  // Positions of the two styles in the indexed store of TcxStyles. Getters and setters share these
  // constants, so renumbering one moves both sides together.
  static constexpr Integer lsTab = 0, lsTabsBackground = 1;
  using CreateArgType = TcxGridLevel*;
  explicit TcxGridLevelStyles(TcxGridLevel* level);
  TcxGridLevel* Level() const { return level_; }
  TcxStyle* Tab() { return GetIndexedStyle(lsTab); }
  void SetTab(TcxStyle* v) { SetIndexedStyle(lsTab, v); }
  TcxStyle* TabsBackground() { return GetIndexedStyle(lsTabsBackground); }
  // The const readers cast constness away to go through the same non-const getters, so both ways
  // of asking give the same style.
  TcxStyle* TabStyle() const { return const_cast<TcxGridLevelStyles*>(this)->Tab(); }
  TcxStyle* TabsBackgroundStyle() const { return const_cast<TcxGridLevelStyles*>(this)->TabsBackground(); }
  void SetTabsBackground(TcxStyle* v) { SetIndexedStyle(lsTabsBackground, v); }
  void IndexChanged(Integer index) override;
  void DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params) override;
  void GetTabParams(TcxCustomGridRecord* masterRecord, TcxGridLevel* tabLevel, TcxStyleParams& params);
  TcxGridLevelGetOwnTabStyleEvent OnGetOwnTabStyle;
  TcxGridLevelGetTabStyleEvent OnGetTabStyle;

 private:
  TcxGridLevel* level_;
};

class TcxGridLevel : public TcxComponent {
  KORVAN_CLASS(TcxGridLevel, TcxComponent)

 public:
  explicit TcxGridLevel(TComponent* owner);
  ~TcxGridLevel() override;
  void BeforeDestruction() override;

  // Virtual, together with the methods down to VisibleChildrenChanged, so that a descendant level
  // can replace single steps without replacing the level's list handling.
  virtual TcxCustomGridView* CreateDetailGridView(TcxCustomDataRelation* relation, Integer masterRecordIndex);
  virtual void Changed(bool hardChange);
  virtual void CheckHeight(Integer& height);
  virtual void GetDisplayCaption(String& caption);
  virtual TClass GetChildLevelClass();
  virtual TClass GetOptionsClass();
  virtual TClass GetStylesClass();
  virtual void VisibleChildrenChanged(TcxGridLevel* level);

  TcxCustomGrid* Control() const { return control_; }
  TcxCustomDataRelation* DataRelation() const { return relation_; }
  TcxCustomGridView* GridView() const { return gridView_; }
  void SetGridView(TcxCustomGridView* view);
  const String& Caption() const { return caption_; }
  void SetCaption(const String& v);
  // Hands a copy to GetDisplayCaption, so an override may rewrite the text without changing the
  // stored caption. With a stored "Orders" and an override that appends " (3)", this returns
  // "Orders (3)" while Caption() still returns "Orders".
  String DisplayCaption() {
    String c = caption_;
    GetDisplayCaption(c);
    return c;
  }
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  Integer MaxDetailHeight() const { return maxDetailHeight_; }
  void SetMaxDetailHeight(Integer v);
  // options_ and styles_ start null, and their classes come from virtual methods. A virtual call
  // made inside the TcxGridLevel constructor would not yet reach the override in TcxGridRootLevel,
  // so the root's options class can be asked for only after construction.
  TcxGridLevelOptions* Options();
  TcxGridLevelStyles* Styles();
  // Passes v to Assign on the level's own styles object instead of storing the pointer, so styles_
  // is not replaced by the caller's object.
  void SetStyles(TcxGridLevelStyles* v) { Styles()->Assign(v); }
  // Usable on a const level, yet it runs the non-const Options(), so whatever that does to the
  // level happens here too.
  TcxGridLevelOptions* OptionsObject() const { return const_cast<TcxGridLevel*>(this)->Options(); }
  TcxGridLevelStyles* StylesObject() const { return const_cast<TcxGridLevel*>(this)->Styles(); }
  void SetActive(bool value);
  // The view travels by reference, so a handler can put another view in its place for the given
  // master record.
  TcxGridLevelGetGridViewEvent OnGetGridView;

  bool IsRoot();
  bool IsTop();
  bool IsActive();
  bool IsShown();
  bool IsVisibleInHierarchy();
  TcxGridLevel* Parent() const { return parent_; }
  Integer Count() const { return Integer(children_.size()); }
  // The access is bounds-checked: at() throws std::out_of_range for a bad index. A negative i is
  // caught as well, since -1 converts to the largest size_t.
  TcxGridLevel* Items(Integer i) const { return children_.at(size_t(i)); }
  Integer VisibleCount() const { return Integer(visibleChildren_.size()); }
  // Counts positions in visibleChildren_, a list apart from children_. An index that is valid for
  // Items need not be valid here or mean the same level.
  TcxGridLevel* VisibleItems(Integer i) const { return visibleChildren_.at(size_t(i)); }
  Integer Index();
  void SetIndex(Integer v);
  Integer VisibleIndex();
  TcxGridLevel* FirstVisibleChild();
  TcxGridLevel* Add();

  void AddChild(TcxGridLevel* level);
  void RemoveChild(TcxGridLevel* level);
  void MoveChild(TcxGridLevel* level, Integer index);
  // Answers true whatever parent_ holds, so it does not tell whether a parent is set; Parent()
  // does.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* value) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void SetChildOrder(TComponent* child, Integer order);
  void SetName(String newName) override;

  // The data controller of a newly bound view takes its master mode from the level.
  void SetViewMasterMode(TcxCustomGridView* view);
  // Used by the grid for the root level.
  void SetControl(TcxCustomGrid* grid);

 private:
  void RebuildVisibleChildren();
  void CreateRelation(TcxGridLevel* child);
  void FreeRelation();
  void EnsureCompanions();
  TcxCustomGrid* control_ = nullptr;
  TcxCustomDataRelation* relation_ = nullptr;
  TcxCustomGridView* gridView_ = nullptr;
  // Holds plain pointers: destroying the vector does not delete the levels in it.
  std::vector<TcxGridLevel*> children_;
  String caption_;
  TcxGridLevel* parent_ = nullptr;
  bool visible_ = true;
  std::vector<TcxGridLevel*> visibleChildren_;
  Integer maxDetailHeight_ = 0;
  TcxGridLevelOptions* options_ = nullptr;
  TcxGridLevelStyles* styles_ = nullptr;
};

// Adds no state to TcxGridLevel; it differs by naming TcxGridRootLevelOptions as its options
// class, which gives the root a frame width of 0.
class TcxGridRootLevel : public TcxGridLevel {
  KORVAN_CLASS(TcxGridRootLevel, TcxGridLevel)

 public:
  explicit TcxGridRootLevel(TComponent* owner) : TcxGridLevel(owner) {}
  TClass GetOptionsClass() override { return TcxGridRootLevelOptions::StaticClass(); }
};

// Unit start: registers TcxGridLevel for form descriptions.
void InitializeCxGridLevel();

}  // namespace korvan
