// Editors on a form: a text edit, a check box and a spin edit, given values and read back.
#include "Consumer.h"
#include "editors-extra/cxSpinEdit.h"
#include "editors/cxCheckBox.h"
#include "editors/cxTextEdit.h"
#include "rtl/Variants.h"

using namespace korvan;

CONSUMER_MAIN(Editors) {
  return consumer::Run<TSdlBackend>("editors", [] {
    TForm* form = consumer::ShownForm(320, 200);
    auto* text = new TcxTextEdit(form);
    text->SetParent(form);
    text->SetBounds(8, 8, 200, 24);
    auto* check = new TcxCheckBox(form);
    check->SetParent(form);
    check->SetBounds(8, 40, 200, 24);
    auto* spin = new TcxSpinEdit(form);
    spin->SetParent(form);
    spin->SetBounds(8, 72, 120, 24);
    consumer::Show(form);
    text->SetEditValue(Variant(String("typed")));
    check->SetChecked(true);
    spin->SetValue(Variant(42));
    Application->ProcessMessages();
    return VarToStr(text->EditValue()) == "typed" && check->Checked() && spin->Value() == Variant(42);
  });
}
