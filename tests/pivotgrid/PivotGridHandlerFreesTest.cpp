// Handlers of the pivot grid that free or change what the grid is using while it builds, lays
// out or paints: a field (the one the handler is about, or another), the grid, its form; the
// layout and the data set. A freed field is gone for everyone at once (out of the grid's list,
// its name free), the grid goes on with what it had and shows the new state afterwards.
#include "PivotGridViewFixture.h"

#include <functional>

#include "rtl/SysUtils.h"

using namespace korvan;

using namespace pivot_fixture;

namespace {

// The handlers that run while the grid builds (OnCompare), lays out (a data field's display
// text and custom summary) or paints (custom draw), each set to call `act` once.
struct THandlerRoad {
  const char* name;
  std::function<void(TShownPivot&, const std::function<void()>& act)> install;
};

const THandlerRoad kBuildAndPaintRoads[] = {
    {"OnCompare during the build",
     [](TShownPivot& s, const std::function<void()>& act) {
       s.grid->OnCompare = [act](TcxCustomPivotGrid*, TcxPivotGridField*, const Variant&, const Variant&, int&) {
         act();
       };
       s.grid->DataChanged();
     }},
    {"a data field's OnCalculateCustomSummary",
     [](TShownPivot& s, const std::function<void()>& act) {
       s.amount->OnCalculateCustomSummary = [act](TcxPivotGridField*, TcxPivotGridCrossCellSummary* summary) {
         summary->SetValue(stCustom, 1);
         act();
       };
       s.amount->SetSummaryType(stCustom);
     }},
    {"a data field's OnGetDisplayText",
     [](TShownPivot& s, const std::function<void()>& act) {
       s.amount->OnGetDisplayText = [act](TcxPivotGridField*, TcxPivotGridDataCellViewInfo*, String&) { act(); };
       s.grid->LayoutChanged();
     }},
    {"OnCustomDrawCell",
     [](TShownPivot& s, const std::function<void()>& act) {
       s.grid->OnCustomDrawCell = [act](TcxCustomPivotGrid*, TcxCanvas*, TcxPivotGridDataCellViewInfo*, bool&) {
         act();
       };
       s.grid->Invalidate();
     }},
};

// The fields of the shown grid a handler frees.
struct TFreedFields {
  const char* name;
  std::function<std::vector<TcxPivotGridField*>(TShownPivot&)> fields;
};

const TFreedFields kFreedFields[] = {
    {"the data field", [](TShownPivot& s) { return std::vector<TcxPivotGridField*>{s.amount}; }},
    {"a row field", [](TShownPivot& s) { return std::vector<TcxPivotGridField*>{s.city}; }},
    {"the column field", [](TShownPivot& s) { return std::vector<TcxPivotGridField*>{s.year}; }},
    {"every field", [](TShownPivot& s) { return std::vector<TcxPivotGridField*>{}; }},
};

// A handler that runs while the grid builds, lays out or paints frees a field: the field is out
// of the grid's list and its name is free at once (a new field takes it in the handler), the
// handler's own loop over the fields ends, and the grid then shows the fields that are left as
// a grid that never had the freed ones. (RemoveField cleared the trees and cells under the code
// that was using them.)
TEST(PivotGridHandlerFreesTest, AHandlerFreesAFieldWhileTheGridBuildsLaysOutOrPaints) {
  for (const THandlerRoad& road : kBuildAndPaintRoads)
    for (const TFreedFields& freed : kFreedFields) {
      SCOPED_TRACE(String(road.name) + " frees " + freed.name);
      String expected;
      {
        // The grid that never had the fields, with the same handlers.
        TShownPivot reference;
        road.install(reference, [] {});
        std::vector<TcxPivotGridField*> gone = freed.fields(reference);
        if (gone.empty())
          while (reference.grid->FieldCount() > 0) reference.grid->Fields(0)->Free();
        for (TcxPivotGridField* f : gone) f->Free();
        reference.session.Pump();
        expected = reference.Table();
      }
      TShownPivot s;
      std::vector<TcxPivotGridField*> gone = freed.fields(s);
      int calls = 0;
      std::vector<TWeakRef<TcxPivotGridField>> refs;
      road.install(s, [&] {
        if (calls++ > 0) return;
        const int before = s.grid->FieldCount();
        if (gone.empty()) {
          for (int i = 0; i < s.grid->FieldCount(); ++i) refs.emplace_back(s.grid->Fields(i));
          // Ends: each field leaves the list as it is freed.
          while (s.grid->FieldCount() > 0) s.grid->Fields(0)->Free();
          EXPECT_EQ(s.grid->FieldCount(), 0);
        } else {
          for (TcxPivotGridField* f : gone) {
            const String name = f->Name();
            refs.emplace_back(f);
            f->Free();
            EXPECT_EQ(s.grid->IndexOfField(f), -1);
            EXPECT_EQ(s.owner.FindComponent(name), nullptr);
            // The name is free: a component of the name may be made at once.
            auto* other = new TComponent(&s.owner);
            EXPECT_NO_THROW(other->SetName(name));
            other->Free();
          }
          EXPECT_EQ(s.grid->FieldCount(), before - int(gone.size()));
        }
        for (const auto& r : refs) EXPECT_FALSE(r);
      });
      s.session.Pump();
      EXPECT_GE(calls, 1);
      for (const auto& r : refs) EXPECT_FALSE(r);
      EXPECT_EQ(s.Table(), expected);
      s.grid->Invalidate();
      s.session.Pump();
    }
}

}  // namespace
