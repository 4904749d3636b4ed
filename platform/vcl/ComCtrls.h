// The status bar with its panels.
#pragma once

#include "vcl/StdCtrls.h"

namespace korvan {

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

// One panel of the bar. The setters store the value without comparing it with the old one and then
// report through Changed, so setting the same value again still notifies. SetWidth alone passes
// true, because a new width also shifts the panels after it; the other properties concern this
// panel by itself.
class TStatusPanel : public TCollectionItem {
  KORVAN_CLASS(TStatusPanel, TCollectionItem)

 public:
  explicit TStatusPanel(TCollection* collection);
  String Text() const { return text_; }
  void SetText(const String& v) { text_ = v; Changed(false); }
  Integer Width() const { return width_; }
  void SetWidth(Integer v) { width_ = v; Changed(true); }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; Changed(false); }
  TStatusPanelBevel Bevel() const { return bevel_; }
  void SetBevel(TStatusPanelBevel v) { bevel_ = v; Changed(false); }
  TStatusPanelStyle Style() const { return style_; }
  void SetStyle(TStatusPanelStyle v) { style_ = v; Changed(false); }
  void Assign(TPersistent* source) override;
  // An empty text would leave the item nameless in lists, so the inherited name stands in for it.
  String DisplayName() const override { return text_.empty() ? TCollectionItem::DisplayName() : text_; }

 private:
  String text_;
  Integer width_ = 50;
  TAlignment alignment_ = taLeftJustify;
  TStatusPanelBevel bevel_ = pbLowered;
  TStatusPanelStyle style_ = psText;
};

class TStatusBar;

class TStatusPanels : public TCollection {
  KORVAN_CLASS(TStatusPanels, TCollection)

 public:
  explicit TStatusPanels(TStatusBar* bar);
  // The casts here and in Items are unchecked: they hold as long as the items of this collection
  // are TStatusPanel objects.
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
  TStatusPanel* Items(Integer i) const { return static_cast<TStatusPanel*>(TCollection::Items(i)); }

 protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* item) override;

 private:
  // Points back without owning: the bar holds this collection in panels_, so the bar outlives it.
  TStatusBar* bar_;
};

using TDrawPanelEvent = TEvent<void(TStatusBar* bar, TStatusPanel* panel, const TRect& rect)>;

class TStatusBar : public TCustomControl {
  KORVAN_CLASS(TStatusBar, TCustomControl)

 public:
  explicit TStatusBar(TComponent* owner);
  ~TStatusBar() override;
  TStatusPanels* Panels() const { return panels_.get(); }
  // Assigns into the collection the bar already has. The pointer that Panels() returned before
  // stays the same, and the bar does not take over v.
  void SetPanels(TStatusPanels* v) { panels_->Assign(v); }
  bool SimplePanel() const { return simplePanel_; }
  // Switching the mode leaves the panels and simpleText_ as they are, so it can be switched back
  // without setting them again.
  void SetSimplePanel(bool v) { simplePanel_ = v; Invalidate(); }
  String SimpleText() const { return simpleText_; }
  void SetSimpleText(const String& v) { simpleText_ = v; Invalidate(); }
  bool SizeGrip() const { return sizeGrip_; }
  void SetSizeGrip(bool v) { sizeGrip_ = v; Invalidate(); }
  // The rectangle of a panel in client coordinates (the last one takes the rest).
  TRect PanelRect(Integer index);
  // The grip shows unless the window it would size is maximized.
  bool ShowsSizeGrip();
  TDrawPanelEvent OnDrawPanel;

 protected:
  void Paint() override;
  TColor DefaultColor() const override { return clBtnFace; }
  TOwnedPtr<TStatusPanels> panels_;
  bool simplePanel_ = false;
  String simpleText_;
  bool sizeGrip_ = true;
};

void InitializeComCtrls();

}  // namespace korvan
