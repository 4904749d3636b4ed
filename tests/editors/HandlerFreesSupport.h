// Handlers that free the control raising them, its parent or its form: a table of cases run
// three times each, once per victim, on a fresh form. After the input the program pumps its
// messages: every case must leave no error, no object held for code under way, the freed
// objects gone (out of their owner's and parent's lists, names free again) and the rest of
// the form working. The sanitizer build sees any freed memory that is touched.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rtl/SysUtils.h"
#include "rtl/Variants.h"
#include "user/WinUser.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace editors_test {

enum class TVictim { Control, Parent, Form };

struct THandlerFreesCase {
  std::string name;
  // Makes the control (owned by the form); the fixture names it and puts it on a panel.
  std::function<TWinControl*(TComponent* owner)> make;
  // Installs the handler that calls `free` (which frees the victim once).
  std::function<void(TWinControl* control, const std::function<void()>& free)> install;
  // The input (or program call) that makes the control raise the handler; `other` is an edit
  // beside it that has the focus first.
  std::function<void(testing_support::THeadlessSession& s, TWinControl* control, TWinControl* other)> act;
};

// A case for a control of type T: `install` and `act` see the control as T.
template <class T>
THandlerFreesCase FreesCase(const std::string& name, std::function<void(T*, const std::function<void()>&)> install,
                            std::function<void(testing_support::THeadlessSession&, T*)> act,
                            std::function<void(T*)> prepare = nullptr) {
  return {name,
          [prepare](TComponent* owner) -> TWinControl* {
            auto* c = new T(owner);
            if (prepare) prepare(c);
            return c;
          },
          [install](TWinControl* c, const std::function<void()>& free) { install(static_cast<T*>(c), free); },
          [act](testing_support::THeadlessSession& s, TWinControl* c, TWinControl*) { act(s, static_cast<T*>(c)); }};
}

class THandlerFreesFixture : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeForms();
    Application->OnException = [this](TObject*, const Exception& e) { errors_.push_back(e.Message()); };
  }
  void TearDown() override {
    Application->OnException = nullptr;
    THeadlessFixture::TearDown();
  }

  void Run(const std::vector<THandlerFreesCase>& cases) {
    for (const THandlerFreesCase& c : cases)
      for (TVictim victim : {TVictim::Control, TVictim::Parent, TVictim::Form}) RunOne(c, victim);
  }

  void RunOne(const THandlerFreesCase& c, TVictim victim) {
    const char* victimName = victim == TVictim::Control ? "the control" : victim == TVictim::Parent ? "its parent" : "the form";
    SCOPED_TRACE(c.name + ", freeing " + victimName);
    errors_.clear();
    auto* form = new TForm(Application);
    TWeakRef<TForm> formRef(form);
    form->SetBounds(100, 100, 420, 320);
    auto* panel = new TPanel(form);
    panel->SetName("Panel");
    panel->SetBounds(0, 0, 400, 240);
    panel->SetParent(form);
    TWinControl* control = c.make(form);
    control->SetName("Subject");
    control->SetBounds(10, 10, 160, 21);
    control->SetParent(panel);
    auto* other = new TEdit(form);
    other->SetName("Other");
    other->SetBounds(10, 250, 120, 21);
    other->SetParent(form);
    form->Show();
    Pump();
    other->SetFocus();
    Pump();
    TWeakRef<TWinControl> alive(control), parent(panel);
    int calls = 0;
    bool goneAtOnce = true;
    c.install(control, [&] {
      if (calls++ > 0) return;
      TObject* freed = victim == TVictim::Control ? static_cast<TObject*>(control)
                       : victim == TVictim::Parent ? static_cast<TObject*>(panel)
                                                   : static_cast<TObject*>(form);
      freed->Free();
      // Gone for every observer at once, whatever code is under way.
      goneAtOnce = (victim != TVictim::Control || !alive) && freed->IsFreed() && control->IsFreed() &&
                   (victim == TVictim::Form || form->FindComponent(victim == TVictim::Control ? "Subject" : "Panel") == nullptr) &&
                   (victim != TVictim::Control || panel->ControlCount() == 0) &&
                   (victim != TVictim::Parent || form->ControlCount() == 1);
    });
    EXPECT_NO_THROW({
      c.act(S(), control, other);
      Pump();
    });
    EXPECT_EQ(calls, 1) << "the handler runs once";
    if (calls == 0) {
      if (TForm* f = formRef.Get()) f->Free();
      Pump();
      return;
    }
    EXPECT_TRUE(goneAtOnce) << "what the handler freed is gone at once";
    EXPECT_FALSE(alive) << "the control is freed once the program is back in its loop";
    EXPECT_EQ(victim != TVictim::Control, !parent) << "its parent goes with it only when freed itself";
    EXPECT_EQ(HeldObjectCount(), 0u);
    EXPECT_TRUE(errors_.empty()) << (errors_.empty() ? String() : errors_.front());
    if (TForm* f = formRef.Get()) {
      // The names are free again and the form goes on working.
      EXPECT_NO_THROW({
        auto* again = new TEdit(f);
        again->SetName("Subject");
        again->SetParent(f);
        again->SetFocus();
        Pump();
      });
      f->Free();
    }
    Pump();
  }

  std::vector<String> errors_;
};

using testing_support::THeadlessSession;

// The cases but those whose names end with one of `names` (events a kind does not raise so).
inline std::vector<THandlerFreesCase> Except(std::vector<THandlerFreesCase> cases, const std::vector<std::string>& names) {
  std::erase_if(cases, [&](const THandlerFreesCase& c) {
    for (const std::string& n : names)
      if (c.name.size() >= n.size() && c.name.compare(c.name.size() - n.size(), n.size(), n) == 0) return true;
    return false;
  });
  return cases;
}

inline void FocusAndType(THeadlessSession& s, TWinControl* c, const String& text) {
  c->SetFocus();
  s.Pump();
  s.TypeText(text);
}

// The events every text-like edit raises while the user types (`typed`, which the kind
// accepts), presses keys, clicks, enters and leaves, and while the program sets its value
// (`value`, another than `old`).
template <class T>
std::vector<THandlerFreesCase> TypingCases(const std::string& kind, const std::function<void(T*)>& prepare = nullptr,
                                           const String& typed = "ab", const Variant& value = Variant(String("x")),
                                           const Variant& old = Variant(String("old"))) {
  using TFree = std::function<void()>;
  using TAct = std::function<void(THeadlessSession&, T*)>;
  const TAct type = [typed](THeadlessSession& s, T* e) { FocusAndType(s, e, typed); };
  const TAct typeAndLeave = [typed](THeadlessSession& s, T* e) {
    FocusAndType(s, e, typed);
    s.PressKey(VK_TAB);
  };
  const TAct typeAndEnter = [typed](THeadlessSession& s, T* e) {
    FocusAndType(s, e, typed);
    s.PressKey(VK_RETURN);
  };
  const TAct click = [](THeadlessSession& s, T* e) { s.Click(e->Handle(), POINT{20, 10}); };
  const TAct setValue = [value](THeadlessSession&, T* e) { e->SetEditValue(value); };
  return {
      FreesCase<T>(kind + " OnChange, typing", [](T* e, const TFree& f) { e->Properties()->OnChange = [f](TObject*) { f(); }; },
                   type, prepare),
      FreesCase<T>(kind + " OnChange, a value set by the program",
                   [](T* e, const TFree& f) { e->Properties()->OnChange = [f](TObject*) { f(); }; }, setValue, prepare),
      FreesCase<T>(kind + " OnEditValueChanged, typing and leaving",
                   [](T* e, const TFree& f) { e->Properties()->OnEditValueChanged = [f](TObject*) { f(); }; },
                   typeAndLeave, prepare),
      FreesCase<T>(kind + " OnEditValueChanged, a value set by the program",
                   [](T* e, const TFree& f) { e->Properties()->OnEditValueChanged = [f](TObject*) { f(); }; },
                   setValue, prepare),
      FreesCase<T>(kind + " OnChange, Escape restoring the value",
                   [old](T* e, const TFree& f) {
                     e->SetEditValue(old);
                     e->Properties()->OnChange = [f](TObject*) { f(); };
                   },
                   [typed](THeadlessSession& s, T* e) {
                     FocusAndType(s, e, typed);
                     s.PressKey(VK_ESCAPE);
                   },
                   prepare),
      FreesCase<T>(kind + " OnValidate, leaving",
                   [](T* e, const TFree& f) {
                     e->Properties()->OnValidate = [f](TObject*, Variant&, String&, bool&) { f(); };
                   },
                   typeAndLeave, prepare),
      FreesCase<T>(kind + " OnValidate, Enter",
                   [](T* e, const TFree& f) {
                     e->Properties()->SetValidateOnEnter(true);
                     e->Properties()->OnValidate = [f](TObject*, Variant&, String&, bool&) { f(); };
                   },
                   typeAndEnter, prepare),
      FreesCase<T>(kind + " OnValidate raising an error, leaving",
                   [](T* e, const TFree& f) {
                     e->Properties()->OnValidate = [f](TObject*, Variant&, String& text, bool& error) {
                       f();
                       error = true;
                       text = "no";
                     };
                   },
                   typeAndLeave, prepare),
      FreesCase<T>(kind + " OnEditing", [](T* e, const TFree& f) { e->OnEditing = [f](TObject*, bool&) { f(); }; }, type, prepare),
      FreesCase<T>(kind + " OnKeyDown", [](T* e, const TFree& f) { e->OnKeyDown = [f](TObject*, Word&, TShiftState) { f(); }; },
                   type, prepare),
      FreesCase<T>(kind + " OnKeyPress", [](T* e, const TFree& f) { e->OnKeyPress = [f](TObject*, char32_t&) { f(); }; }, type,
                   prepare),
      FreesCase<T>(kind + " OnKeyUp", [](T* e, const TFree& f) { e->OnKeyUp = [f](TObject*, Word&, TShiftState) { f(); }; }, type,
                   prepare),
      FreesCase<T>(kind + " OnKeyDown, Enter",
                   [](T* e, const TFree& f) { e->OnKeyDown = [f](TObject*, Word&, TShiftState) { f(); }; },
                   [](THeadlessSession& s, T* e) {
                     e->SetFocus();
                     s.Pump();
                     s.PressKey(VK_RETURN);
                   },
                   prepare),
      FreesCase<T>(kind + " OnAfterKeyDown",
                   [](T* e, const TFree& f) { e->OnAfterKeyDown = [f](TObject*, Word&, TShiftState) { f(); }; },
                   [](THeadlessSession& s, T* e) {
                     e->SetFocus();
                     s.Pump();
                     s.PressKey(VK_PRIOR);
                   },
                   prepare),
      FreesCase<T>(kind + " OnEnter", [](T* e, const TFree& f) { e->OnEnter = [f](TObject*) { f(); }; }, click, prepare),
      FreesCase<T>(kind + " OnExit", [](T* e, const TFree& f) { e->OnExit = [f](TObject*) { f(); }; }, typeAndLeave, prepare),
      FreesCase<T>(kind + " OnMouseDown",
                   [](T* e, const TFree& f) {
                     e->OnMouseDown = [f](TObject*, TMouseButton, TShiftState, Integer, Integer) { f(); };
                   },
                   click, prepare),
      FreesCase<T>(kind + " OnMouseUp",
                   [](T* e, const TFree& f) {
                     e->OnMouseUp = [f](TObject*, TMouseButton, TShiftState, Integer, Integer) { f(); };
                   },
                   click, prepare),
      FreesCase<T>(kind + " OnDblClick", [](T* e, const TFree& f) { e->OnDblClick = [f](TObject*) { f(); }; },
                   [](THeadlessSession& s, T* e) { s.DoubleClick(e->Handle(), POINT{20, 10}); }, prepare),
      FreesCase<T>(kind + " OnChange, pasting",
                   [](T* e, const TFree& f) { e->Properties()->OnChange = [f](TObject*) { f(); }; },
                   [typed](THeadlessSession& s, T* e) {
                     s.Backend().SetClipboardText(typed);
                     e->SetFocus();
                     s.Pump();
                     s.PressKey('V', false, true);
                   },
                   prepare),
  };
}

}  // namespace editors_test
