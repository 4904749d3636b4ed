// The docking controller's update bracket: with 300 dock controls, a bracket in which every
// frame is requested several times against recalculating each frame once outside a bracket.
// The bracket should stay within 3x of the baseline (one recalculation per control at the
// end, no sort or list search per queued control).
// The tab container: activating the last of 1,000 tabs (the strip scrolls tab by tab, one
// repaint at the end) against measuring the 1,000 captions once on the same canvas; it should
// stay within 10x (a caption is measured again only when its text, the font or the images
// change).
// Loading a layout whose site holds layout sites nested D deep, per level, against the same at
// 8 levels: the time per level should stay within 3x of the small case's (the zones are
// updated once when the load's bracket closes, not once per created window).
// Side containers nested in side containers, 10 levels against 99 (the last panel 100 levels
// below the site, as deep as a layout may be): building the layout by docking panel after
// panel onto the last, and loading it back, per level. Each container is adjusted once per
// change (every level used to adjust the next twice: 20 levels took seconds, 100 never
// finished) and a docking makes the zones of its tree once; a tree's zones grow with the
// square of its depth (each control offers the strips of every level above it), so the time
// per level at 99 levels should stay within 20x of 10 levels' for docking and within 5x for
// loading, and all 99 levels dock and load in well under a second. Hiding and showing the
// innermost panel again makes the zones of the tree once each way (each level the change
// passed rebuilt the zones of its subtree: 140 ms at 99 levels, 7 to 10 ms now).
// Loading a layout of 10,000 panel sections the form lacks (docked into the site's client
// area, as the tabs of one tab container, to one side of the site, or to each side in turn
// and the client area) against 1,000: per panel within 4x (every section read scanned the
// store's sections, every panel inserted realigned the panels before it, and each tab's frame
// counted the container's children: the load took minutes).
// Freeing a form of 10,000 dock panels against one of 1,000, per panel. Each panel leaving its
// layout looked for the site whose hide bar holds it through every dock control the controller
// lists, and the controller searched its list from the front while the form frees its
// components last first: 15 ms and 876 ms (15 and 88 us a panel). The bar now names its site
// and the list is searched from the back: 0.33 ms and 18 ms; what is left above linear is the
// form's own component list (TComponent::Remove searches from the front) and the heap.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "BenchHeadless.h"
#include "docking/dxDockControl.h"
#include "docking/dxDockPanel.h"
#include "foundation/cxGraphics.h"
#include "rtl/IniFiles.h"
#include "rtl/SysUtils.h"
#include "user/Windows.h"

using namespace korvan;

namespace {

// A form with 100 dock sites, each holding a layout site and a panel: 300 dock controls.
struct DockForm {
  TForm* form = nullptr;
  std::vector<TdxCustomDockControl*> controls;
  DockForm() {
    benchheadless::StartHeadless({InitializeForms}, 1600, 1200);
    form = benchheadless::NewForm(1500, 1100, false);
    for (int i = 0; i < 100; ++i) {
      auto* site = new TdxDockSite(form);
      site->SetBounds((i % 10) * 140, (i / 10) * 100, 130, 90);
      site->SetParent(form);
      auto* panel = new TdxDockPanel(form);
      panel->DockTo(site, dtLeft, -1);
      controls.push_back(site);
      controls.push_back(site->Children(0));
      controls.push_back(panel);
    }
    form->Show();
  }
  ~DockForm() {
    form->Free();
    FinalizeDockingController();
  }
};

DockForm& Form() {
  static DockForm f;
  return f;
}

void BM_RecalculateEachFrameOnce(benchmark::State& state) {
  DockForm& f = Form();
  for (auto _ : state)
    for (TdxCustomDockControl* c : f.controls) c->RecalculateNC(false);
  state.SetItemsProcessed(state.iterations() * int64_t(f.controls.size()));
}
BENCHMARK(BM_RecalculateEachFrameOnce);

void BM_BracketRequestingEveryFrameThreeTimes(benchmark::State& state) {
  DockForm& f = Form();
  for (auto _ : state) {
    DockingController()->BeginUpdateNC();
    for (int k = 0; k < 3; ++k)
      for (TdxCustomDockControl* c : f.controls) c->RecalculateNC(false);
    DockingController()->EndUpdateNC();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(f.controls.size()));
}
BENCHMARK(BM_BracketRequestingEveryFrameThreeTimes);

// 1,000 panels as the tabs of one container on a shown form.
struct TabForm {
  TForm* form = nullptr;
  TdxTabContainerDockSite* tc = nullptr;
  std::vector<TdxDockPanel*> panels;
  TabForm() {
    Form();  // the backend
    form = benchheadless::NewForm(600, 400, false);
    auto* site = new TdxDockSite(form);
    site->SetBounds(0, 0, 580, 380);
    site->SetParent(form);
    DockingController()->BeginUpdateNC();
    for (int i = 0; i < 1000; ++i) {
      auto* panel = new TdxDockPanel(form);
      panel->SetCaption("Tab number " + IntToStr(i));
      if (i == 0)
        panel->DockTo(site, dtLeft, -1);
      else
        panel->DockTo(panels.back(), dtClient, -1);
      panels.push_back(panel);
    }
    DockingController()->EndUpdateNC();
    tc = dynamic_cast<TdxTabContainerDockSite*>(panels[0]->ParentDockControl());
    form->Show();
  }
};

TabForm& Tabs() {
  static TabForm f;
  return f;
}

void BM_MeasureThe1000CaptionsOnce(benchmark::State& state) {
  TabForm& f = Tabs();
  TFont* font = f.tc->Font();
  for (auto _ : state) {
    Integer sum = 0;
    for (TdxDockPanel* p : f.panels) sum += MeasureTextWidthInFont(font, p->Caption());
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MeasureThe1000CaptionsOnce);

void BM_ActivateTheLastOf1000Tabs(benchmark::State& state) {
  TabForm& f = Tabs();
  for (auto _ : state) {
    state.PauseTiming();
    f.tc->SetActiveChild(f.panels.front());  // scrolled back to the start
    state.ResumeTiming();
    f.tc->SetActiveChild(f.panels.back());
  }
  if (f.tc->FirstVisibleTabIndex() == 0) state.SkipWithError("the strip did not scroll");
}
BENCHMARK(BM_ActivateTheLastOf1000Tabs);

// A form "Nested" with a dock site and one panel; the layout puts `depth` layout sites, each
// the only child of the one before, between the site and the panel.
struct NestedForm {
  TForm* form = nullptr;
  TMemIniFile layout;
  explicit NestedForm(int depth) {
    Form();  // the backend
    form = benchheadless::NewForm(600, 400, false);
    form->SetName("Nested" + IntToStr(depth));
    auto* site = new TdxDockSite(form);
    site->SetName("Site");
    site->SetBounds(0, 0, 580, 380);
    site->SetParent(form);
    auto* panel = new TdxDockPanel(form);
    panel->SetName("P1");
    form->Show();
    for (int i = 0; i <= depth + 1; ++i) {
      String s = IntToStr(i);
      layout.WriteString(s, "ClassName", i == 0 ? "TdxDockSite" : i <= depth ? "TdxLayoutDockSite" : "TdxDockPanel");
      layout.WriteString(s, "Name", i == 0 ? String("Site") : i <= depth ? "L" + s : String("P1"));
      layout.WriteString(s, "ParentForm", form->Name());
      layout.WriteInteger(s, "ChildCount", i <= depth ? 1 : 0);
      if (i <= depth) layout.WriteString(s, "Children0", IntToStr(i + 1));
      layout.WriteInteger(s, "DockType", i == 0 ? dtNone : dtClient);
    }
  }
};

void BM_LoadNestedLayout(benchmark::State& state) {
  static std::map<int, NestedForm*> forms;
  int depth = int(state.range(0));
  NestedForm*& f = forms[depth];
  if (!f) f = new NestedForm(depth);
  for (auto _ : state) DockingController()->LoadLayoutFromIniFile(&f->layout, f->form);
  state.SetItemsProcessed(state.iterations() * int64_t(depth));
}
BENCHMARK(BM_LoadNestedLayout)->Arg(8)->Arg(32)->Arg(dxMaxLayoutNesting - 1)->Unit(benchmark::kMillisecond);

// A shown form with a dock site and the nesting option; Nest docks panel N0 into the site and
// each next panel beside the last one, right and below in turn, so that each makes a container
// of the other axis inside the last.
struct SideNestForm {
  TForm* form = nullptr;
  TdxDockSite* site = nullptr;
  SideNestForm() {
    Form();  // the backend
    form = benchheadless::NewForm(600, 400, false);
    (new TdxDockingManager(form))
        ->SetOptions(dxDockingDefaultOptions + TdxDockingOptions{doSideContainerCanInSideContainer});
    site = new TdxDockSite(form);
    site->SetBounds(0, 0, 580, 380);
    site->SetParent(form);
    form->Show();
  }
  ~SideNestForm() { form->Free(); }
  TdxDockPanel* last = nullptr;
  void Nest(int levels) {
    for (int i = 0; i <= levels; ++i) {
      auto* panel = new TdxDockPanel(form);
      panel->SetName("N" + IntToStr(i));
      if (last)
        panel->DockTo(last, i % 2 ? dtRight : dtBottom, -1);
      else
        panel->DockTo(site, dtClient, -1);
      last = panel;
    }
  }
};

// Showing and freeing the form are left out.
void BM_DockNestedSideContainers(benchmark::State& state) {
  int levels = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<SideNestForm>();
    state.ResumeTiming();
    f->Nest(levels);
    state.PauseTiming();
    if (f->site->ChildCount() < 2) state.SkipWithError("nothing docked");
    f.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(levels));
}
BENCHMARK(BM_DockNestedSideContainers)->Arg(10)->Arg(dxMaxLayoutNesting - 1)->Unit(benchmark::kMillisecond);

void BM_LoadNestedSideContainers(benchmark::State& state) {
  static std::map<int, std::pair<SideNestForm*, TMemIniFile*>> saved;
  int levels = int(state.range(0));
  auto& [f, layout] = saved[levels];
  if (!f) {
    f = new SideNestForm();
    f->form->SetName("SideNest" + IntToStr(levels));
    f->Nest(levels);
    layout = new TMemIniFile();
    DockingController()->SaveLayoutToIniFile(layout, f->form);
  }
  for (auto _ : state) DockingController()->LoadLayoutFromIniFile(layout, f->form);
  state.SetItemsProcessed(state.iterations() * int64_t(levels));
}
BENCHMARK(BM_LoadNestedSideContainers)->Arg(10)->Arg(dxMaxLayoutNesting - 1)->Unit(benchmark::kMillisecond);

// Hiding and showing again the innermost panel of the nested side containers.
void BM_HideAndShowInnermostPanel(benchmark::State& state) {
  static std::map<int, SideNestForm*> nested;
  int levels = int(state.range(0));
  SideNestForm*& f = nested[levels];
  if (!f) {
    f = new SideNestForm();
    f->form->SetName("HideNest" + IntToStr(levels));
    f->Nest(levels);
  }
  for (auto _ : state) {
    f->last->SetVisible(false);
    f->last->SetVisible(true);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(levels));
}
BENCHMARK(BM_HideAndShowInnermostPanel)->Arg(10)->Arg(dxMaxLayoutNesting - 1)->Unit(benchmark::kMillisecond);

// A layout listing N panel sections that a form with only a dock site lacks: docked into the
// site's client area, the tabs of one tab container in it, docked to one side of the site, or
// to each side in turn and its client area. Each load goes to a new form, so it creates the N
// panels.
enum class TPanelsShape { Client, Tabs, Left, Top, Right, Bottom, Mixed };

TdxDockingType PanelDockType(TPanelsShape shape, int i) {
  static const TdxDockingType mixed[] = {dtLeft, dtTop, dtClient, dtRight, dtBottom};
  switch (shape) {
    case TPanelsShape::Left: return dtLeft;
    case TPanelsShape::Top: return dtTop;
    case TPanelsShape::Right: return dtRight;
    case TPanelsShape::Bottom: return dtBottom;
    case TPanelsShape::Mixed: return mixed[i % 5];
    default: return dtClient;
  }
}

TMemIniFile* ManyPanelsLayout(TPanelsShape shape, int count) {
  static std::map<std::pair<TPanelsShape, int>, std::unique_ptr<TMemIniFile>> layouts;
  std::unique_ptr<TMemIniFile>& layout = layouts[{shape, count}];
  if (layout) return layout.get();
  layout = std::make_unique<TMemIniFile>();
  auto section = [&](int s, const String& cls, const String& name, int children, int first, int type) {
    const String id = IntToStr(s);
    layout->WriteString(id, "ClassName", cls);
    layout->WriteString(id, "Name", name);
    layout->WriteString(id, "ParentForm", "Panels");
    layout->WriteInteger(id, "ChildCount", children);
    for (int k = 0; k < children; ++k) layout->WriteString(id, "Children" + IntToStr(k), IntToStr(first + k));
    layout->WriteInteger(id, "DockType", type);
  };
  int first = 1;
  if (shape == TPanelsShape::Tabs) {
    section(0, "TdxDockSite", "Site", 1, 1, dtNone);
    section(1, "TdxTabContainerDockSite", "Tabs", count, 2, dtClient);
    first = 2;
  } else {
    section(0, "TdxDockSite", "Site", count, 1, dtNone);
  }
  for (int i = 0; i < count; ++i) section(first + i, "TdxDockPanel", "P" + IntToStr(i), 0, 0, PanelDockType(shape, i));
  return layout.get();
}

// Making, showing and freeing the form are left out.
void LoadPanelsTheFormLacks(benchmark::State& state, TPanelsShape shape) {
  const int count = int(state.range(0));
  TMemIniFile* layout = ManyPanelsLayout(shape, count);
  Form();  // the backend
  for (auto _ : state) {
    state.PauseTiming();
    TForm* form = benchheadless::NewForm(600, 400, false);
    form->SetName("Panels");
    auto* site = new TdxDockSite(form);
    site->SetName("Site");
    site->SetBounds(0, 0, 580, 380);
    site->SetParent(form);
    form->Show();
    state.ResumeTiming();
    DockingController()->LoadLayoutFromIniFile(layout, form);
    state.PauseTiming();
    if (form->ComponentCount() < count) state.SkipWithError("the panels were not made");
    form->Hide();  // windows freed on a hidden form expose nothing
    form->Free();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(count));
}

void BM_LoadClientPanelsTheFormLacks(benchmark::State& state) { LoadPanelsTheFormLacks(state, TPanelsShape::Client); }
BENCHMARK(BM_LoadClientPanelsTheFormLacks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadTabPanelsTheFormLacks(benchmark::State& state) { LoadPanelsTheFormLacks(state, TPanelsShape::Tabs); }
BENCHMARK(BM_LoadTabPanelsTheFormLacks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Docked to a side, each panel goes first along its edge: aligned one by one, each moved all
// those before it (3,000 took about 3 s); the load holds the site's alignment and aligns once.
void BM_LoadSidePanelsTheFormLacks(benchmark::State& state) {
  static const TPanelsShape shapes[] = {TPanelsShape::Left, TPanelsShape::Top, TPanelsShape::Right,
                                        TPanelsShape::Bottom, TPanelsShape::Mixed};
  static const char* const names[] = {"left", "top", "right", "bottom", "mixed with the client area"};
  state.SetLabel(names[state.range(1)]);
  LoadPanelsTheFormLacks(state, shapes[state.range(1)]);
}
BENCHMARK(BM_LoadSidePanelsTheFormLacks)
    ->ArgsProduct({{1000, 10000}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond);

// A form holding N dock panels that stand apart (no site, no window): only freeing the form is
// timed.
void BM_FreeFormOfPanels(benchmark::State& state) {
  const int count = int(state.range(0));
  Form();  // the backend
  for (auto _ : state) {
    state.PauseTiming();
    TForm* form = benchheadless::NewForm(600, 400, false);
    for (int i = 0; i < count; ++i) new TdxDockPanel(form);
    state.ResumeTiming();
    form->Free();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(count));
}
BENCHMARK(BM_FreeFormOfPanels)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
