// Random call sequences over a form of edits: typing, keys, clicks, Tab, drop-downs opened and
// closed, values set by the program, edits made, freed (their names taken again), made read-only,
// and the panel and the form freed; the edits' handlers (changes, values, focus, keys, buttons,
// drop-downs) take the same steps while the edits run. After every step, back in the message
// loop: what was freed is gone (out of the lists, its name free), the form and the panel list
// exactly the edits left, each edit shows the value the program last gave it (unless the user
// typed since), nothing is held for code under way and no error was raised. The sanitizer
// build sees any freed edit that is touched.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editors/cxButtonEdit.h"
#include "editors/cxComboBox.h"
#include "editors/cxMaskEdit.h"
#include "editors/cxTextEdit.h"
#include "tests/editors/HandlerFreesSupport.h"
#include "tests/support/RandomRun.h"
#include "tests/support/SequenceSeeds.h"
#include "user/WinUser.h"

using namespace korvan;

namespace {

class EditorsCallSequenceTest : public editors_test::THandlerFreesFixture {
 protected:
  void SetUp() override {
    THandlerFreesFixture::SetUp();
    InitializeCxButtonEdit();
    InitializeCxComboBox();
    InitializeCxMaskEdit();
  }
};

// The reference: the edits there are, where they sit and the value the program gave each.
struct TSlot {
  String name;
  TWeakRef<TcxCustomEdit> edit;
  bool onPanel = false;
  std::optional<String> value;  // none once the user may have changed it
};

TEST_F(EditorsCallSequenceTest, RandomFreesAndChangesWithHandlersThatDoTheSame) {
  const testing_support::TSequenceSeeds seeds = testing_support::SequenceSeeds(1, 40, 60);
  std::vector<unsigned> seedList;
  for (unsigned seed = seeds.First; seed < seeds.First + unsigned(seeds.Count); ++seed) seedList.push_back(seed);
  // Seeds of fresh runs that found a fault, each failing on the code before its mend: 22798710,
  // a lookup step's change events raised after a handler freed the edit's panel.
  if (seeds.First == 1) seedList.push_back(22798710u);
  for (unsigned seed : seedList) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto runSeed = [&] {
      TWeakRef<TForm> form;
      TWeakRef<TPanel> panel;
      std::vector<TSlot> slots;
      std::vector<TWeakRef<TObject>> freed;
      std::vector<String> freeNames;
      int made = 0, text = 0, step = 0;
      std::function<void(TcxCustomEdit*)> install;

      // Forgets what a free took with it (an edit, the panel's edits, the form's).
      auto forget = [&] {
        std::erase_if(slots, [](const TSlot& s) { return !s.edit || s.edit->IsFreed(); });
      };
      // The names of the edits a freed panel took with it, free once the program is idle (the
      // edits stay their form's components until the panel goes).
      std::vector<String> pendingNames;
      auto freeObject = [&](TObject* victim) {
        freed.emplace_back(victim);
        for (const TSlot& s : slots)
          if (s.edit.Get() == victim) freeNames.push_back(s.name);
          else if (victim == panel.Get() && s.onPanel) pendingNames.push_back(s.name);
        auto* component = dynamic_cast<TComponent*>(victim);
        const String name = component ? component->Name() : String();
        TWeakRef<TObject> ref(victim);
        victim->Free();
        // Gone at once for every observer, whatever is under way (kept whole while in use).
        EXPECT_TRUE(!ref || ref->IsFreed());
        if (TForm* f = form.Get(); f && victim != f && !f->IsFreed()) {
          EXPECT_EQ(f->FindComponent(name), nullptr) << name;
        }
        forget();
      };
      auto makeForm = [&] {
        auto* f = new TForm(Application);
        f->SetBounds(100, 100, 420, 320);
        auto* p = new TPanel(f);
        p->SetName("Panel");
        p->SetBounds(0, 0, 400, 160);
        p->SetParent(f);
        form = f;
        panel = p;
        slots.clear();
        freeNames.clear();
        pendingNames.clear();
        f->Show();
      };
      auto makeEdit = [&](int kind, bool onPanel) {
        TForm* f = form.Get();
        if (!f || f->IsFreed() || slots.size() >= 6) return;
        TPanel* p = panel.Get();
        if (onPanel && (!p || p->IsFreed())) onPanel = false;
        TcxCustomEdit* e;
        switch (kind) {
          case 0: e = new TcxTextEdit(f); break;
          case 1: e = new TcxButtonEdit(f); break;
          case 2: {
            auto* c = new TcxComboBox(f);
            for (const char* item : {"apple", "banana", "cherry"}) c->ActiveProperties()->Items()->Add(item);
            e = c;
            break;
          }
          default: e = new TcxMaskEdit(f); break;
        }
        // A name a freed edit had, when there is one: it is free again.
        String name;
        if (!freeNames.empty()) {
          name = freeNames.back();
          freeNames.pop_back();
        } else {
          name = "Edit" + IntToStr(++made);
        }
        e->SetName(name);
        const Integer row = Integer(slots.size());
        e->SetBounds(10 + (row % 2) * 200, 10 + (row / 2) * 26 + (onPanel ? 0 : 170), 160, 21);
        e->SetParent(onPanel ? static_cast<TWinControl*>(p) : f);
        slots.push_back({name, TWeakRef<TcxCustomEdit>(e), onPanel, String()});
        install(e);
      };
      auto pickEdit = [&](testing_support::TRandomRun& run) -> TcxCustomEdit* {
        forget();
        return slots.empty() ? nullptr : slots[std::size_t(run.Pick(Integer(slots.size())))].edit.Get();
      };
      auto slotOf = [&](TcxCustomEdit* e) -> TSlot* {
        for (TSlot& s : slots)
          if (s.edit.Get() == e) return &s;
        return nullptr;
      };
      // The user changes what the focused edit holds, or an open list.
      auto userTouches = [&] {
        for (TSlot& s : slots) {
          auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(s.edit.Get());
          if (s.edit && (s.edit->Focused() || (dropDown && dropDown->DroppedDown()))) s.value.reset();
        }
      };
      auto focusable = [](TcxCustomEdit* e) { return e && !e->IsFreed() && e->HandleAllocated() && e->CanFocus(); };

      // A step of the user's is under way: the keys go to whichever edit has the focus.
      bool userStep = false;
      testing_support::TRandomRun* runPtr = nullptr;
      testing_support::TRandomRun run(seed, 6, [&](int kind) {
        TForm* f = form.Get();
        if (!f || f->IsFreed()) {
          if (kind >= 6) makeForm();
          return;
        }
        TcxCustomEdit* e = pickEdit(*runPtr);
        const bool wasUserStep = userStep;
        userStep = userStep || kind >= 6;
        Finally endUserStep{[&] { userStep = wasUserStep; }};
        switch (kind) {
          case 0:  // free an edit (the sender too, in a handler)
            if (e) freeObject(e);
            break;
          case 1:  // a value set by the program
            if (e) {
              const String v = "v" + IntToStr(++text);
              // (Keys still to come in a step of the user's may change it.)
              if (TSlot* s = slotOf(e)) s->value = userStep ? std::nullopt : std::optional<String>(v);
              e->SetEditValue(Variant(v));
            }
            break;
          case 2:  // read-only or not
            if (e) e->Properties()->SetReadOnly(runPtr->Pick(3) == 0);
            break;
          case 3:  // a new edit
            makeEdit(runPtr->Pick(4), runPtr->Pick(2) == 0);
            break;
          case 4:  // the panel, or now and then the form, freed
            if (runPtr->Pick(4) == 0) freeObject(f);
            else if (TPanel* p = panel.Get(); p && !p->IsFreed()) freeObject(p);
            break;
          case 5:  // the focus moved by the program
            if (focusable(e)) e->SetFocus();
            break;
          case 6:  // typing into an edit
            if (focusable(e)) {
              e->SetFocus();
              Pump();
              userTouches();
              S().TypeText(runPtr->Pick(2) == 0 ? "ab" : "c");
            }
            break;
          case 7: {  // a key: Tab, Enter, Escape, Down, Alt+Down (a drop-down opens or closes)
            userTouches();
            const struct {
              Word key;
              bool alt;
            } keys[] = {{VK_TAB, false}, {VK_RETURN, false}, {VK_ESCAPE, false}, {VK_DOWN, false}, {VK_DOWN, true}};
            const auto& k = keys[runPtr->Pick(5)];
            S().PressKey(k.key, false, false, k.alt);
            break;
          }
          case 8:  // a click on an edit, or on its button
            if (focusable(e)) {
              userTouches();
              const bool onButton = runPtr->Pick(2) == 0;
              S().Click(e->Handle(), onButton ? POINT{e->Width() - 6, e->Height() / 2} : POINT{20, 10});
              userTouches();
            }
            break;
          case 9:  // a new form when there is none, else a new edit
            makeEdit(runPtr->Pick(4), runPtr->Pick(2) == 0);
            break;
        }
      });
      runPtr = &run;
      // Every handler an edit raises may take a step.
      install = [&](TcxCustomEdit* e) {
        auto handler = [&run](TObject*) { run.Handler(); };
        // What changes while the user acts may be the user's doing.
        auto changed = [&run, &userStep, &slotOf](TObject* sender) {
          if (TSlot* s = userStep ? slotOf(dynamic_cast<TcxCustomEdit*>(sender)) : nullptr) s->value.reset();
          run.Handler();
        };
        e->Properties()->OnChange = changed;
        e->Properties()->OnEditValueChanged = changed;
        // An edit the focus enters may get the user's keys.
        e->OnEnter = [&run, &userTouches](TObject*) {
          userTouches();
          run.Handler();
        };
        e->OnExit = handler;
        e->OnKeyDown = [&run](TObject*, Word&, TShiftState) { run.Handler(); };
        e->OnEditing = [&run](TObject*, bool&) { run.Handler(); };
        if (auto* b = dynamic_cast<TcxButtonEdit*>(e)) b->Properties()->OnButtonClick = [&run](TObject*, Integer) { run.Handler(); };
        if (auto* c = dynamic_cast<TcxComboBox*>(e)) {
          c->ActiveProperties()->OnCloseUp = handler;
          c->ActiveProperties()->OnPopup = handler;
        }
      };
      makeForm();
      for (int i = 0; i < 4; ++i) makeEdit(i, i % 2 == 0);
      Pump();
      // The handlers' steps are the program's (kinds 0 to 5); the test takes input steps too.
      run.Run(seeds.Steps, 10, [] {}, [&] {
        ++step;
        SCOPED_TRACE("step " + std::to_string(step));
        Pump();
        forget();
        freeNames.insert(freeNames.end(), pendingNames.begin(), pendingNames.end());
        pendingNames.clear();
        for (const TWeakRef<TObject>& o : freed) EXPECT_FALSE(o) << "what was freed is gone once the program is idle";
        EXPECT_EQ(HeldObjectCount(), 0u);
        EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? String() : errors_.front());
        errors_.clear();
        TForm* f = form.Get();
        if (!f) {
          EXPECT_TRUE(slots.empty());
          return;
        }
        TPanel* p = panel.Get();
        Integer onPanel = 0;
        for (const TSlot& s : slots) {
          TcxCustomEdit* e = s.edit.Get();
          ASSERT_NE(e, nullptr);
          EXPECT_EQ(f->FindComponent(s.name), e) << s.name;
          EXPECT_EQ(e->Parent(), s.onPanel ? static_cast<TWinControl*>(p) : f) << s.name;
          if (s.onPanel) ++onPanel;
          if (s.value && !e->Focused()) {
            EXPECT_EQ(VarToStr(e->EditValue()), *s.value) << s.name;
          }
        }
        EXPECT_EQ(f->ComponentCount(), Integer(slots.size()) + (p ? 1 : 0));
        if (p) {
          EXPECT_EQ(p->ControlCount(), onPanel);
        }
        EXPECT_EQ(f->ControlCount(), Integer(slots.size()) - onPanel + (p ? 1 : 0));
      });
      if (TForm* f = form.Get()) f->Free();
      Pump();
    };
    EXPECT_NO_THROW(runSeed());
    if (HasFailure()) break;
  }
}

}  // namespace
