// The filter builder dialog driven through the headless backend: its first place, texts and
// remembered bounds; Apply, Cancel and OK by clicks; an unfinished condition refused; Save As
// and Open of filter files (one criteria stream, version 3 with item names, read back by a link
// whose items are in another order); a file that cannot be opened or holds a value of the wrong
// shape; Esc with an open drop-down; and its sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "editors-extra/cxFilterControlDialog.h"
#include "editors/cxComboBox.h"
#include "editors/cxTextEdit.h"
#include "rtl/SysUtils.h"
#include "tests/support/HeadlessFixture.h"

using namespace korvan;

namespace {

// Runs the filter builder against a small in-memory link and checks what reaches the link's
// criteria, the files and the message boxes. The dialog call blocks in its modal loop, so a show
// hook queues steps that run while the loop waits, and those steps click buttons or change rows.
// File dialogs and message boxes are answered by hooks that take paths from a queue and record
// texts. Steps copy what they see into locals of the test, which are checked after the dialog has
// closed.
class TLinkItem : public TObject {};

// Declared ahead because the criteria points to its link while the link holds the criteria by
// value.
class TBuilderLink;

// The link's criteria: item links streamed by their index and name in the link.
class TLinkCriteria : public TcxFilterCriteria {
 public:
  // The pointer is just stored here: the link is still under construction when it passes itself
  // in, so none of its methods may be called yet.
  explicit TLinkCriteria(TBuilderLink* link) : TcxFilterCriteria(nullptr), link_(link) {}
  Integer GetIDByItemLink(TObject* item) override;
  void GetNameByItemLink(TObject* item, String& s) override;
  TObject* GetItemLinkByID(Integer id) override;
  TObject* GetItemLinkByName(const String& name) override;

 private:
  TBuilderLink* link_;
};

// Items named after their captions; `order` lists which of the three items each index is.
class TBuilderLink : public IcxFilterControl {
 public:
  // With order {2, 0, 1}, index 0 is Rep, 1 is Product and 2 is Region. Two links with different
  // orders thus give the same item different indexes but the same name.
  explicit TBuilderLink(std::vector<Integer> order = {0, 1, 2}) : order_(std::move(order)) {}
  TLinkItem items[3];
  // Captions can be changed by a test, while the names in kNames stay fixed, so blanking a caption
  // does not alter the name an item is streamed by.
  String captions[3] = {"Product", "Region", "Rep"};
  TLinkCriteria criteria{this};
  String GetCaption(Integer i) override { return captions[order_[i]]; }
  Integer GetCount() override { return Integer(order_.size()); }
  TcxFilterCriteria* GetCriteria() override { return &criteria; }
  // The result points into items, so an item's address tells which of the three it is whatever the
  // order; ConditionsOf depends on this.
  TObject* GetItemLink(Integer i) override { return &items[order_[i]]; }
  String GetItemLinkName(Integer i) override { return String("col") + kNames[order_[i]]; }
  String GetFieldName(Integer i) override { return kNames[order_[i]]; }
  TcxCustomEditProperties* GetProperties(Integer) override { return &properties_; }
  TcxValueTypeClass GetValueType(Integer) override { return TcxStringValueType::Class(); }

 private:
  static constexpr const char* kNames[3] = {"Product", "Region", "Rep"};
  std::vector<Integer> order_;
  TcxTextEditProperties properties_{nullptr};
};

// The result is the position in the link's order, not in items: with order {2, 0, 1}, items[2]
// gives 0. An item of another link gives -1.
Integer TLinkCriteria::GetIDByItemLink(TObject* item) {
  for (Integer i = 0; i < link_->GetCount(); ++i)
    if (link_->GetItemLink(i) == item) return i;
  return -1;
}
void TLinkCriteria::GetNameByItemLink(TObject* item, String& s) {
  const Integer i = GetIDByItemLink(item);
  s = i < 0 ? String() : link_->GetItemLinkName(i);
}
TObject* TLinkCriteria::GetItemLinkByID(Integer id) {
  return id >= 0 && id < link_->GetCount() ? link_->GetItemLink(id) : nullptr;
}
// The reverse of GetNameByItemLink: "colRep" leads to items[2] in any order that lists it, and an
// unknown name gives null.
TObject* TLinkCriteria::GetItemLinkByName(const String& name) {
  for (Integer i = 0; i < link_->GetCount(); ++i)
    if (link_->GetItemLinkName(i) == name) return link_->GetItemLink(i);
  return nullptr;
}

// Writes the root's operator and then caption:operator number:value for its direct children, such
// as "AND Product:6:a%" for foLike. The casts require a root without nested groups, and the
// subtraction requires items that belong to the given link; passing another link's criteria would
// make the index meaningless.
String ConditionsOf(TcxFilterCriteria& criteria, TBuilderLink& link) {
  String s = criteria.Root()->BoolOperatorKind() == fboAnd ? "AND" : "OR";
  for (Integer i = 0; i < criteria.Root()->ItemCount(); ++i) {
    auto* item = static_cast<TcxFilterCriteriaItem*>(criteria.Root()->Items(i));
    Integer index = static_cast<TLinkItem*>(item->ItemLink()) - link.items;
    s += " " + link.captions[index] + ":" + IntToStr(item->OperatorKind()) + ":" + VarToStr(item->Value());
  }
  return s;
}

// Holds the link with one condition, Product like "a%", and the records that the hooks fill. Tests
// put paths in files before running the dialog.
class FilterBuilderTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeCxFilterControlDialog();
    // The remembered bounds outlive a dialog, so they are reset here; otherwise the placement
    // would depend on which test ran before.
    FilterControlDialogBounds() = TcxFilterControlDialogBounds();
    // Answers at once and keeps the text, so a message box cannot stop the modal loop.
    Application->SetMessageBoxHook([this](const String& text, const String&, UINT) {
      messages.push_back(text);
      return IDOK;
    });
    // Each file dialog consumes one queued path as if the user had picked it. With the queue empty
    // it counts as cancelled, though its title is still recorded.
    SetFileDialogHook([this](TOpenDialog* d) {
      fileDialogs.push_back(d->Title());
      if (files.empty()) return false;
      d->SetFileName(files.front());
      files.erase(files.begin());
      return true;
    });
    link.criteria.Root()->AddItem(&link.items[0], foLike, "a%", "a%");
  }
  // The message box and file dialog hooks capture this fixture, so they are removed before it is
  // destroyed.
  void TearDown() override {
    SetDialogShowHook(nullptr);
    SetFileDialogHook(nullptr);
    Application->SetMessageBoxHook(nullptr);
    THeadlessFixture::TearDown();
  }
  void Click(TWinControl* c) { S().Click(c->Handle(), {c->Width() / 2, c->Height() / 2}); }
  // Runs the builder; each step runs at one wait of its modal loop, in order.
  bool Run(TBuilderLink& on, std::vector<std::function<void(TfmFilterControlDialog*)>> steps) {
    // The idle callbacks run after this hook has returned, so each takes its own copy of the step
    // and the dialog pointer. They are queued in the order given, one callback for each step.
    SetDialogShowHook([&, steps](TCustomForm* d) {
      auto* dialog = static_cast<TfmFilterControlDialog*>(d);
      for (const auto& step : steps) S().Backend().OnIdle([step, dialog] { step(dialog); });
    });
    // The result is true when the dialog closes by OK and false on Cancel or Esc. The callback
    // counts applies and is never reset by Run, so applied adds up over several runs in one test.
    const bool ok = ExecuteFilterControlDialog(&on, nullptr, clDefault, [this] { ++applied; }, nullptr, String(), nullptr);
    SetDialogShowHook(nullptr);
    return ok;
  }
  // The cast is valid only when the last row is a condition, as it is right after AddCondition on
  // a flat filter; with no conditions the last row would be the root group.
  static TcxConditionViewInfo* LastCondition(TfmFilterControlDialog* d) {
    return static_cast<TcxConditionViewInfo*>(d->FilterControl()->RowList().back());
  }
  // The item texts of the condition rows, each followed by ";".
  static String ConditionItems(TfmFilterControlDialog* d) {
    String rows;
    for (TcxCustomRowViewInfo* r : d->FilterControl()->RowList())
      if (!r->IsGroup()) rows += static_cast<TcxConditionViewInfo*>(r)->ItemText() + ";";
    return rows;
  }
  // A new condition on the first item, "like" the value.
  static void AddLike(TfmFilterControlDialog* d, const String& value) {
    // Only the value is set here. The item and the operator are those a new condition starts with,
    // which the expected "Product:6:b%" confirms.
    d->FilterControl()->AddCondition();
    LastCondition(d)->Values()[0] = TcxValueInfo{Variant(value), value};
  }
  // The process id keeps test processes that run side by side from sharing a file. For
  // "missing/none.flt" it goes in front of the directory name, so the path lies in a directory
  // that nobody creates.
  String TempFile(const String& name) {
    return (std::filesystem::path(testing::TempDir()) / (IntToStr(Integer(getpid())) + "_" + name)).string();
  }

  TBuilderLink link;
  std::vector<String> messages, fileDialogs, files;
  Integer applied = 0;
};

TEST_F(FilterBuilderTest, FirstPlaceTextsAndRememberedBounds) {
  TRect first, screen;
  String caption, buttons, open, save;
  bool icon = false, rows = false;
  // The step copies texts and flags out while the dialog is alive, since the checks below run
  // after the call has returned.
  EXPECT_FALSE(Run(link, {[&](TfmFilterControlDialog* d) {
                 first = d->BoundsRect();
                 screen = Screen->WorkAreaRect();
                 caption = d->Caption();
                 buttons = d->btOpen->Caption() + "|" + d->btSave->Caption() + "|" + d->btApply->Caption() + "|" +
                           d->btOk->Caption() + "|" + d->btCancel->Caption() + "|" + d->btOpen->Hint() + "|" +
                           d->btSave->Hint();
                 open = d->OpenDialog->Title() + "|" + d->OpenDialog->DefaultExt() + "|" + d->OpenDialog->Filter();
                 save = d->SaveDialog->Title() + "|" + d->SaveDialog->DefaultExt() + "|" + d->SaveDialog->Filter();
                 icon = !d->Icon()->Empty();
                 // The form's face name resolves through the platform's font substitution.
                 EXPECT_EQ(d->Font()->Name(), "MS Sans Serif");
                 EXPECT_EQ(GetFontFamilyName(d->Font()->Handle()), "Liberation Sans");
                 // The two rows are the root group and the fixture's condition.
                 rows = d->FilterControl()->RowCount() == 2 && d->FilterControl()->Align() == alClient;
                 EXPECT_EQ(d->ClientWidth(), 552);
                 EXPECT_EQ(d->ClientHeight(), 316);
                 // Left 30, top 40, width 600 and height 400 make the rectangle (30, 40, 630, 440)
                 // that the second opening must show.
                 d->SetBounds(30, 40, 600, 400);
                 Click(d->btCancel);
               }}));
  EXPECT_EQ(caption, "Filter builder - [untitled.flt]");
  EXPECT_EQ(buttons, "&Open...|&Save As...|&Apply|OK|Cancel|Open|Opens an existing filter|"
                     "Save As|Saves the active filter with a new name");
  EXPECT_EQ(open, "Open an existing filter|flt|Filters (*.flt)|*.flt");
  EXPECT_EQ(save, "Save the active filter to file|flt|Filters (*.flt)|*.flt");
  EXPECT_TRUE(icon);
  EXPECT_TRUE(rows);
  // Centred in the work area, not the whole screen: a work area 1000 wide and a dialog 600 wide
  // would give an offset of (1000 - 600) / 2 = 200.
  EXPECT_EQ(first.Left, screen.Left + (screen.Width() - first.Width()) / 2);
  EXPECT_EQ(first.Top, screen.Top + (screen.Height() - first.Height()) / 2);
  // The next opening in the run takes the bounds it had when it closed.
  TRect second;
  Run(link, {[&](TfmFilterControlDialog* d) {
    second = d->BoundsRect();
    Click(d->btCancel);
  }});
  EXPECT_EQ(second, TRect(30, 40, 630, 440));
  // Both runs ended with Cancel, so the criteria still hold the fixture's condition and the apply
  // callback has not run.
  EXPECT_EQ(ConditionsOf(link.criteria, link), "AND Product:6:a%");
  EXPECT_EQ(applied, 0);
}

// A link that is a component reaches the filter control as its link component.
class TComponentBuilderLink : public TComponent, public TBuilderLink {
 public:
  TComponentBuilderLink() : TComponent(nullptr) {}
};

TEST_F(FilterBuilderTest, AComponentLinkBecomesTheControlsLinkComponent) {
  TComponentBuilderLink component;
  component.criteria.Root()->AddItem(&component.items[0], foLike, "a%", "a%");
  TComponent* seen = nullptr;
  Integer rows = 0;
  EXPECT_FALSE(Run(component, {[&](TfmFilterControlDialog* d) {
    seen = static_cast<TcxFilterControl*>(d->FilterControl())->LinkComponent();
    rows = Integer(d->FilterControl()->RowList().size());
    Click(d->btCancel);
  }}));
  // The comparison converts the address to the TComponent base, so it holds whichever way the
  // control came to that base.
  EXPECT_EQ(seen, &component);
  EXPECT_EQ(rows, 2);  // the root group and the link's condition
}

TEST_F(FilterBuilderTest, ApplyThenCancelKeepsWhatWasAppliedOkAppliesAndCloses) {
  bool openAfterApply = false;
  // The second step runs at a later wait of the loop, so reaching it visible shows that Apply did
  // not end the dialog. "never%" is then added to the rows alone, and Cancel drops it without
  // undoing "b%".
  EXPECT_FALSE(Run(link, {[&](TfmFilterControlDialog* d) {
                            AddLike(d, "b%");
                            Click(d->btApply);
                          },
                          [&](TfmFilterControlDialog* d) {
                            openAfterApply = d->Visible();
                            AddLike(d, "never%");
                            Click(d->btCancel);
                          }}));
  EXPECT_TRUE(openAfterApply);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(ConditionsOf(link.criteria, link), "AND Product:6:a% Product:6:b%");
  // The rows start from the applied filter, so they are cleared first and "c%" must be all that
  // remains. The count becomes 2: one Apply in the first run and one OK here.
  EXPECT_TRUE(Run(link, {[&](TfmFilterControlDialog* d) {
    d->FilterControl()->Clear();
    AddLike(d, "c%");
    Click(d->btOk);
  }}));
  EXPECT_EQ(applied, 2);
  EXPECT_EQ(ConditionsOf(link.criteria, link), "AND Product:6:c%");
  // Esc cancels too.
  EXPECT_FALSE(Run(link, {[&](TfmFilterControlDialog* d) {
    // The key goes to the focused window, so the focus is set and pending messages are handled
    // before Esc is pressed.
    d->FilterControl()->SetFocus();
    Pump();
    S().PressKey(VK_ESCAPE);
  }}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(FilterBuilderTest, AnUnfinishedConditionIsRefusedWithTheDialogOpen) {
  // An item without a caption leaves its condition unfinished.
  link.captions[0] = "";
  // The fixture's condition is removed so that the unfinished one is the only condition, and
  // taking it out leaves an empty filter.
  link.criteria.RemoveAllItems();
  bool open = false;
  EXPECT_TRUE(Run(link, {[&](TfmFilterControlDialog* d) {
                           d->FilterControl()->AddCondition();
                           // A failed ASSERT inside a step leaves that step alone; the steps after
                           // it and the rest of the test still run.
                           ASSERT_FALSE(d->FilterControl()->AllRowsReady());
                           Click(d->btApply);
                           Click(d->btOk);
                           Click(d->btSave);
                         },
                         [&](TfmFilterControlDialog* d) {
                           open = d->Visible();
                           d->FilterControl()->Remove();
                           Click(d->btOk);
                         }}));
  EXPECT_TRUE(open);
  // Apply, OK and Save As are each refused with one message, which makes three.
  ASSERT_EQ(messages.size(), 3u);
  for (const String& m : messages) EXPECT_EQ(m, "A condition is unfinished: complete or remove it.");
  // Save As checks the rows before asking for a name, so no file dialog was shown. The single
  // apply comes from the last OK, once the row is gone, and it stores an empty filter.
  EXPECT_TRUE(fileDialogs.empty());
  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(link.criteria.IsEmpty());
}

TEST_F(FilterBuilderTest, SaveAsWritesOneStreamThatOpenReadsBackByItemNames) {
  const String path = TempFile("saved.flt");
  // A file left by an earlier run could make the test pass without anything being saved.
  std::filesystem::remove(path);
  String caption;
  files = {path};
  link.criteria.Root()->AddItem(&link.items[2], foNotEqual, "Lee", "Lee");
  // The dialog is cancelled after saving, so the file is written from the rows with no need to
  // apply them first.
  EXPECT_FALSE(Run(link, {[&](TfmFilterControlDialog* d) { Click(d->btSave); },
                          [&](TfmFilterControlDialog* d) {
                            caption = d->Caption();
                            Click(d->btCancel);
                          }}));
  EXPECT_EQ(caption, "Filter builder - [" + path + "]");
  ASSERT_EQ(fileDialogs, std::vector<String>{"Save the active filter to file"});
  // One criteria stream, nothing after it.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  {
    // The file is read straight into criteria, without the dialog. The position must then equal
    // the byte count, since leftover bytes would mean something follows the stream.
    TBuilderLink reader;
    TLinkCriteria read(&reader);
    TStringStream stream(bytes);
    read.ReadData(stream);
    EXPECT_EQ(read.LoadedVersion(), 3);
    EXPECT_EQ(stream.Position(), Int64(bytes.size()));
  }
  EXPECT_NE(bytes.find("colRep"), std::string::npos);

  // A link with its items in another order reads the conditions by item names.
  TBuilderLink other({2, 0, 1});
  // The save took the first path off the queue, so it is queued again for Open.
  files = {path};
  String rows;
  EXPECT_TRUE(Run(other, {[&](TfmFilterControlDialog* d) { Click(d->btOpen); },
                          [&](TfmFilterControlDialog* d) {
                            caption = d->Caption();
                            rows = ConditionItems(d);
                            Click(d->btOk);
                          }}));
  EXPECT_EQ(caption, "Filter builder - [" + path + "]");
  EXPECT_EQ(rows, "Product;Rep;");
  // ConditionsOf goes by the place in items, so the captions come out right although this link's
  // order differs.
  EXPECT_EQ(ConditionsOf(other.criteria, other), "AND Product:6:a% Rep:1:Lee");
  EXPECT_TRUE(messages.empty());
  std::filesystem::remove(path);
}

TEST_F(FilterBuilderTest, AFileThatCannotBeOpenedShowsThePlatformErrorAndTheDialogStays) {
  const String missing = TempFile("missing/none.flt");
  files = {missing};
  String caption;
  bool open = false;
  Integer rows = 0;
  EXPECT_FALSE(Run(link, {[&](TfmFilterControlDialog* d) { Click(d->btOpen); },
                          [&](TfmFilterControlDialog* d) {
                            open = d->Visible();
                            caption = d->Caption();
                            rows = d->FilterControl()->RowCount();
                            Click(d->btCancel);
                          }}));
  EXPECT_TRUE(open);
  // The caption and both rows are as before the attempt, so a failed open neither takes over the
  // file name nor clears the filter.
  EXPECT_EQ(caption, "Filter builder - [untitled.flt]");
  EXPECT_EQ(rows, 2);
  ASSERT_EQ(messages.size(), 1u);
  // Only the path is looked for, because the rest of the text comes from the platform.
  EXPECT_NE(messages[0].find(missing), String::npos) << messages[0];
}

TEST_F(FilterBuilderTest, OpenWithoutItemsRaisesTheBuildErrorAndChangesNothing) {
  const String path = TempFile("one.flt");
  {
    // The file is written by a model of its own, and the block closes the stream before the dialog
    // opens the file.
    TcxFilterControlModel model(&link);
    TFileStream file(path, fmCreate);
    model.SaveToStream(file);
  }
  // With no items, GetCount is 0 and no saved condition can find its item.
  TBuilderLink empty(std::vector<Integer>{});
  files = {path};
  String caption;
  Run(empty, {[&](TfmFilterControlDialog* d) { Click(d->btOpen); },
              [&](TfmFilterControlDialog* d) {
                caption = d->Caption();
                Click(d->btCancel);
              }});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Can't build filter from source.");
  EXPECT_EQ(caption, "Filter builder - [untitled.flt]");
  std::filesystem::remove(path);
}

TEST_F(FilterBuilderTest, AFileWithAValueOfTheWrongShapeIsRefusedNamingFileAndCondition) {
  // Saved conditions whose value does not fit the operator: a list for LIKE, a list of one for
  // =, a single value for BETWEEN, a value for IS NULL, IS NOT NULL and a date period. Open
  // shows the file and the condition, and what the dialog and the link held stays: OK applies
  // the filter of before.
  struct Case {
    // Each case gives the operator, a value that does not fit it, and the end of the message,
    // which follows the file name in the box.
    TcxFilterOperatorKind kind;
    Variant value;
    const char* refusal;
  } cases[] = {
      {foLike, VarArrayOf({"a", "b"}),
       "The filter condition \"Region LIKE ('a', 'b')\" has a value of the wrong shape: LIKE takes one value."},
      {foEqual, VarArrayOf({"a"}),
       "The filter condition \"Region = ('a')\" has a value of the wrong shape: = takes one value."},
      {foBetween, "a",
       "The filter condition \"Region BETWEEN 'a'\" has a value of the wrong shape: BETWEEN takes two values."},
      // Opened, the rows showed "equals Rome" while the link's filter text read "Region = 'Rome'"
      // and tested for Null.
      {foIsNull, "Rome",
       "The filter condition \"Region IS NULL 'Rome'\" has a value of the wrong shape: IS NULL takes no value."},
      {foIsNotNull, "Rome",
       "The filter condition \"Region IS NOT NULL 'Rome'\" has a value of the wrong shape: IS NOT NULL takes no "
       "value."},
      // Opened, the value stood in the rows and the link's criteria unseen and was saved again:
      // a date period tests the range of dates it makes.
      {foToday, "Rome",
       "The filter condition \"Region is today 'Rome'\" has a value of the wrong shape: is today takes no value."},
      {foLastTwoWeeks, 14,
       "The filter condition \"Region is last two weeks 14\" has a value of the wrong shape: is last two weeks "
       "takes no value."},
  };
  const String path = TempFile("wrong-shape.flt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    {
      // The file is written through criteria directly, so the misfit value gets into it without
      // passing through the dialog's rows. The valid Rep condition comes first: a load that kept
      // what it had read before the bad condition would show Rep in the rows.
      TLinkCriteria saved(&link);
      saved.SetFormatVersion(3);
      saved.Root()->AddItem(&link.items[2], foEqual, "Lee", "Lee");
      // The display text is "a" in every case, yet the messages show the value itself, such as
      // 'Rome', so they are built from the value.
      saved.Root()->AddItem(&link.items[1], c.kind, c.value, "a");
      // fmCreate replaces the file of the previous case, and the end of the block closes it before
      // Open reads it.
      TFileStream file(path, fmCreate);
      saved.StoreToStream(file);
    }
    // The loop shares one fixture, so messages of the previous case are dropped to let the count
    // of one hold for each.
    messages.clear();
    files = {path};
    String caption, rows;
    EXPECT_TRUE(Run(link, {[&](TfmFilterControlDialog* d) { Click(d->btOpen); },
                           [&](TfmFilterControlDialog* d) {
                             caption = d->Caption();
                             rows = ConditionItems(d);
                             // OK applies whatever the rows hold, so the unchanged criteria below
                             // prove that nothing of the file stayed behind in them.
                             Click(d->btOk);
                           }}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot load the filter file \"" + path + "\". " + c.refusal);
    EXPECT_EQ(caption, "Filter builder - [untitled.flt]");
    EXPECT_EQ(rows, "Product;");
    EXPECT_EQ(ConditionsOf(link.criteria, link), "AND Product:6:a%");
  }
  std::filesystem::remove(path);
}

TEST_F(FilterBuilderTest, EscWithAnOpenDropDownClosesOnlyTheDropDown) {
  bool droppedDown = false, openAfterEsc = false, closedDropDown = false;
  EXPECT_FALSE(Run(link, {[&](TfmFilterControlDialog* d) {
                            TcxCustomFilterControl* c = d->FilterControl();
                            c->SetFocus();
                            // Row 0 is the root group, so row 1 is the fixture's condition;
                            // activating its operator part opens the drop-down.
                            c->FocusRow(c->RowList()[1]);
                            c->SetFocusedPart(fchOperator);
                            c->ActivatePart(false);
                            Pump();
                            droppedDown = c->ComboBox()->DroppedDown();
                            // This Esc is taken by the open drop-down. The second one, pressed at
                            // a later wait with the drop-down closed, reaches the dialog and
                            // cancels it.
                            S().PressKey(VK_ESCAPE);
                          },
                          [&](TfmFilterControlDialog* d) {
                            openAfterEsc = d->Visible();
                            closedDropDown = !d->FilterControl()->ComboBox()->DroppedDown();
                            S().PressKey(VK_ESCAPE);
                          }}));
  EXPECT_TRUE(droppedDown);
  EXPECT_TRUE(openAfterEsc);
  EXPECT_TRUE(closedDropDown);
}

TEST_F(FilterBuilderTest, Sheet) {
  // A nested OR group between two plain conditions puts both row kinds and an indented level in
  // the picture.
  TcxFilterCriteriaItemList* group = link.criteria.Root()->AddItemList(fboOr);
  group->AddItem(&link.items[1], foEqual, "East", "East");
  group->AddItem(&link.items[1], foEqual, "West", "West");
  link.criteria.Root()->AddItem(&link.items[2], foNotLike, "L%", "L%");
  TcxLookAndFeel lookAndFeel(nullptr);
  lookAndFeel.SetKind(lfUltraFlat);
  // The hook is set by hand because Run passes no look and feel; TearDown removes it. The idle
  // callback refers to locals of this test, which stay alive while the modal call below blocks.
  SetDialogShowHook([&](TCustomForm* d) {
    S().Backend().OnIdle([&, d] {
      // Pending messages are handled first, so the picture is taken of a dialog that has had its
      // chance to paint.
      Pump();
      S().Snapshot(d->Handle(), "editors_extra_filter_builder.png");
      Click(static_cast<TfmFilterControlDialog*>(d)->btCancel);
    });
  });
  EXPECT_FALSE(ExecuteFilterControlDialog(&link, &lookAndFeel, clDefault, nullptr, nullptr, String(), nullptr));
}

}  // namespace
