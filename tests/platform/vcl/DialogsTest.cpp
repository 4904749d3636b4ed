// The open and save dialogs on a real folder, driven by keys and clicks, and message dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "VclTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Builds a small folder tree on disk and drives the real open and save dialogs over it. Execute
// blocks while a dialog is up, so a test first hands its actions to Drive, then calls Execute, and
// checks the results once that returns. Drive's show hook queues the actions as idle callbacks,
// which run inside the modal loop and must end by closing the dialog. Locals captured by reference
// in a step therefore have to outlive the Execute call.
class FileDialogTest : public VclFixture {
 protected:
  void SetUp() override {
    VclFixture::SetUp();
    dir_ = fs::path(testing_support::SheetPath("")) / "dialog_folder";
    // Clears what an earlier test left, such as the forty extra files of the wheel test, because
    // other tests compare the exact list and click a row by its index.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    fs::create_directories(dir_ / "Archive");
    fs::create_directories(dir_ / ".hidden");
    // The mix covers each listing rule: upper and lower case extensions, a file the CSV filter
    // drops, one that shows only inside "sub", and a dot file that must stay out of the list.
    for (const char* f : {"b.csv", "A.CSV", "notes.txt", "sub/inner.csv", ".secret.csv"}) std::ofstream(dir_ / f) << "x";
  }
  // Runs `steps` inside the dialog, one per idle moment, and captures the list it showed.
  void Drive(std::vector<std::function<void(TFileDialogForm*)>> steps) {
    // The hook keeps its own copy of the steps, since Drive has returned by the time Execute shows
    // the form.
    SetDialogShowHook([this, steps](TCustomForm* form) {
      auto* f = dynamic_cast<TFileDialogForm*>(form);
      // A failed ASSERT leaves only this lambda, so no steps are queued for a form of another
      // type.
      ASSERT_NE(f, nullptr);
      form_ = f;
      // Taken before any step runs, so it holds the initial list even when a step changes folder.
      shown_ = f->FileList()->Items()->ToVector();
      bool first = true;
      for (auto& step : steps) {
        // Both step and first are captured by value: the action runs after this loop is over, when
        // first has already become false.
        S().Backend().OnIdle([this, f, step, first] {
          if (first) S().Snapshot(f->Handle(), "vcl_open_dialog.png");  // painted by now
          step(f);
        });
        first = false;
      }
    });
  }
  static void Key(int vk) {
    InputKey(vk, true);
    InputKey(vk, false);
  }
  static void Type(const String& s) { InputText(s); }
  fs::path dir_;
  TFileDialogForm* form_ = nullptr;
  std::vector<String> shown_;
};

TEST_F(FileDialogTest, ListsFoldersThenFilesMatchingTheFilter) {
  TOpenDialog d(nullptr);
  d.SetFilter("CSV files (*.csv)|*.csv|All files (*.*)|*.*");
  d.SetInitialDir(dir_.string());
  // A modal dialog: sized by its frame, but its caption has only the close box.
  std::vector<LRESULT> caption;
  // The caption is probed while the window still exists; Escape then cancels, which is why Execute
  // returns false.
  Drive({[&](TFileDialogForm* f) {
    caption = testing_support::CaptionHitsFromTheRight(f->Handle());
    Key(VK_ESCAPE);
  }});
  EXPECT_FALSE(d.Execute());
  // Folders come first with a trailing slash, then files, ordered without regard to case. The dot
  // entries and notes.txt are absent, while A.CSV passes the lower case mask.
  EXPECT_EQ(shown_, (std::vector<String>{"Archive/", "sub/", "A.CSV", "b.csv"}));
  // Read from right to left: the corners answer as sizing borders, and HTCLOSE is the only button
  // between them.
  EXPECT_EQ(caption, (std::vector<LRESULT>{HTTOPRIGHT, HTCAPTION, HTCLOSE, HTCAPTION, HTTOPLEFT}));
}

TEST_F(FileDialogTest, ChoosesAFileByClickingAndOpening) {
  TOpenDialog d(nullptr);
  d.SetFilter("All files (*.*)|*.*");
  d.SetInitialDir(dir_.string());
  // Adding to the current options keeps the defaults set.
  d.SetOptions(d.Options() + ofFileMustExist);
  Drive({
      [this](TFileDialogForm* f) {
        // Click "notes.txt" (the last entry) in the list.
        TRect r = f->FileList()->ItemRect(4);
        POINT p = S().ScreenPoint(f->FileList()->Handle(), {r.Left + 5, r.Top + 3});
        InputMouseMove(p);
        InputMouseButton(kMouseLeft, true, p);
        InputMouseButton(kMouseLeft, false, p);
      },
      [](TFileDialogForm* f) {
        POINT p{5, 5};
        ClientToScreen(f->OkButton()->Handle(), &p);
        InputMouseMove(p);
        InputMouseButton(kMouseLeft, true, p);
        InputMouseButton(kMouseLeft, false, p);
      },
  });
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName(), (dir_ / "notes.txt").string());
  EXPECT_EQ(d.Files()->Count(), 1);
}

// The wheel over the file list scrolls it, also while the name edit has the focus.
TEST_F(FileDialogTest, TheWheelOverTheFileListScrollsItWhereverTheFocusIs) {
  // Makes 44 rows with the two folders, A.CSV and b.csv, so that the list has something to scroll.
  for (int i = 0; i < 40; ++i) std::ofstream(dir_ / ("many" + std::to_string(100 + i) + ".csv")) << "x";
  TOpenDialog d(nullptr);
  d.SetFilter("CSV files (*.csv)|*.csv");
  d.SetInitialDir(dir_.string());
  Integer before = -1, after = -1;
  bool editFocused = false;
  Drive({[&](TFileDialogForm* f) {
    f->NameEdit()->SetFocus();
    editFocused = f->NameEdit()->Focused();
    TListBox* list = f->FileList();
    before = list->TopIndex();
    // One notch towards the user, at the middle of the list; the top row must advance by exactly
    // the configured number of lines.
    S().Wheel(list->Handle(), {list->ClientWidth() / 2, list->ClientHeight() / 2}, -WHEEL_DELTA);
    after = list->TopIndex();
    Key(VK_ESCAPE);
  }});
  EXPECT_FALSE(d.Execute());
  EXPECT_TRUE(editFocused);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, Mouse()->WheelScrollLines());
}

TEST_F(FileDialogTest, NavigatesIntoFoldersAndUp) {
  TOpenDialog d(nullptr);
  d.SetFilter("CSV files (*.csv)|*.csv");
  d.SetInitialDir(dir_.string());
  std::vector<String> inSub;
  String dirAfterUp;
  Drive({
      [](TFileDialogForm* f) {
        f->NameEdit()->SetText("sub");
        // The dialog stays open here, so the next step sees the same form with the new folder's
        // list.
        Key(VK_RETURN);  // a folder name opens the folder
      },
      [&](TFileDialogForm* f) {
        inSub = f->FileList()->Items()->ToVector();
        f->UpButton()->Click();
        dirAfterUp = f->Directory();
        Key(VK_ESCAPE);
      },
  });
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(inSub, std::vector<String>{"inner.csv"});
  EXPECT_EQ(dirAfterUp, dir_.string());
}

TEST_F(FileDialogTest, TypedNameGetsTheDefaultExtensionAndMustExistWhenAsked) {
  struct Case {
    const char* Typed;
    bool MustExist;
    bool Accepted;
    const char* Result;
  };
  const Case cases[] = {
      {"b", true, true, "b.csv"},             // the default extension is added
      {"notes.txt", true, true, "notes.txt"},  // an extension of its own stays
      {"missing", true, false, ""},           // open: the file must exist
      {"missing", false, true, "missing.csv"},
  };
  for (const Case& c : cases) {
    TOpenDialog d(nullptr);
    d.SetFilter("All files (*.*)|*.*");
    d.SetDefaultExt("csv");
    d.SetInitialDir(dir_.string());
    if (c.MustExist) d.SetOptions(d.Options() + ofFileMustExist);
    std::vector<String> warnings;
    // Installed anew on each pass because it writes to that pass's own warnings vector.
    SetMessageDlgHook([&](const String& msg, TMsgDlgType, TMsgDlgButtons) {
      warnings.push_back(msg);
      return Integer(mrOk);
    });
    std::vector<std::function<void(TFileDialogForm*)>> steps = {[&](TFileDialogForm* f) {
      f->NameEdit()->SetFocus();
      // With the old text selected, typing replaces it instead of adding to it.
      f->NameEdit()->SelectAll();
      Type(c.Typed);
      Key(VK_RETURN);
    }};
    if (!c.Accepted) steps.push_back([](TFileDialogForm*) { Key(VK_ESCAPE); });  // still open after a refusal
    Drive(steps);
    bool ok = d.Execute();
    EXPECT_EQ(ok, c.Accepted) << c.Typed;
    if (ok) {
      EXPECT_EQ(d.FileName(), (dir_ / c.Result).string());
    }
    EXPECT_EQ(warnings.size(), c.Accepted ? 0u : 1u) << c.Typed;
    // Every queued step must have run inside Execute; one left over would fire later on a form
    // that is gone.
    EXPECT_EQ(S().Backend().PendingIdleActions(), 0u);
  }
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacingAFile) {
  for (TModalResult answer : {mrNo, mrYes}) {
    TSaveDialog d(nullptr);
    d.SetInitialDir(dir_.string());
    d.SetOptions(d.Options() + ofOverwritePrompt);
    std::vector<String> asked;
    SetMessageDlgHook([&](const String& msg, TMsgDlgType, TMsgDlgButtons buttons) {
      asked.push_back(msg);
      EXPECT_EQ(buttons, mbYesNo);
      return Integer(answer);
    });
    std::vector<std::function<void(TFileDialogForm*)>> steps = {[](TFileDialogForm* f) {
      f->NameEdit()->SetText("b.csv");
      f->OkButton()->Click();
    }};
    // Answering No returns to the open dialog, so a further step has to cancel it; after Yes it
    // closes by itself.
    if (answer == mrNo) steps.push_back([](TFileDialogForm*) { Key(VK_ESCAPE); });
    Drive(steps);
    bool ok = d.Execute();
    // Asked exactly once, naming the file without its folder.
    EXPECT_EQ(asked, std::vector<String>{"b.csv already exists.\nDo you want to replace it?"});
    EXPECT_EQ(ok, answer == mrYes);
    EXPECT_EQ(S().Backend().PendingIdleActions(), 0u);
  }
}

// The file-type list shows every entry whole: four without scrolling; with more, the list
// scrolled to its end shows the last one whole too (no row cut by the bottom edge).
TEST_F(FileDialogTest, TheFileTypeListShowsItsEntriesWhole) {
  const String four = "HTML file (*.html)|*.html|Microsoft Excel file (*.xls)|*.xls|"
                      "General XML Datapacket file (*.xml)|*.xml|ANSI Text file (*.txt)|*.txt";
  for (const String& filter : {four, four + "|CSV files (*.csv)|*.csv|All files (*.*)|*.*"}) {
    TSaveDialog d(nullptr);
    d.SetFilter(filter);
    d.SetInitialDir(dir_.string());
    Integer count = 0, top = -1, whole = 0;
    bool fits = false;
    Drive({[&](TFileDialogForm* f) {
      TListBox* list = f->TypeList();
      count = list->Count();
      fits = count * list->ItemHeight() <= list->ClientHeight();
      // Asks for the last entry as the top row; the list limits this to its furthest scroll
      // position, so the real value is read back.
      list->SetTopIndex(count - 1);
      top = list->TopIndex();
      // Each row that ends within the client area adds one. If six entries gave a top of 2, rows 2
      // to 5 would all have to fit, making whole 4.
      for (Integer i = top; i < count; ++i) whole += list->ItemRect(i).Bottom <= list->ClientHeight();
      // Scrolled to its end, the list shows rows from its top to its bottom edge.
      EXPECT_EQ(list->ItemRect(count - 1).Bottom, list->ClientHeight()) << count;
      S().Snapshot(f->Handle(), "vcl_save_dialog_types_" + std::to_string(count) + ".png");
      Key(VK_ESCAPE);
    }});
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(whole, count - top) << count << " entries, the first shown " << top;
    if (count == 4) {
      EXPECT_TRUE(fits);
      EXPECT_EQ(top, 0);
    }
  }
}

TEST(MatchesMaskTest, WildcardsAreCaseInsensitive) {
  struct Case {
    const char* Name;
    const char* Masks;
    bool Match;
  };
  // The mask must cover the entire name, so "a.csv.bak" fails "*.csv". "*.*" also takes names
  // without a dot, "?" stands for exactly one character, a semicolon separates alternatives with
  // spaces allowed, and an empty mask matches nothing.
  const Case cases[] = {
      {"a.csv", "*.csv", true},      {"A.CSV", "*.csv", true},     {"a.csv.bak", "*.csv", false},
      {"README", "*.*", true},       {"data1.txt", "data?.txt", true}, {"data10.txt", "data?.txt", false},
      {"x.txt", "*.csv; *.txt", true}, {"x", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.Name, c.Masks), c.Match) << c.Name << " " << c.Masks;
}

}  // namespace
