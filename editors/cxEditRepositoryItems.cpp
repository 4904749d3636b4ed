/*
 * Publishes the Properties object of the text and mask repository items for streaming, and
 * registers the item classes and the text properties class when the unit starts. The mask kind
 * comes in through its own unit's start, called from here; the unit's end step takes the text
 * properties class out of the registry again.
 */
#include "editors/cxEditRepositoryItems.h"

#include "editors/cxEditPaintUtils.h"
#include "rtl/TypInfo.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxEditRepositoryTextItem) {
  p.Object("Properties", &TcxEditRepositoryTextItem::Properties,
           &TcxEditRepositoryTextItem::SetProperties, TcxTextEditProperties::StaticClass());
}

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TcxEditRepositoryMaskItem) {
  p.Object("Properties", &TcxEditRepositoryMaskItem::Properties,
           &TcxEditRepositoryMaskItem::SetProperties, TcxMaskEditProperties::StaticClass());
}

namespace {
const TcxResourceStringRec scxSEditRepositoryTextItem = {
    "scxSEditRepositoryTextItem", "TextEdit|Represents a single line text editor"};
}

void InitializeCxEditRepositoryItems() {
  InitUnit(
      "cxEditRepositoryItems",
      [] {
        // The editor base is started before its registry is filled below.
        InitializeCxEdit();
        RegisterClass(TcxEditRepositoryItem::StaticClass());
        RegisterClass(TcxEditRepositoryTextItem::StaticClass());
        RegisterClass(TcxEditRepositoryMaskItem::StaticClass());
        InitializeCxMaskEdit();
        EditPropertiesRegistry()->AddDescribedClass(
            TcxTextEditProperties::StaticClass(),
            LoadReplaceableResString(scxSEditRepositoryTextItem));
      },
      [] { EditPropertiesRegistry()->RemoveClass(TcxTextEditProperties::StaticClass()); });
}

}  // namespace korvan
