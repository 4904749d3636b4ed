// A data-set table view on the CSV query: a column of long texts takes the memo, which shows
// the first line of each text and stays read-only, as the query is: no in-place editor opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TableViewTestSupport.h"
#include "editors-extra/cxMemo.h"
#include "gridviews/cxGridRows.h"
#include "gridviews/cxGridTableViewInfo.h"

using namespace korvan;

namespace {

class MemoColumnFixture : public gridviewstest::GridFormFixture {
 protected:
  void TearDown() override {
    source_.SetDataSet(nullptr);
    query_.Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    GridFormFixture::TearDown();
  }
  // A data-set table view with one column per field over the CSV query of a file of `content`.
  TcxGridDBTableView* ViewOfCsv(const std::string& name, const std::string& content) {
    namespace fs = std::filesystem;
    dir_ = fs::temp_directory_path() / ("korvan_memo_column_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    {
      std::ofstream f(dir_ / name, std::ios::binary);
      f << content;
    }
    query_.SetCursorType(ctStatic);
    query_.SetLockType(ltReadOnly);
    query_.SetConnectionString("Provider=TextProvider;Extended Properties=\"DRIVER={Text Driver (*.txt; *.csv)};DBQ=" +
                               dir_.string() + "\"");
    query_.SQL()->SetText("SELECT * FROM " + name);
    query_.Open();
    TcxGridDBTableView* view = AddView();
    source_.SetDataSet(&query_);
    view->GetDataController()->SetDataSource(&source_);
    view->GetDataController()->CreateAllItems();
    return view;
  }
  std::filesystem::path dir_;
  TADOQuery query_{nullptr};
};

TEST_F(MemoColumnFixture, LongTextColumnOfTheCsvQueryTakesAReadOnlyMemo) {
  TcxGridDBTableView* view =
      ViewOfCsv("notes.csv", "id,note\r\n1,\"first line\r\nsecond line " + String(400, 'z') + "\"\r\n2,short\r\n");
  TADOQuery& q = query_;
  ASSERT_EQ(view->ItemCount(), 2);
  auto* memo = dynamic_cast<TcxMemoProperties*>(view->GetColumn(1)->GetProperties());
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(dynamic_cast<TcxMemoProperties*>(view->GetColumn(0)->GetProperties()), nullptr);
  EXPECT_FALSE(memo->CanModifyEditValue());
  EXPECT_EQ(memo->ValueToDisplayText(q.FieldByName("note")->Value(), false, true), "first line");
  // The grid's cells show the memo's text, not the field's own "(MEMO)", and best fit measures it.
  ShowWithColumnWidth(view, 40);
  auto* rows = static_cast<TcxGridRowsViewInfo*>(view->GetViewInfo()->RecordsViewInfo());
  auto* first = static_cast<TcxGridDataRowViewInfo*>(rows->Items(0));
  EXPECT_EQ(first->ExistingCell(1)->Text, "first line");
  view->ApplyBestFit(nullptr, false, false);
  TcxCanvas* canvas = view->GetViewInfo()->GetCanvas();
  EXPECT_GT(view->GetColumn(1)->Width(), canvas->MeasureTextWidth("first line"));
  // No in-place editor opens on the read-only query, and asking does not start an edit.
  view->GetColumn(1)->SetFocused(true);
  EXPECT_FALSE(view->GetColumn(1)->CanEdit());
  view->GetColumn(1)->SetEditing(true);
  Pump();
  EXPECT_FALSE(view->GetColumn(1)->Editing());
  EXPECT_EQ(q.State(), dsBrowse);
}

// Grouped by a column that became a memo (one value is longer than 255 characters): each group
// row shows its value as the column's cells show it (the first line of the text), not the
// field's own "(MEMO)", which would tell no group from another.
TEST_F(MemoColumnFixture, GroupRowsOfAMemoColumnShowTheirValues) {
  TcxGridDBTableView* view = ViewOfCsv("codes.csv", "country,callingCodes\r\nAruba,+297\r\nPeru,+51\r\nBonaire,+297\r\n"
                                                   "Longland,+1 " + String(368, '9') + "\r\nJapan,\"+81\r\n+82\"\r\n");
  ASSERT_NE(dynamic_cast<TcxMemoProperties*>(view->GetColumn(1)->GetProperties()), nullptr);
  ShowWithColumnWidth(view, 120);
  view->GetColumn(1)->SetGroupIndex(0);
  Relayout(view);
  std::vector<String> rows, painted;
  for (Integer i = 0; i < view->GetViewData()->GetRowCount(); ++i)
    rows.push_back(static_cast<TcxGridGroupRow*>(view->GetViewData()->GetRow(i))->GetGroupText());
  auto* shown = static_cast<TcxGridRowsViewInfo*>(view->GetViewInfo()->RecordsViewInfo());
  for (Integer i = 0; i < shown->Count(); ++i)
    painted.push_back(static_cast<TcxGridGroupRowViewInfo*>(shown->Items(i))->GroupCell()->GetText());
  const std::vector<String> expected = {"callingCodes : +1 " + String(247, '9'), "callingCodes : +297",
                                        "callingCodes : +51", "callingCodes : +81"};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(painted, expected);
}

}  // namespace
