// Shared pieces of the page-control tests: the headless session with the unit started, a
// form, and a test painter of fixed sizes registered under a spare style id: a tab's length
// is its caption read as a number (or 40), every tab is 20 thick, the gaps are set per test,
// navigator buttons are 10 by 10 without gaps.
#pragma once

#include <gtest/gtest.h>

#include "pagecontrol/cxPC.h"
#include "pagecontrol/internal/cxPCGoDialog.h"
#include "pagecontrol/internal/cxPCPainters.h"
#include "rtl/SysUtils.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TestSupport.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"

using namespace korvan;

namespace pctest {

constexpr TcxPCStyleID kTestStyle = 50;

struct TTestPainterSettings {
  Integer TabGap = 0;
  Integer RowGap = 0;
  Integer Thickness = 20;
  Integer MinTabWidth = 10;
};
inline TTestPainterSettings& TestPainterSettings() {
  static TTestPainterSettings settings;
  return settings;
}

class TTestPainter : public TcxPCStandardPainter {
 public:
  class TMeta : public TcxPCPainterMeta {
   public:
    const char* ClassName() const override { return "TTestPainter"; }
    TcxPCCustomPainter* Create(TcxCustomTabControl* control) const override { return new TTestPainter(control); }
    TcxPCStyleID GetStyleID() const override { return kTestStyle; }
    String GetStyleName() const override { return "Test"; }
  };
  static TcxPCPainterClass Class() {
    static const TMeta meta;
    return &meta;
  }
  explicit TTestPainter(TcxCustomTabControl* control) : TcxPCStandardPainter(control) {}
  TcxPCPainterClass PainterClass() const override { return Class(); }
  Integer CalculateTabNormalWidth(TcxTab* tab) override {
    Integer v = StrToIntDef(tab->Caption(), 40);
    return v;
  }
  Integer GetTabNormalHeight() override { return TestPainterSettings().Thickness; }
  Integer GetMinTabWidth(Integer) override { return TestPainterSettings().MinTabWidth; }
  TPoint GetTabsDistance() override { return TPoint(TestPainterSettings().TabGap, TestPainterSettings().RowGap); }
  Integer GetNavigatorButtonHeight() override { return 10; }
  Integer GetNavigatorButtonWidth(TcxPCNavigatorButton) override { return 10; }
};

// What holds of a tab control that stands, whatever its handlers did: the selection within the
// tabs, the visible list the visible tabs; for a page control one tab per page, holding it and
// showing its caption and tab visibility, the active page among the pages, the only one shown,
// and the selection its tab.
inline void ExpectTabsConsistent(TcxCustomTabControl* c) {
  EXPECT_GE(c->TabIndex(), -1);
  EXPECT_LT(c->TabIndex(), c->Tabs()->Count());
  std::vector<Integer> visible;
  for (Integer i = 0; i < c->Tabs()->Count(); ++i)
    if (c->Tabs()->Tabs(i)->Visible()) visible.push_back(i);
  EXPECT_EQ(c->VisibleTabList().Items(), visible);
  auto* pc = dynamic_cast<TcxPageControl*>(c);
  if (!pc) return;
  ASSERT_EQ(pc->Tabs()->Count(), pc->PageCount());
  bool activeListed = pc->ActivePage() == nullptr;
  for (Integer i = 0; i < pc->PageCount(); ++i) {
    TcxTabSheet* page = pc->Pages(i);
    EXPECT_FALSE(page->IsFreed()) << i;
    EXPECT_EQ(page->PageControl(), pc) << i;
    EXPECT_EQ(page->Parent(), pc) << i;
    EXPECT_EQ(pc->Tabs()->Objects(i), page) << i;
    EXPECT_EQ(pc->Tabs()->Strings(i), page->Caption()) << i;
    EXPECT_EQ(pc->Tabs()->Tabs(i)->Visible(), page->TabVisible()) << i;
    EXPECT_EQ(page->Visible(), page == pc->ActivePage()) << i;
    if (page == pc->ActivePage()) activeListed = true;
  }
  EXPECT_TRUE(activeListed);
  EXPECT_EQ(pc->TabIndex(), pc->ActivePage() && pc->ActivePage()->TabVisible() ? pc->ActivePageIndex() : -1);
}

class PCFixture : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeCxPC();
    RegisterPainterClass(TTestPainter::Class());
    ResetSysColors();
    TestPainterSettings() = TTestPainterSettings();
    form_ = new TForm(Application);
    form_->SetBounds(10, 10, 800, 600);
  }
  void TearDown() override {
    form_->Free();
    UnregisterPainterClass(TTestPainter::Class());
    THeadlessFixture::TearDown();
  }
  TForm* Form() { return form_; }
  // A tab control of the test style with tabs captioned by their lengths.
  TcxTabControl* MakeTabs(const std::vector<Integer>& lengths, Integer width, Integer height = 200,
                          TcxPCStyleID style = kTestStyle) {
    auto* c = new TcxTabControl(form_);
    c->SetStyle(style);
    c->SetBounds(0, 0, width, height);
    c->SetParent(form_);
    c->Tabs()->BeginUpdate();
    for (Integer l : lengths) c->Tabs()->Add(IntToStr(l));
    c->Tabs()->EndUpdate();
    c->LayoutChanged();
    return c;
  }
  // The rows of the visible tabs: row of each.
  static std::vector<Integer> Rows(TcxCustomTabControl* c) {
    std::vector<Integer> r;
    for (Integer i = 0; i < c->VisibleTabCount(); ++i) r.push_back(c->VisibleTabs(i)->Row);
    return r;
  }
  // Client points where a test clicks a visible tab and a navigator button.
  static POINT TabPoint(TcxCustomTabControl* c, Integer visibleIndex) {
    TPoint p = Center(c->VisibleTabs(visibleIndex)->VisibleRect());
    return POINT{p.X, p.Y};
  }
  static POINT ButtonPoint(TcxCustomTabControl* c, TcxPCNavigatorButton b) {
    for (const auto& pos : static_cast<TcxPCStandardPainter*>(c->Painter())->NavigatorButtonPositions())
      if (pos.Button == b) {
        TPoint p = Center(pos.Bounds);
        return POINT{p.X, p.Y};
      }
    ADD_FAILURE() << "no button " << b;
    return POINT{0, 0};
  }
  // Opens the go dialog by its button and chooses the item `downs` steps down.
  void ChooseInGoDialog(TcxCustomTabControl* c, int downs) {
    S().Backend().OnIdle([downs] {
      for (int i = 0; i < downs; ++i) {
        InputKey(VK_DOWN, true);
        InputKey(VK_DOWN, false);
      }
      InputKey(VK_RETURN, true);
      InputKey(VK_RETURN, false);
    });
    S().Click(c->Handle(), ButtonPoint(c, nbGoDialog));
  }
  static std::vector<Integer> Widths(TcxCustomTabControl* c) {
    std::vector<Integer> r;
    for (Integer i = 0; i < c->VisibleTabCount(); ++i) r.push_back(c->VisibleTabs(i)->NormalWidth);
    return r;
  }

 private:
  TForm* form_ = nullptr;
};

}  // namespace pctest
