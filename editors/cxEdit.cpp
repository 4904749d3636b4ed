// The editors' unit start and end.
#include "editors/cxEdit.h"

#include "editors/cxEditPaintUtils.h"
#include "data/cxFilterConsts.h"
#include "editors/cxFormats.h"
#include "vcl/Forms.h"
#include "vcl/Resources.h"

namespace korvan {

void RegisterEditorsResources();

namespace {
// Null until the unit start makes it; the unit end frees it and sets it back to null.
TcxEditStyleController* defaultEditStyleController = nullptr;

// The mouse-wheel cursor: a picture of ours, in the screen's cursor table at its number.
void LoadMouseWheelCursor() {
  RegisterEditorsResources();
  String bytes;
  // If the bitmap is not found, the cursor is skipped silently and the unit start goes on.
  if (!FindResourceData("CXEDIT_MOUSEWHEEL", RT_BITMAP_NAME, bytes)) return;
  RegisterResource("CXEDIT_MOUSEWHEEL", RT_CURSOR_NAME, bytes.data(), bytes.size());
  // With no Screen the picture is still registered as a cursor resource, but number 4101 gets no
  // entry in the cursor table.
  if (Screen) Screen->SetCursors(crcxEditMouseWheel, LoadCursorResource("CXEDIT_MOUSEWHEEL", 16, 16));
}
TcxEditRepository* defaultEditRepository = nullptr;
}

TcxEditRepository* DefaultEditRepository() {
  InitializeCxEdit();
  // Made on first request with no owner to free it, so the unit end has to.
  if (!defaultEditRepository) defaultEditRepository = new TcxEditRepository(nullptr);
  return defaultEditRepository;
}

TcxEditStyleController* DefaultEditStyleController() {
  InitializeCxEdit();
  return defaultEditStyleController;
}

void InitializeCxEdit() {
  InitUnit(
      "cxEdit",
      [] {
        InitializeForms();
        // Kept after the forms' start because it reads Screen, and a null Screen would leave the
        // cursor out without an error.
        LoadMouseWheelCursor();
        InitializeCxFormats();
        InitializeCxEditPaintUtils();
        InitializeGlobalStyleController();
        // The data layer's filter texts go through the library's text replacement.
        SetFilterResourceTextHook(&ReplaceResourceText);
        defaultEditStyleController = new TcxEditStyleController(nullptr);
        RegisterClass(TcxEditRepository::StaticClass());
        RegisterClass(TcxEditRepositoryItem::StaticClass());
      },
      [] {
        SetFilterResourceTextHook(nullptr);
        // Still null here if nobody asked for the repository.
        if (defaultEditRepository) defaultEditRepository->Free();
        defaultEditRepository = nullptr;
        FreeAndNil(defaultEditStyleController);
      });
}

}  // namespace korvan
