/*
 * Implements a status bar that paints itself, with a collection of panels that belongs to it. When
 * the collection reports a change, TStatusPanels::Update invalidates the bar, and the next Paint
 * draws everything afresh. Paint shows either a single line of text or the panels one by one, with
 * PanelRect giving the place of each.
 */
#include "vcl/ComCtrls.h"

#include "rtl/TypInfo.h"

namespace korvan {

namespace {
PTypeInfo PanelBevelType() { return EnumTypeInfo("TStatusPanelBevel", {"pbNone", "pbLowered", "pbRaised"}); }
PTypeInfo PanelStyleType() { return EnumTypeInfo("TStatusPanelStyle", {"psText", "psOwnerDraw"}); }
}  // namespace

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TStatusPanel) {
  p.Enum("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment, AlignmentTypeInfo()).Default(taLeftJustify);
  p.Enum("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel, PanelBevelType()).Default(pbLowered);
  p.Enum("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle, PanelStyleType()).Default(psText);
  p.Str("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
  p.Int("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth);
}

TStatusPanel::TStatusPanel(TCollection* c) : TCollectionItem(c) {}

void TStatusPanel::Assign(TPersistent* source) {
  if (auto* p = dynamic_cast<TStatusPanel*>(source)) {
    text_ = p->text_;
    width_ = p->width_;
    alignment_ = p->alignment_;
    bevel_ = p->bevel_;
    style_ = p->style_;
    // One call reports all five copied fields together.
    Changed(false);
    return;
  }
  TCollectionItem::Assign(source);
}

KORVAN_IMPLEMENT_CLASS(TStatusPanels)

TStatusPanels::TStatusPanels(TStatusBar* bar) : TCollection(TStatusPanel::StaticClass()), bar_(bar) {}
TPersistent* TStatusPanels::GetOwner() const { return bar_; }
void TStatusPanels::Update(TCollectionItem*) {
  // The whole bar is repainted whichever item changed, because a new width also moves the panels
  // after it.
  if (bar_) bar_->Invalidate();
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TStatusBar) {
  p.Object("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels, TStatusPanels::StaticClass());
  p.Bool("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel);
  p.Str("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
  p.Bool("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(true);
}

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner), panels_(new TStatusPanels(this)) {
  // csOpaque fits Paint, which fills the whole client area itself.
  controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  color_ = clBtnFace;
  brush_->SetColor(color_);
  height_ = 19;
  width_ = 200;
  align_ = alBottom;
  anchors_ = {akLeft, akRight, akBottom};
}

TStatusBar::~TStatusBar() = default;

TRect TStatusBar::PanelRect(Integer index) {
  TRect r = ClientRect();
  Integer x = 0;
  // Panels stand side by side with gaps of 2 pixels, and the last one reaches the right edge
  // whatever its width. In a client area 200 wide, widths 50, 80 and 40 give 0 to 50, 52 to 132
  // and 134 to 200. An index out of range gives an empty rectangle.
  for (Integer i = 0; i < panels_->Count(); ++i) {
    Integer w = panels_->Items(i)->Width();
    bool last = i == panels_->Count() - 1;
    TRect pr(x, 2, last ? r.Right : x + w, r.Bottom);
    if (i == index) return pr;
    x += w + 2;
  }
  return {};
}

bool TStatusBar::ShowsSizeGrip() {
  // A maximized top-level window shows no grip. Before the bar has a handle, only the property
  // decides.
  return sizeGrip_ && !(HandleAllocated() && IsZoomed(GetAncestor(Handle(), GA_ROOT)));
}

void TStatusBar::Paint() {
  const bool grip = ShowsSizeGrip();
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(color_);
  c->FillRect(r);
  c->Font()->Assign(font_.get());
  HDC dc = c->Handle();
  auto text = [&](TRect tr, const String& s, TAlignment a) {
    // A clear brush keeps the text from painting a background box; the solid style is put back for
    // later drawing. The rectangle is passed by value, so the inset stays local.
    c->Brush()->SetStyle(bsClear);
    tr.Left += 2;
    tr.Right -= 2;
    c->DrawText(s, tr,
             DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS |
                 (a == taCenter ? DT_CENTER : a == taRightJustify ? DT_RIGHT : DT_LEFT));
    c->Brush()->SetStyle(bsSolid);
  };
  if (simplePanel_ || panels_->Count() == 0) {
    TRect sr(0, 2, r.Right, r.Bottom);
    // Simple mode shows SimpleText, while a bar that merely has no panels shows its own text.
    text(sr, simplePanel_ ? simpleText_ : text_, taLeftJustify);
  } else {
    for (Integer i = 0; i < panels_->Count(); ++i) {
      TStatusPanel* p = panels_->Items(i);
      TRect pr = PanelRect(i);
      // Leaves the last panel's bevel and text clear of the 12 pixel grip: 134 to 200 becomes 134
      // to 188.
      if (grip && i == panels_->Count() - 1) pr.Right -= 12;
      if (p->Bevel() != pbNone) {
        RECT e = pr;
        DrawEdge(dc, &e, p->Bevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      }
      TRect inner(pr.Left + 1, pr.Top + 1, pr.Right - 1, pr.Bottom - 1);
      // An owner-drawn panel without a handler falls back to its text.
      if (p->Style() == psOwnerDraw && OnDrawPanel) OnDrawPanel(this, p, inner);
      else text(inner, p->Text(), p->Alignment());
    }
  }
  if (grip) {
    RECT g{r.Right - 12, r.Bottom - 12, r.Right, r.Bottom};
    DrawFrameControl(dc, &g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
}

void InitializeComCtrls() {
  InitUnit("ComCtrls", [] {
    InitializeStdCtrls();
    for (TClass c : {TStatusBar::StaticClass(), TStatusPanel::StaticClass(), TStatusPanels::StaticClass()}) RegisterClass(c);
  });
}

}  // namespace korvan
