// Styles: named appearance values (bitmap, colour, font, text colour, each possibly
// unassigned) kept on a style repository, styles objects that map numbered roles of a
// control to styles with fallback to a style sheet, and the resolution of view parameters
// (explicit style, then the role's style or the sheet's, then the role's default).
#pragma once

#include <vector>

#include "foundation/cxClasses.h"
#include "foundation/cxControls.h"
#include "foundation/cxGraphics.h"
#include "rtl/StdParts.h"

namespace korvan {

// Scoped: the container style has values of the same names (svColor, svFont, svTextColor).
enum class TcxStyleValue { svBitmap, svColor, svFont, svTextColor };
using TcxStyleValues = TSet<TcxStyleValue, 8>;

// Declared ahead because the classes below refer to each other in a circle: the listener
// interface, for example, takes a TcxCustomStyle pointer before that class is defined.
class TcxCustomStyle;
class TcxCustomStyles;
class TcxCustomStyleSheet;
class TcxStyleRepository;

// The callbacks by which a style reaches the objects subscribed to it. TcxCustomStyles implements
// them, so a styles object can be told about changes in the styles it maps.
class IcxStyleListener {
 public:
  virtual ~IcxStyleListener() = default;
  virtual void StyleModified(TcxCustomStyle* sender) = 0;
  virtual void StyleDetached(TcxCustomStyle* sender) = 0;
};

// Base of the styles. It holds no appearance values itself, only the links a style needs: its
// subscribers and the repository it belongs to.
class TcxCustomStyle : public TComponent {
  KORVAN_CLASS(TcxCustomStyle, TComponent)

 public:
  explicit TcxCustomStyle(TComponent* owner);
  ~TcxCustomStyle() override;

  virtual void NotifyModified();
  virtual void Subscribe(IcxStyleListener* listener);
  virtual void Unsubscribe(IcxStyleListener* listener);
  // Empty because this class has no values to reset; a descendant with values, such as TcxStyle,
  // overrides it.
  virtual void ResetValues() {}
  Integer ListenerCount() const { return Integer(listeners_.size()); }

  TcxStyleRepository* Repository() const { return repository_; }
  void MoveToRepository(TcxStyleRepository* repository);

  // In VCL streaming, a component that answers true here is filed through its parent rather than
  // its owner. The GetChildren override of TcxStyleRepository is the other half of that
  // arrangement.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* value) override;

 private:
  // Plain pointers that the style does not own. A listener destroyed while still listed would
  // leave a dangling entry, so it has to unsubscribe first.
  std::vector<IcxStyleListener*> listeners_;
  // Null until the style joins a repository, so callers of Repository() must allow for null.
  TcxStyleRepository* repository_ = nullptr;
};

// Keeps each value apart from the set that says which values are assigned. The getters return the
// stored value whether or not it is assigned, so code that has to tell the two apart must ask
// AssignedValues() or HasAssignedValue.
class TcxStyle : public TcxCustomStyle {
  KORVAN_CLASS(TcxStyle, TcxCustomStyle)

 public:
  explicit TcxStyle(TComponent* owner);
  ~TcxStyle() override;

  // Returns a copy of the set. Changing that copy does not affect the style; SetAssignedValues is
  // the way to change it.
  TcxStyleValues AssignedValues() const { return assignedValues_; }
  void SetAssignedValues(const TcxStyleValues& v);
  TBitmap* Bitmap() const { return bitmap_.get(); }
  // Copies the content of v into the bitmap the style owns. The caller keeps v, and the pointer
  // given out by Bitmap() stays the same.
  void SetBitmap(TBitmap* v) { bitmap_->Assign(v); }
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  TFont* Font() const { return font_.get(); }
  // Any font assigns the value, also one equal to the current font.
  void SetFont(TFont* v);
  TColor TextColor() const { return textColor_; }
  void SetTextColor(TColor v);

  void Assign(TPersistent* source) override;
  void ResetValues() override;

  // Each of these four tests looks at the assigned set alone, not at the value. An assigned colour
  // that happens to equal clDefault therefore still counts as stored.
  bool IsBitmapStored() const { return assignedValues_.Contains(TcxStyleValue::svBitmap); }
  bool IsColorStored() const { return assignedValues_.Contains(TcxStyleValue::svColor); }
  bool IsFontStored() const { return assignedValues_.Contains(TcxStyleValue::svFont); }
  bool IsTextColorStored() const { return assignedValues_.Contains(TcxStyleValue::svTextColor); }

 private:
  void BitmapChanged(TObject*);
  void FontChanged(TObject*);
  TcxStyleValues assignedValues_;
  TOwnedPtr<TBitmap> bitmap_;
  TColor color_ = clDefault;
  TOwnedPtr<TFont> font_;
  TColor textColor_ = clDefault;
  bool fontChangeSeen_ = false;
};

// nil: false; else whether the value is assigned in the style.
bool HasAssignedValue(TcxCustomStyle* style, TcxStyleValue value);

// Ties one role number to one style. The style is a plain pointer and is not owned by the item,
// while the item itself is owned by the entries_ list of its styles object.
class TcxCustomStylesItem : public TObject {
 public:
  Integer RoleIndex = 0;
  TcxCustomStyle* Style = nullptr;
};

// Maps role numbers to styles through a list of entries. A role number is not a list position:
// with entries for roles 3 and 9 only, ItemCount() is 2 and ItemAt takes 0 or 1, whereas StyleAt
// takes 9.
class TcxCustomStyles : public TcxInterfacedPersistent, public IcxStyleListener {
  KORVAN_CLASS(TcxCustomStyles, TcxInterfacedPersistent)

 public:
  using CreateArgType = TPersistent*;
  explicit TcxCustomStyles(TPersistent* owner);
  ~TcxCustomStyles() override;

  // Only forwards, so a descendant that has more to copy overrides AssignFromSource.
  void Assign(TPersistent* source) override { AssignFromSource(source); }
  virtual void AssignFromSource(TPersistent* source);
  virtual void IndexChanged(Integer index) {}
  virtual void ReportIndexChange(Integer index);

  TcxCustomStyleSheet* StyleSheet() const { return styleSheet_; }
  void SetStyleSheet(TcxCustomStyleSheet* sheet);
  TcxCustomStyleSheet* HostSheet() const { return hostSheet_; }
  TcxCustomStyle* StyleAt(Integer index);
  void SetStyleAt(Integer index, TcxCustomStyle* style);
  void ClearStyles();
  void DeleteAt(Integer position);
  Integer ItemCount() const { return Integer(entries_.size()); }
  // A position out of range throws std::out_of_range, also a negative one, since the cast turns it
  // into a huge number. The item stays owned by entries_ and must not be deleted by the caller.
  TcxCustomStylesItem* ItemAt(Integer position) const { return entries_.at(size_t(position)).get(); }
  bool FindIndex(Integer index, Integer& position) const;

  // IcxStyleListener
  void StyleModified(TcxCustomStyle* sender) override;
  void StyleDetached(TcxCustomStyle* sender) override;

 protected:
  friend class TcxCustomStyleSheet;
  bool inTeardown_ = false;

 private:
  bool IsSheetUsable(TcxCustomStyleSheet* sheet) const;
  void CollectSheetIndexes(TcxCustomStyleSheet* sheet, std::vector<Integer>& indexes) const;
  std::vector<TOwnedPtr<TcxCustomStylesItem>> entries_;
  TcxCustomStyleSheet* styleSheet_ = nullptr;
  // Has a getter but no public setter; besides this class, only the friend TcxCustomStyleSheet can
  // reach it.
  TcxCustomStyleSheet* hostSheet_ = nullptr;
};

class TcxStyles : public TcxCustomStyles, public IcxFontListener {
  KORVAN_CLASS(TcxStyles, TcxCustomStyles)

 public:
  explicit TcxStyles(TPersistent* owner) : TcxCustomStyles(owner) {}

  virtual void DefaultViewParams(Integer index, TObject* data, TcxStyleParams& params);
  // A role without any style also counts as having the default font, because HasAssignedValue
  // answers false for nil.
  virtual bool IsFontDefault(Integer index) { return !HasAssignedValue(StyleAt(index), TcxStyleValue::svFont); }
  void ResolveViewParams(Integer index, TObject* data, TcxStyle* style, TcxStyleParams& params);
  // Null has two possible meanings here: no style was found for the role, or the style found is
  // not a TcxStyle.
  TcxStyle* GetIndexedStyle(Integer index) { return dynamic_cast<TcxStyle*>(StyleAt(index)); }
  void SetIndexedStyle(Integer index, TcxStyle* style) { SetStyleAt(index, style); }
  TBitmap* GetStyleBitmap(Integer index);
  Integer MaxDefaultIndex() const { return maxDefaultIndex_; }
  bool WantsBitmap() const { return wantsBitmap_; }
  void SetWantsBitmap(bool v) { wantsBitmap_ = v; }

  // IcxFontListener: the owning control's font changed.
  void FontChanged(TObject* sender, TFont* font) override { HandleDefaultFontChange(sender, font); }
  void HandleDefaultFontChange(TObject* sender, TFont* font);

 private:
  Integer maxDefaultIndex_ = 0;
  bool wantsBitmap_ = false;
};

class TcxCustomStyleSheet : public TcxComponent {
  KORVAN_CLASS(TcxCustomStyleSheet, TcxComponent)

 public:
  explicit TcxCustomStyleSheet(TComponent* owner);
  ~TcxCustomStyleSheet() override;

  // A descendant overrides this to choose the class that OwnedStyles() creates.
  virtual TClass StylesClass() { return TcxCustomStyles::StaticClass(); }
  // Made on first use from StylesClass (a descendant's answer is not known in the
  // constructor).
  TcxCustomStyles* OwnedStyles();
  // Copies into the sheet's own styles object, creating it first if needed. The sheet does not
  // take over v.
  void AssignStyles(TcxCustomStyles* v) { OwnedStyles()->Assign(v); }
  String Caption() const;
  void SetCaption(const String& v);
  // Tests the raw text rather than Caption(), so only a caption that was really set is written
  // out.
  bool IsCaptionStored() const { return !captionText_.empty(); }
  bool BuiltIn() const { return builtIn_; }
  void SetBuiltIn(bool v) { builtIn_ = v; }
  TcxStyleRepository* Repository() const { return repository_; }
  void MoveToRepository(TcxStyleRepository* repository);
  void Assign(TPersistent* source) override { CopyFrom(source); }
  // From a sheet: its caption and styles.
  void CopyFrom(TPersistent* source);
  void BroadcastIndexChange(Integer index);
  Integer UserCount() const { return Integer(users_.size()); }

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* value) override;

 protected:
  friend class TcxCustomStyles;
  void DefineProperties(TFiler* filer) override;
  void ListLinkedComponents(std::vector<TComponent*>& list) override;
  std::vector<TcxCustomStyles*> users_;

 private:
  bool builtIn_ = false;
  String captionText_;
  // Null until OwnedStyles() is first called, so code that needs the object should go through that
  // method. Being a plain pointer, it is not freed automatically, unlike the TOwnedPtr members of
  // other classes here.
  TcxCustomStyles* ownedStyles_ = nullptr;
  TcxStyleRepository* repository_ = nullptr;
};

// Lists styles and sheets in plain pointer vectors. Listing is separate from ownership: the
// OwnedBy variants accept another component as owner.
class TcxStyleRepository : public TComponent {
  KORVAN_CLASS(TcxStyleRepository, TComponent)

 public:
  explicit TcxStyleRepository(TComponent* owner);
  ~TcxStyleRepository() override;

  // Makes the repository itself the owner, so by the VCL ownership rule the style is freed with it
  // at the latest.
  virtual TcxCustomStyle* NewStyle(TClass styleClass) { return NewStyleOwnedBy(styleClass, this); }
  virtual TcxCustomStyle* NewStyleOwnedBy(TClass styleClass, TComponent* owner);
  virtual TcxCustomStyleSheet* NewStyleSheet(TClass sheetClass) { return NewStyleSheetOwnedBy(sheetClass, this); }
  virtual TcxCustomStyleSheet* NewStyleSheetOwnedBy(TClass sheetClass, TComponent* owner);

  Integer StyleCount() const { return Integer(styles_.size()); }
  TcxCustomStyle* Styles(Integer i) const { return styles_.at(size_t(i)); }
  Integer StyleSheetCount() const { return Integer(sheets_.size()); }
  TcxCustomStyleSheet* StyleSheets(Integer i) const { return sheets_.at(size_t(i)); }

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 private:
  // The two lists have no public way to change them; friendship lets styles and sheets reach them.
  friend class TcxCustomStyle;
  friend class TcxCustomStyleSheet;
  std::vector<TcxCustomStyle*> styles_;
  std::vector<TcxCustomStyleSheet*> sheets_;
};

// Registers the style classes for form descriptions.
void InitializeCxStyles();

}  // namespace korvan
