/*
 * Two buttons end the dialog with mrOk or mrCancel, and the caller goes on to its save dialog on
 * mrOk alone.
 */
#include "app/Unit3.h"

#include "vcl/Dialogs.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TForm3)

TForm3::TForm3(TComponent* owner) : TForm(owner) {
  PublishField("rdgExportType", &rdgExportType);
  PublishField("cxButton4", &cxButton4);
  PublishField("cxButton19", &cxButton19);
  PublishMethod("cxButton4Click", TNotifyEvent([this](TObject* s) { cxButton4Click(s); }));
  PublishMethod("cxButton19Click", TNotifyEvent([this](TObject* s) { cxButton19Click(s); }));
}

void TForm3::DoShow() {
  TForm::DoShow();
  RunDialogShowHook(this);
}

void TForm3::cxButton4Click(TObject*) {
  SetModalResult(mrOk);
  // Stored on this path alone: after a cancel a new dialog's ExportType() is still 0.
  exportType_ = rdgExportType->ItemIndex();
}

void TForm3::cxButton19Click(TObject*) { SetModalResult(mrCancel); }

}  // namespace korvan
