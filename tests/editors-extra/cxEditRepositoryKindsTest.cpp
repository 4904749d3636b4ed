// The repository item of each editor kind: streamable by its class name, it creates the
// properties of its kind; the registries hand the check box to Boolean values and fields.
#include <gtest/gtest.h>

#include "editors-extra/cxCalc.h"
#include "editors-extra/cxEditDBRegisteredRepositoryItems.h"
#include "editors-extra/cxHyperLinkEdit.h"
#include "editors-extra/cxSpinEdit.h"
#include "editors/cxButtonEdit.h"
#include "editors/cxCheckBox.h"
#include "editors/cxComboBox.h"
#include "editors/cxEditRegisteredRepositoryItems.h"
#include "editors/cxPopupEdit.h"
#include "editors/cxRadioGroup.h"
#include "tests/support/HeadlessFixture.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"

using namespace korvan;

namespace {

// Two independent checks of the repository items. The first builds a small form from text for each
// row of a table, so the item is created by its class name, then compares the item and its
// properties with the row's classes. The second needs no form and asks the value type registry and
// the field registry for their Boolean item.
class EditRepositoryKindsTest : public testing_support::THeadlessFixture {};

TEST_F(EditRepositoryKindsTest, EachKindIsReadFromFormTextWithItsProperties) {
  // The form text names its classes as plain strings, so the units that define them are
  // initialized before the first read.
  InitializeForms();
  InitializeCxButtonEdit();
  InitializeCxCalc();
  InitializeCxCheckBox();
  InitializeCxComboBox();
  InitializeCxHyperLinkEdit();
  InitializeCxPopupEdit();
  InitializeCxRadioGroup();
  InitializeCxSpinEdit();
  const struct {
    const char* itemClass;
    TClass propertiesClass;
  } kinds[] = {
      {"TcxEditRepositoryButtonItem", TcxButtonEditProperties::StaticClass()},
      {"TcxEditRepositoryCalcItem", TcxCalcEditProperties::StaticClass()},
      {"TcxEditRepositoryCheckBoxItem", TcxCheckBoxProperties::StaticClass()},
      {"TcxEditRepositoryComboBoxItem", TcxComboBoxProperties::StaticClass()},
      {"TcxEditRepositoryHyperLinkItem", TcxHyperLinkEditProperties::StaticClass()},
      {"TcxEditRepositoryPopupItem", TcxPopupEditProperties::StaticClass()},
      {"TcxEditRepositoryRadioGroupItem", TcxRadioGroupProperties::StaticClass()},
      {"TcxEditRepositorySpinItem", TcxSpinEditProperties::StaticClass()},
  };
  // Every pass builds a new form and frees it at the end, so the same names Form1, Repo and Item
  // can be used again for the next kind.
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.itemClass);
    auto* form = new TForm(Application);
    ReadComponentFromText(form, String("object Form1: TForm\n"
                                       "  object Repo: TcxEditRepository\n"
                                       "    object Item: ") +
                                    kind.itemClass +
                                    "\n"
                                    "    end\n"
                                    "  end\n"
                                    "end\n");
    auto* repo = dynamic_cast<TcxEditRepository*>(form->FindComponent("Repo"));
    ASSERT_NE(repo, nullptr);
    ASSERT_EQ(repo->Count(), 1);
    TcxEditRepositoryItem* item = repo->Items(0);
    EXPECT_EQ(String(item->ClassName()), kind.itemClass);
    EXPECT_EQ(item->GetPropertiesClass(), kind.propertiesClass);
    ASSERT_NE(item->Properties(), nullptr);
    // ClassType is compared for equality, so properties of a descendant or base class would fail
    // here, which a dynamic_cast to the base would let through.
    EXPECT_EQ(item->Properties()->ClassType(), kind.propertiesClass);
    form->Free();
  }
}

// Both lookups must end at the same item class, one starting from a value type and the other from
// a field's data type.
TEST(EditRepositoryKindsRegistry, BooleanValuesAndFieldsGetTheCheckBox) {
  TcxEditRepositoryItem* byValueType = DataEditorRegistry()->ItemForValueType(TcxBooleanValueType::Class());
  ASSERT_NE(byValueType, nullptr);
  EXPECT_EQ(byValueType->ClassType(), TcxEditRepositoryCheckBoxItem::StaticClass());
  TcxEditRepositoryItem* byField = GetDefaultEditDBRepositoryItems()->GetItemByDataType(ftBoolean);
  ASSERT_NE(byField, nullptr);
  EXPECT_EQ(byField->ClassType(), TcxEditRepositoryCheckBoxItem::StaticClass());
  // The item handed out for fields belongs to the shared default repository, so the test must not
  // free it.
  EXPECT_EQ(byField->Repository(), DefaultEditRepository());
}

}  // namespace
