// The parts of freed editors raise no event: a check box's glyph, an edit button's glyph and a
// text edit's lookup items, each heard by the properties that hold it.
#include <gtest/gtest.h>

#include "editors/cxButtonEdit.h"
#include "editors/cxCheckBox.h"
#include "editors/cxTextEdit.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/PartEvents.h"

using namespace korvan;

namespace {

using testing_support::CountAlongsideTheOwnersHook;
using testing_support::TPartEvent;
using TRaised = std::function<void()>;

// Each case creates an editor without an owner, takes one of its parts, hooks a counter onto that
// part's OnChange next to the handler the owner has set there, and returns the editor. The closure
// stored in raise captures the part's pointer and not the editor, so the helper can change the
// part apart from the editor that held it.
class EditorPartsHandlerFreesTest : public testing_support::THeadlessFixture {};

TEST_F(EditorPartsHandlerFreesTest, ThePartsOfAFreedEditorRaiseNoEvent) {
  testing_support::ExpectNoEventFromPartsOfAFreedObject({
      {"TBitmap",
       [](const TRaised& raised, TRaised& raise) {
         auto* box = new TcxCheckBox(nullptr);
         TBitmap* glyph = box->Properties()->Glyph();
         CountAlongsideTheOwnersHook(glyph->OnChange, raised);
         // The width grows by one on each call, so the new size differs from the current one and
         // the change is a real one.
         raise = [glyph] { glyph->SetSize(glyph->Width() + 1, 1); };
         return box;
       }},
      {"TBitmap",
       [](const TRaised& raised, TRaised& raise) {
         auto* edit = new TcxButtonEdit(nullptr);
         TBitmap* glyph = edit->Properties()->Buttons()->AddButton()->Glyph();
         CountAlongsideTheOwnersHook(glyph->OnChange, raised);
         raise = [glyph] { glyph->SetSize(glyph->Width() + 1, 1); };
         return edit;
       }},
      {"TStringList",
       [](const TRaised& raised, TRaised& raise) {
         auto* edit = new TcxTextEdit(nullptr);
         TStringList* items = edit->Properties()->LookupItems();
         CountAlongsideTheOwnersHook(items->OnChange, raised);
         raise = [items] { items->Add("item"); };
         return edit;
       }},
  });
}

}  // namespace
