// The popup editor: shows any control of the form (a panel, a list, a whole form) inside the
// drop-down editor's popup while it is open and gives it back to its own parent on close.
#pragma once

#include "editors/cxDropDownEdit.h"

namespace korvan {

// Adds the reference to the control that the popup shows. The control is not owned: it keeps its
// own owner, and several properties objects can name the same one, since Assign copies the
// pointer.
class TcxCustomPopupEditProperties : public TcxCustomDropDownEditProperties {
  KORVAN_CLASS(TcxCustomPopupEditProperties, TcxCustomDropDownEditProperties)

 public:
  explicit TcxCustomPopupEditProperties(TPersistent* owner);
  ~TcxCustomPopupEditProperties() override;
  void Assign(TPersistent* source) override;
  TClass GetContainerClass() override;
  void ComponentFreed(TComponent* component) override;
  TClass GetPopupWindowClass() override;
  bool ShowsLookupListInPopup() override { return false; }
  bool PopupTakesFocus() override { return true; }

  TControl* PopupControl() const { return popupControl_; }
  void SetPopupControl(TControl* v);

 private:
  // Watched for as long as it is set, so that ComponentFreed can null it.
  TControl* popupControl_ = nullptr;
};

class TcxPopupEditProperties : public TcxCustomPopupEditProperties {
  KORVAN_CLASS(TcxPopupEditProperties, TcxCustomPopupEditProperties)

 public:
  explicit TcxPopupEditProperties(TPersistent* owner);
};

class TcxPopupEditPopupWindow : public TcxCustomEditPopupWindow {
  KORVAN_CLASS(TcxPopupEditPopupWindow, TcxCustomEditPopupWindow)

 public:
  using TcxCustomEditPopupWindow::TcxCustomEditPopupWindow;
  TClass ViewInfoClass() override { return TcxPopupEditPopupWindowViewInfo::StaticClass(); }
};

class TcxCustomPopupEdit : public TcxCustomDropDownEdit {
  KORVAN_CLASS(TcxCustomPopupEdit, TcxCustomDropDownEdit)

 public:
  explicit TcxCustomPopupEdit(TComponent* owner)
      : TcxCustomPopupEdit(owner, false, TcxCustomPopupEditProperties::StaticClass()) {}
  TcxCustomPopupEdit(TComponent* owner, bool in_place, TClass properties_class);
  ~TcxCustomPopupEdit() override;
  // The cast relies on the properties class handed to the constructor being derived from
  // TcxCustomPopupEditProperties.
  TcxCustomPopupEditProperties* PopupProperties() const {
    return static_cast<TcxCustomPopupEditProperties*>(Properties());
  }
  // The popup steps read the control through this one rather than PopupProperties, so they follow
  // whichever properties are in effect for the editor.
  TcxCustomPopupEditProperties* EffectivePopupProperties() {
    return static_cast<TcxCustomPopupEditProperties*>(GetEffectiveProperties());
  }

  // Closes later (0x8065): the popup's closing and closed events run with this reason, not
  // CloseUp (no lookup selection, no posting).
  virtual void ClosePopupDeferred(Byte reason);
  // Works as a pair with SavePopupControlState. A descendant that saves more state in one has to
  // put it back in the other, and restoring must stand being called when nothing is shown.
  virtual void RestorePopupControl();
  virtual void SavePopupControlState();

  bool CanDropDown() override;
  void DoInitPopup() override;
  TWinControl* PopupFocusControl() override;
  void PopupContentSize(TSize& size) override;
  void PositionPopupContent(const TRect& r) override;
  void PositionPopupWindow() override;
  void PopupWindowClosed() override;

 private:
  // This and the next four fields are filled by SavePopupControlState and have a meaning just
  // while shownControl_ is set. The initial values are not written to a control.
  TAlign savedAlign_ = alNone;
  TRect savedBounds_;
  TWinControl* savedParent_ = nullptr;
  bool savedVisible_ = false;
  // Used for forms only; other controls have no border style to save.
  TFormBorderStyle savedBorderStyle_ = bsSizeable;
  TControl* shownControl_ = nullptr;  // the control the popup holds, until it is given back
};

class TcxPopupEdit : public TcxCustomPopupEdit {
  KORVAN_CLASS(TcxPopupEdit, TcxCustomPopupEdit)

 public:
  explicit TcxPopupEdit(TComponent* owner) : TcxCustomPopupEdit(owner, false, TcxPopupEditProperties::StaticClass()) {}
  TcxPopupEditProperties* ActiveProperties() const { return static_cast<TcxPopupEditProperties*>(Properties()); }
  // Copies the settings into the editor's own properties object, so value stays with the caller.
  void SetProperties(TcxPopupEditProperties* value) { Properties()->Assign(value); }
};

class TcxEditRepositoryPopupItem : public TcxEditRepositoryItem {
  KORVAN_CLASS(TcxEditRepositoryPopupItem, TcxEditRepositoryItem)

 public:
  explicit TcxEditRepositoryPopupItem(TComponent* owner) : TcxEditRepositoryItem(owner, TcxPopupEditProperties::StaticClass()) {}
  TcxPopupEditProperties* Properties() const {
    return static_cast<TcxPopupEditProperties*>(TcxEditRepositoryItem::Properties());
  }
  // Hands the value to the repository item's base class, which holds the properties; the getter
  // above only narrows their type.
  void SetProperties(TcxPopupEditProperties* value) { TcxEditRepositoryItem::SetProperties(value); }
};

void InitializeCxPopupEdit();

}  // namespace korvan
