// The data-set pivot grid read from form text: its fields, field groups and options objects,
// written back unchanged, and bad values refused with the reader's errors.
#include <gtest/gtest.h>

#include "db/MemDataSet.h"
#include "pivotgrid/cxDBPivotGrid.h"
#include "pivotgrid/cxPivotGridViewInfo.h"
#include "pivotgrid/internal/cxPivotGridPopupMenus.h"
#include "rtl/SysUtils.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// Form class that the texts below name as their root. The constructor publishes members and a
// handler under the names used there, so that reading a text fills Pivot and DataSource1 and can
// bind OnFieldPosChanged. The handler only records what moved, and tests compare that list.
class TPivotTestForm : public TForm {
  KORVAN_CLASS(TPivotTestForm, TForm)

 public:
  explicit TPivotTestForm(TComponent* owner) : TForm(owner) {
    // The published name must match the object name in the form text, since the address passed
    // here is what lets reading set the member.
    PublishField("Pivot", &Pivot);
    PublishField("DataSource1", &DataSource1);
    // Bound through the string in `OnFieldPosChanged = PivotFieldPosChanged`. The field may be
    // null, which happens when the data fields' header is moved; it is then logged as "Data",
    // otherwise the field's component name is logged.
    PublishMethod("PivotFieldPosChanged",
                  std::function<void(TcxCustomPivotGrid*, TcxPivotGridField*)>(
                      [this](TcxCustomPivotGrid*, TcxPivotGridField* f) { Moved.push_back(f ? f->Name() : "Data"); }));
  }
  TcxDBPivotGrid* Pivot = nullptr;
  // Stays null when the text has no object of this name, as in the popup menu test, so only tests
  // whose text declares it may use it.
  TDataSource* DataSource1 = nullptr;
  std::vector<String> Moved;
};
KORVAN_IMPLEMENT_CLASS(TPivotTestForm)

// Two row levels in a group, a column field, a data field sorted by, custom totals, options.
const char* const kPivotForm =
    "object Form1: TPivotTestForm\n"
    "  object DataSource1: TDataSource\n"
    "  end\n"
    "  object Pivot: TcxDBPivotGrid\n"
    "    DataSource = DataSource1\n"
    "    Groups = <\n"
    "      item\n"
    "        IsCaptionAssigned = True\n"
    "        Caption = 'Where'\n"
    "      end>\n"
    "    OptionsBehavior.CellHints = True\n"
    "    OptionsCustomize.Hiding = False\n"
    "    OptionsData.SaveExpanding = False\n"
    "    OptionsData.SummaryNullIgnore = True\n"
    "    OptionsDataField.Caption = 'Values'\n"
    "    OptionsDataField.Width = 5\n"
    "    OptionsSelection.MultiSelect = True\n"
    "    OptionsView.DropArrowColor = clRed\n"
    "    OptionsView.FilterDropDownWidth = 100\n"
    "    OptionsView.GrandTotalWidth = 5\n"
    "    OptionsView.GridLines = pglHorz\n"
    "    OptionsView.ScrollBars = ssVertical\n"
    "    OptionsView.TotalsLocation = tlNear\n"
    "    Styles.StyleSheet = PivotSheet\n"
    "    Styles.Total = TotalStyle\n"
    "    OnFieldPosChanged = PivotFieldPosChanged\n"
    "    object PivotRegion: TcxDBPivotGridField\n"
    "      Area = faRow\n"
    "      AreaIndex = 0\n"
    "      DataBinding.FieldName = 'Region'\n"
    "      GroupIndex = 0\n"
    "      SortBySummaryInfo.Field = PivotAmount\n"
    "      SortOrder = soDescending\n"
    "      Visible = True\n"
    "    end\n"
    "    object PivotCity: TcxDBPivotGridField\n"
    "      Area = faRow\n"
    "      AreaIndex = 1\n"
    "      AllowedAreas = [faRow, faFilter]\n"
    "      CustomTotals = <\n"
    "        item\n"
    "          SummaryType = stMax\n"
    "        end\n"
    "        item\n"
    "          DisplayFormat = '0.0'\n"
    "        end>\n"
    "      DataBinding.FieldName = 'City'\n"
    "      GroupIndex = 0\n"
    "      Options.Sorting = False\n"
    "      ImageAlign = taCenter\n"
    "      TotalsVisibility = tvCustom\n"
    "      Visible = True\n"
    "    end\n"
    "    object PivotYear: TcxDBPivotGridField\n"
    "      Area = faColumn\n"
    "      AreaIndex = 0\n"
    "      DataBinding.FieldName = 'Year'\n"
    "      GroupIntervalRange = 0\n"
    "      MinWidth = 150\n"
    "      Visible = True\n"
    "      Width = 100\n"
    "    end\n"
    "    object PivotAmount: TcxDBPivotGridField\n"
    "      Area = faData\n"
    "      AreaIndex = 0\n"
    "      IsCaptionAssigned = True\n"
    "      Caption = 'Amount (Sum)'\n"
    "      DataBinding.FieldName = 'Amount'\n"
    "      DisplayFormat = '0.0'\n"
    "      Visible = True\n"
    "    end\n"
    "    object PivotNote: TcxDBPivotGridField\n"
    "      DataBinding.FieldName = 'Note'\n"
    "    end\n"
    "  end\n"
    "  object StyleRepository1: TcxStyleRepository\n"
    "    object TotalStyle: TcxStyle\n"
    "      AssignedValues = [svColor]\n"
    "      Color = clYellow\n"
    "    end\n"
    "    object PivotSheet: TcxPivotGridStyleSheet\n"
    "      Styles.Content = TotalStyle\n"
    "    end\n"
    "  end\n"
    "end\n";

// Gives each test a fresh in-memory data set and a way to build forms from text. The fixture keeps
// hold of each form it makes, so tests use the returned pointers but must not free them.
class PivotGridStreaming : public testing_support::THeadlessFixture {
 protected:
  void SetUp() override {
    testing_support::THeadlessFixture::SetUp();
    InitializeForms();
    InitializeCxDBPivotGrid();
    RegisterClass(TPivotTestForm::StaticClass());
    ds.AddFieldDef("Region", ftString, 10);
    ds.AddFieldDef("City", ftString, 10);
    ds.AddFieldDef("Year", ftInteger);
    ds.AddFieldDef("Amount", ftFloat);
    ds.AddFieldDef("Note", ftString, 10);
    // The rows are chosen so that sums tell the cells apart: N gives 1 + 2 = 3 over two cities and
    // S gives 10 from one. By year, 2020 is 1 + 10 = 11 and 2021 is 2, for a grand total of 13. N
    // has a city without a value in each year and S has nothing in 2021, which yields empty cells.
    ds.AppendRow({"N", "a", 2020, 1.0, "x"});
    ds.AppendRow({"N", "b", 2021, 2.0, "x"});
    ds.AppendRow({"S", "c", 2020, 10.0, "y"});
    ds.Open();
  }
  TPivotTestForm* Read(const String& text) {
    auto* form = new TPivotTestForm(Application);
    // Stored before reading, because reading may throw. The half-read forms of the bad-value cases
    // are then still freed in TearDown.
    forms.push_back(form);
    ReadComponentFromText(form, text);
    return form;
  }
  void TearDown() override {
    // Forms go first, while the base fixture is still up and ds still exists; ds is a member, so
    // it is destroyed only after TearDown has returned, and no data source outlives the data set
    // it points to.
    for (auto* f : forms) f->Free();
    testing_support::THeadlessFixture::TearDown();
  }
  TMemDataSet ds{nullptr};
  std::vector<TPivotTestForm*> forms;
};

// Reads the full form text, checks the properties it set, binds it to records to check the
// computed table, then writes it and reads the result into a second form. The second writing must
// equal the first.
TEST_F(PivotGridStreaming, FormTextRoundTrip) {
  TPivotTestForm* form = Read(kPivotForm);
  TcxDBPivotGrid* g = form->Pivot;
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->FieldCount(), 5);
  EXPECT_EQ(g->DataSource(), form->DataSource1);
  // Setters' rules applied while reading.
  EXPECT_EQ(g->OptionsView()->GrandTotalWidth(), 20);
  // The text asks for 100 and the property holds 150, just as the grand total width of 5 became
  // 20: values that are too small are raised, not refused with an error.
  EXPECT_EQ(g->OptionsView()->FilterDropDownWidth(), 150);
  EXPECT_EQ(g->OptionsView()->DropArrowColor(), TColor(clRed));
  EXPECT_EQ(g->OptionsView()->ScrollBars(), ssVertical);
  EXPECT_EQ(g->OptionsDataField()->Width(), 20);
  // The text sets only a caption for the data field, with no IsCaptionAssigned line, so the flag
  // has to follow from assigning the caption.
  EXPECT_TRUE(g->OptionsDataField()->IsCaptionAssigned());
  EXPECT_FALSE(g->OptionsData()->SaveExpanding());
  EXPECT_TRUE(g->OptionsBehavior()->CellHints());
  TcxPivotGridField* region = g->Fields(0);
  TcxPivotGridField* city = g->Fields(1);
  TcxPivotGridField* year = g->Fields(2);
  TcxPivotGridField* amount = g->Fields(3);
  // Width = 100 is read after MinWidth = 150 and is raised to that minimum.
  EXPECT_EQ(year->Width(), 150);
  // The text gives 0; the range is held at 1 or more here without an error.
  EXPECT_EQ(year->GroupIntervalRange(), 1);
  // A forward reference: PivotRegion names PivotAmount, which is declared three objects later, so
  // the link can be complete only once the later objects have been read. The style sheet reference
  // checked below works the same way.
  EXPECT_EQ(region->SortBySummaryInfo()->Field(), amount);
  EXPECT_EQ(city->CustomTotals()->Count(), 2);
  EXPECT_EQ(city->CustomTotals()->Items(0)->SummaryType(), stMax);
  EXPECT_EQ(city->AllowedAreas(), (TcxPivotGridFieldAreas{faRow, faFilter}));
  EXPECT_FALSE(city->Options()->Sorting());
  ASSERT_EQ(g->Groups()->Count(), 1);
  // Region and City both carry GroupIndex = 0, which refers to the single item of Groups, read
  // earlier in the text than the fields.
  EXPECT_EQ(g->Groups()->Items(0)->FieldCount(), 2);
  EXPECT_EQ(g->Groups()->Items(0)->Caption(), "Where");
  EXPECT_EQ(g->Fields(4)->Caption(), "Note");  // the data-set field's name, no caption stored
  // PivotNote has no Visible line, so this is the default; the other four fields set it to True.
  EXPECT_FALSE(g->Fields(4)->Visible());
  // The sheet is nested inside StyleRepository1 in the text, yet it is looked up by name on the
  // form itself.
  auto* sheet = dynamic_cast<TcxPivotGridStyleSheet*>(form->FindComponent("PivotSheet"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(g->Styles()->StyleSheet(), sheet);
  EXPECT_EQ(sheet->Styles()->Content(), form->FindComponent("TotalStyle"));
  EXPECT_EQ(g->Styles()->Total(), form->FindComponent("TotalStyle"));
  // The handler was bound by name.
  g->OptionsDataField()->SetAreaPosition(faRow, 0);
  // Exactly one entry is expected, so placing the fields in their areas while the form was read
  // must not have been reported as moves.
  EXPECT_EQ(form->Moved, std::vector<String>{"Data"});

  // Bound to records, the grid built from the form computes its table.
  form->DataSource1->SetDataSet(&ds);
  // Grand totals and totals near; the regions by their amounts, descending; S has one city.
  EXPECT_EQ(g->ClipboardText(true), "13.0\t11.0\t2.0\r\n10.0\t10.0\t\r\n3.0\t1.0\t2.0\r\n1.0\t1.0\t\r\n2.0\t\t2.0");

  // Written back: only what differs from the defaults; read again, written the same.
  const String written = WriteComponentToText(form);
  // Adjusted values are expected in the text, not the ones read: 20 for 5, 150 for 100 and an
  // interval range of 1 for 0.
  for (const char* line : {"OptionsView.GrandTotalWidth = 20", "OptionsView.FilterDropDownWidth = 150",
                           "OptionsView.GridLines = pglHorz", "OptionsDataField.Caption = 'Values'",
                           "SortBySummaryInfo.Field = PivotAmount", "AllowedAreas = [faRow, faFilter]",
                           "Caption = 'Where'", "DataBinding.FieldName = 'Note'", "Options.Sorting = False",
                           "GroupIntervalRange = 1", "ImageAlign = taCenter", "DataSource = DataSource1",
                           "Styles.StyleSheet = PivotSheet", "Styles.Content = TotalStyle"})
    EXPECT_NE(written.find(line), String::npos) << line << "\n" << written;
  // The default data header caption, captions taken from the data set and the default allowed
  // areas are not stored.
  for (const char* absent : {"Caption = 'Data'", "Caption = 'Note'", "Caption = 'Region'", "AllowedAreas = [faColumn"})
    EXPECT_EQ(written.find(absent), String::npos) << absent << "\n" << written;
  // The written text still calls its root Form1, and both forms have Application as owner.
  // Renaming this one leaves that name to the copy; the string was taken beforehand, so the rename
  // does not affect the comparison.
  form->SetName("Original");
  TPivotTestForm* copy = Read(written);
  // The original was bound to ds when it was written and the copy is not bound yet, so equal texts
  // also show that the data set leaves no trace in the form text. That is why the copy is bound
  // separately on the next line.
  EXPECT_EQ(WriteComponentToText(copy), written);
  copy->DataSource1->SetDataSet(&ds);
  EXPECT_EQ(copy->Pivot->ClipboardText(true), g->ClipboardText(true));
}

// Covers nested options objects two levels deep, a set of menu items and a reference to another
// component, first as read from the text and then again after writing and rereading.
TEST_F(PivotGridStreaming, PopupMenusRoundTrip) {
  TPivotTestForm* form = Read(
      "object Form1: TPivotTestForm\n"
      "  object UserMenu: TPopupMenu\n"
      "  end\n"
      "  object Pivot: TcxDBPivotGrid\n"
      "    PopupMenus.FieldHeaderMenu.Items = [fpmiHide, fpmiFieldList]\n"
      "    PopupMenus.HeaderAreaMenu.PopupMenu = UserMenu\n"
      "    PopupMenus.HeaderAreaMenu.UseBuiltInMenu = False\n"
      "  end\n"
      "end\n");
  TcxPivotGridPopupMenus* menus = form->Pivot->PopupMenus();
  EXPECT_EQ(menus->FieldHeaderMenu()->Items(), (TcxPivotGridFieldHeaderPopupMenuItems{fpmiHide, fpmiFieldList}));
  EXPECT_EQ(menus->HeaderAreaMenu()->PopupMenu(), form->FindComponent("UserMenu"));
  EXPECT_FALSE(menus->HeaderAreaMenu()->UseBuiltInMenu());
  const String written = WriteComponentToText(form);
  for (const char* line : {"PopupMenus.FieldHeaderMenu.Items = [fpmiHide, fpmiFieldList]",
                           "PopupMenus.HeaderAreaMenu.PopupMenu = UserMenu"})
    EXPECT_NE(written.find(line), String::npos) << line << "\n" << written;
  // GroupValueMenu is not mentioned in the text read above, so its items keep their defaults and
  // must be left out.
  EXPECT_EQ(written.find("GroupValueMenu.Items"), String::npos) << "the default items are not stored";
  form->SetName("Original");
  TPivotTestForm* copy = Read(written);
  TcxPivotGridPopupMenus* read = copy->Pivot->PopupMenus();
  EXPECT_EQ(read->FieldHeaderMenu()->Items(), menus->FieldHeaderMenu()->Items());
  // Compared with the copy's own UserMenu: the name has to resolve within the form being read, not
  // to the menu of the first form, which is still alive.
  EXPECT_EQ(read->HeaderAreaMenu()->PopupMenu(), copy->FindComponent("UserMenu"));
  EXPECT_FALSE(read->HeaderAreaMenu()->UseBuiltInMenu());
}

// Each case spoils one line of kPivotForm and expects EReadError with the full property path, the
// line number and, in all but the unknown component case, the reason.
TEST_F(PivotGridStreaming, BadValuesGiveTheReadersErrors) {
  struct Case {
    const char* find;
    const char* replace;
    const char* message;
  };
  // Line numbers count from 1 at `object Form1` within kPivotForm; `Area = faColumn` is its 55th
  // line. Each replacement swaps one line for one line, so numbers hold for the changed text too,
  // but adding or removing a line in kPivotForm shifts the cases after it. Collection items appear
  // in the path by zero-based index, as in CustomTotals[0].
  const Case cases[] = {
      {"      Area = faColumn\n", "      Area = faNowhere\n",
       "Error reading PivotYear.Area on line 55: Invalid property value"},
      {"    OptionsView.GridLines = pglHorz\n", "    OptionsView.GridLines = 2\n",
       "Error reading Pivot.OptionsView.GridLines on line 21: Invalid property value"},
      {"      AllowedAreas = [faRow, faFilter]\n", "      AllowedAreas = [faRow, faSide]\n",
       "Error reading PivotCity.AllowedAreas on line 39: Invalid property value"},
      {"    OptionsData.SaveExpanding = False\n", "    OptionsData.SaveExpanding = 'no'\n",
       "Error reading Pivot.OptionsData.SaveExpanding on line 13: Invalid property value"},
      {"      SummaryType = stMax\n", "      SummaryType = stMedian\n",
       "Error reading PivotCity.CustomTotals[0].SummaryType on line 42: Invalid property value"},
      {"    OptionsSelection.MultiSelect = True\n", "    OptionsSelection.Multi = True\n",
       "Error reading Pivot.OptionsSelection.Multi on line 17: Property Multi does not exist"},
      {"      SortBySummaryInfo.Field = PivotAmount\n", "      SortBySummaryInfo.Field = PivotMissing\n",
       "Error reading PivotRegion.SortBySummaryInfo.Field on line 32: "},
      {"      AreaIndex = 1\n", "      AreaIndex = 'one'\n",
       "Error reading PivotCity.AreaIndex on line 38: Invalid property value"},
  };
  for (const Case& c : cases) {
    String text = kPivotForm;
    // Takes the first match, so the search string must first occur in the intended object:
    // `AreaIndex = 1` is found only in PivotCity, whereas `AreaIndex = 0` would hit PivotRegion.
    // Matching may start inside the indentation, as for SummaryType, whose extra leading spaces
    // are kept.
    const size_t at = text.find(c.find);
    // Stops the test when kPivotForm no longer contains the line; replacing at npos would throw
    // instead of naming the case.
    ASSERT_NE(at, String::npos) << c.find;
    text.replace(at, strlen(c.find), c.replace);
    // Remains empty if reading succeeds, and then the comparison below fails, so a bad value that
    // is silently accepted is caught as well.
    String message;
    try {
      Read(text);
    } catch (const EReadError& e) {
      message = e.Message();
    }
    // Only the beginning is compared, which lets the PivotMissing case leave out the wording after
    // the line number.
    EXPECT_EQ(message.substr(0, strlen(c.message)), String(c.message)) << message;
  }
}

// A form like the application's: the data-set grid in the ultra-flat look with the area styles
// of a style sheet, a popup menu and the field-moved handler, read, shown and dropped on.
TEST_F(PivotGridStreaming, AFormLikeTheApplicationsShowsItsData) {
  const char* text =
      "object Form1: TPivotTestForm\n"
      "  Left = 0\n"
      "  Top = 0\n"
      "  Width = 700\n"
      "  Height = 400\n"
      "  object DataSource1: TDataSource\n"
      "  end\n"
      "  object PopupMenu1: TPopupMenu\n"
      "    object Copy1: TMenuItem\n"
      "      Caption = 'Copy'\n"
      "    end\n"
      "  end\n"
      "  object Pivot: TcxDBPivotGrid\n"
      "    Left = 8\n"
      "    Top = 8\n"
      "    Width = 660\n"
      "    Height = 340\n"
      "    DataSource = DataSource1\n"
      "    LookAndFeel.Kind = lfUltraFlat\n"
      "    PopupMenu = PopupMenu1\n"
      "    Styles.StyleSheet = cxPivotGridStyleSheet1\n"
      "    OnFieldPosChanged = PivotFieldPosChanged\n"
      "    object PivotRegion: TcxDBPivotGridField\n"
      "      Area = faRow\n"
      "      AreaIndex = 0\n"
      "      DataBinding.FieldName = 'Region'\n"
      "      Visible = True\n"
      "    end\n"
      "    object PivotYear: TcxDBPivotGridField\n"
      "      Area = faColumn\n"
      "      AreaIndex = 0\n"
      "      DataBinding.FieldName = 'Year'\n"
      "      Visible = True\n"
      "    end\n"
      "    object PivotAmount: TcxDBPivotGridField\n"
      "      Area = faData\n"
      "      AreaIndex = 0\n"
      "      DataBinding.FieldName = 'Amount'\n"
      "      Visible = True\n"
      "    end\n"
      "    object PivotCity: TcxDBPivotGridField\n"
      "      Area = faFilter\n"
      "      AreaIndex = 0\n"
      "      DataBinding.FieldName = 'City'\n"
      "      Visible = True\n"
      "    end\n"
      "  end\n"
      "  object StyleRepository1: TcxStyleRepository\n"
      "    object AreaStyle: TcxStyle\n"
      "      AssignedValues = [svColor, svTextColor]\n"
      "      Color = 15451300\n"
      "      TextColor = clNavy\n"
      "    end\n"
      "    object cxPivotGridStyleSheet1: TcxPivotGridStyleSheet\n"
      "      Styles.ColumnHeaderArea = AreaStyle\n"
      "      Styles.DataHeaderArea = AreaStyle\n"
      "      Styles.FilterHeaderArea = AreaStyle\n"
      "      Styles.RowHeaderArea = AreaStyle\n"
      "    end\n"
      "  end\n"
      "end\n";
  TPivotTestForm* form = Read(text);
  TcxDBPivotGrid* g = form->Pivot;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->LookAndFeel()->Kind(), lfUltraFlat);
  EXPECT_EQ(g->PopupMenu(), form->FindComponent("PopupMenu1"));
  // Field definitions and rows come from the fixture; the form text holds only the data source, so
  // the grid has nothing to sum until this call.
  form->DataSource1->SetDataSet(&ds);
  form->Show();
  Pump();
  TcxPivotGridViewInfo* vi = g->ViewInfo();
  std::vector<String> texts;
  for (int i = 0; i < vi->DataCells.Count(); ++i) texts.push_back(vi->DataCells[i]->DisplayText);
  // Cells run row by row with totals last, unlike the first test, which asks for totals near. N
  // gives 1, 2 and 3, S gives 10, an empty cell and 10, and the grand total row gives 11, 2 and
  // 13. No DisplayFormat is set, so two decimals are the default. City sits in the filter area and
  // does not split the rows.
  EXPECT_EQ(texts, (std::vector<String>{"1.00", "2.00", "3.00", "10.00", "", "10.00", "11.00", "2.00", "13.00"}));
  for (int i = 0; i < vi->Parts.Count(); ++i)
    if (auto* bg = dynamic_cast<TcxPivotGridHeaderBackgroundCellViewInfo*>(vi->Parts[i])) {
      // The four header areas share AreaStyle in the sheet, so one colour is right for whichever
      // background this part belongs to.
      EXPECT_EQ(ColorToRGB(bg->ViewParams.Color), TColor(15451300));
    }
  // Taken before the drag, so the picture shows the layout as read from the text.
  S().Snapshot(form->Handle(), "pivotgrid_form.png");
  // A drop reports through the handler bound by name.
  TRect city = g->Fields(3)->GetHeaderViewInfo()->Bounds, year = g->Fields(1)->GetHeaderViewInfo()->Bounds;
  POINT from{(city.Left + city.Right) / 2, (city.Top + city.Bottom) / 2};
  S().MouseDown(g->Handle(), from);
  // The drag is made in steps: press at the centre of the city header, a short move away from the
  // press point, then the move to the target.
  S().MoveMouse(g->Handle(), POINT{from.X + 10, from.Y + 10});
  // Three pixels inside the right edge of the year header and at mid-height, which is a point in
  // the column area.
  S().MoveMouse(g->Handle(), POINT{year.Right - 3, (year.Top + year.Bottom) / 2});
  S().MouseUp(g->Handle(), POINT{year.Right - 3, (year.Top + year.Bottom) / 2});
  Pump();
  // One entry only: reading, binding and showing the form must not call the handler, and the drop
  // must call it once.
  EXPECT_EQ(form->Moved, std::vector<String>{"PivotCity"});
  EXPECT_EQ(g->Fields(3)->Area(), faColumn);
}

}  // namespace
