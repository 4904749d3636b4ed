// The date edit on the imported CSV file: a date-and-time column gets the date item, shows
// the locale's date and time text, and its in-place editor opens the calendar.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "db/ADODB.h"
#include "editors-extra/cxCalendar.h"
#include "editors-extra/cxEditDBRegisteredRepositoryItems.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// Writes a two-row CSV file into a temporary folder, queries it through the ADO text provider and
// follows the first row's "when" value into a date edit. SetUp makes the folder, the file and a
// shown form; the test body opens the query, and TearDown frees the form and deletes the folder.
// The form has to be showing before the editor is parented to it and activated.
class DateEditCsvTest : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    THeadlessFixture::SetUp();
    InitializeForms();
    InitializeCxEditDBRegisteredRepositoryItems();
    // The process id keeps test processes running at the same time out of one another's folder.
    folder_ = std::filesystem::temp_directory_path() / ("korvan-dates-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    // The unnamed stream is destroyed at the end of this statement, so the rows are on disk before
    // a query reads them.
    std::ofstream(folder_ / "times.csv", std::ios::binary) << "when,amount\n3/5/2024 18:00:00,1\n3/6/2024 07:30:00,2\n";
    form_ = new TForm(Application);
    form_->SetBounds(50, 50, 400, 300);
    form_->Show();
    Pump();
  }
  void TearDown() override {
    if (form_) form_->Free();
    // With an error code passed, a failed removal doesn't throw and the base TearDown still runs.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    THeadlessFixture::TearDown();
  }

  std::filesystem::path folder_;
  TForm* form_ = nullptr;
};

TEST_F(DateEditCsvTest, DateTimeColumnShowsLocaleTextAndOpensTheCalendarInPlace) {
  TADOQuery query(nullptr);
  // DBQ names the folder; the file itself is the table in the FROM clause.
  query.SetConnectionString("Provider=TextProvider;Extended Properties=\"DRIVER={Text Driver (*.txt; *.csv)};DBQ=" +
                            folder_.string() + "\"");
  query.SQL()->SetText("SELECT TOP 100 * FROM times.csv");
  query.Open();
  TField* field = query.FieldByName("when");
  ASSERT_EQ(field->DataType(), ftDateTime);
  TcxEditRepositoryItem* item = GetDefaultEditDBRepositoryItems()->GetItemByField(field);
  ASSERT_NE(dynamic_cast<TcxEditRepositoryDateItem*>(item), nullptr);
  // The assertion above ends the test for another item class, so this unchecked cast is reached
  // only with a date item.
  auto* properties = static_cast<TcxDateEditProperties*>(item->Properties());
  Variant display;
  properties->PrepareDisplayValue(field->Value(), display, false);
  // The first row's 18:00:00 reads as 6:00:00 PM.
  EXPECT_EQ(VarToStr(display), "3/5/2024 6:00:00 PM");

  // In place: the cell's editor takes the value and opens the calendar on the field's day.
  TcxInplaceEditList list;
  auto* edit = static_cast<TcxDateEdit*>(list.ObtainEdit(properties));
  edit->SetParent(form_);
  edit->SetBounds(10, 10, 160, 20);
  edit->SetEditValue(field->Value());
  TcxCustomEditData* data = nullptr;
  edit->ActivateInPlace(data);
  Pump();
  S().PressKey(VK_F4);
  Pump();
  ASSERT_TRUE(edit->DroppedDown());
  // The value's 18:00 is not part of the selected date, which equals plain midnight of March 5.
  EXPECT_EQ(edit->Calendar()->SelectDate(), EncodeDate(2024, 3, 5));
  S().PressKey(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(edit->DroppedDown());
  // Takes the editor off the form while both exist: the list goes at the end of this scope, the
  // form only in TearDown.
  edit->SetParent(nullptr);
  delete data;  // the caller's
}

}  // namespace
