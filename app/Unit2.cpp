/*
 * Ties the dialog's controls and handlers to the names in its form description and previews the
 * typed number format when the edit is left, handing nothing back itself: the caller reads the
 * controls once ShowModal returns, before it frees the form.
 */
#include "app/Unit2.h"

#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(T_SummaryTypeEditor)

T_SummaryTypeEditor::T_SummaryTypeEditor(TComponent* owner) : TForm(owner) {
  PublishField("rdgSummaryType", &rdgSummaryType);
  PublishField("cxGroupBox1", &cxGroupBox1);
  PublishField("edtDisplayFormat", &edtDisplayFormat);
  PublishField("Label1", &Label1);
  PublishField("lblDiplayFormatTest", &lblDiplayFormatTest);
  PublishField("cxButton1", &cxButton1);
  PublishMethod("cxButton1Click", TNotifyEvent([this](TObject* s) { cxButton1Click(s); }));
  PublishMethod("edtDisplayFormatExit", TNotifyEvent([this](TObject* s) { edtDisplayFormatExit(s); }));
}

void T_SummaryTypeEditor::DoShow() {
  TForm::DoShow();
  RunDialogShowHook(this);
}

void T_SummaryTypeEditor::cxButton1Click(TObject*) { Close(); }

void T_SummaryTypeEditor::edtDisplayFormatExit(TObject*) {
  String pattern = Trim(edtDisplayFormat->Text());
  if (pattern.empty()) return;
  // Cleared before formatting, so that a pattern FormatFloat rejects with an exception leaves no
  // sample of an earlier pattern on show.
  lblDiplayFormatTest->SetCaption(String());
  String sample;
  try {
    sample = FormatFloat(pattern, kDisplayFormatSampleValue);
  } catch (const std::exception&) {
    Application->MessageBox(SInvalidDisplayFormat, Application->Title(), MB_OK | MB_ICONERROR);
    return;
  }
  lblDiplayFormatTest->SetCaption(sample);
}

}  // namespace korvan
