/*
 * Message boxes and file choosers are built here as ordinary forms and run modally. A request
 * first goes to the matching hook; without one, a form is created, shown with ShowModal and freed
 * once its answer has been copied out. The file form reads its settings from the dialog component,
 * and Execute copies the chosen path and filter index back after mrOk. Inside that form, Navigate
 * sets the folder and Refresh rebuilds the list from it. Confirming a name leads to Accept, which
 * changes folder, reports a problem and stays open, or closes the form.
 */
#include "vcl/Dialogs.h"

#include <algorithm>
#include <filesystem>

#include "rtl/Finally.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Consts.h"

namespace korvan {

namespace fs = std::filesystem;

namespace {
// The hooks are shared by the whole process. An empty function means that no hook is set, so
// passing one to a setter switches that hook off again.
TDialogShowHook g_showHook;
TMessageDlgHook g_messageHook;
TFileDialogHook g_fileHook;

// Runs the show hook once the dialog is up (inside its modal loop).
void HookShow(TCustomForm* form) {
  // This takes the form's only OnShow slot. The hook is looked up when the form shows, not here,
  // so a hook changed in between is the one that runs.
  form->OnShow = [form](TObject*) {
    if (g_showHook) g_showHook(form);
  };
}

// The icon of a message dialog: a circle with a sign, drawn in the dialog's colours.
class TMessageIcon : public TGraphicControl {
 public:
  TMessageIcon(TComponent* owner, TMsgDlgType type) : TGraphicControl(owner), type_(type) {
    width_ = 32;
    height_ = 32;
  }

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    TColor fill = type_ == mtError ? clRed : type_ == mtWarning ? clYellow : clBlue;
    const char* sign = type_ == mtError ? "x" : type_ == mtWarning ? "!" : type_ == mtConfirmation ? "?" : "i";
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(fill);
    if (type_ == mtWarning) c->Polygon({{16, 1}, {31, 30}, {1, 30}});
    else c->Ellipse(1, 1, 31, 31);
    c->Font()->SetStyle({fsBold});
    c->Font()->SetHeight(-18);
    c->Font()->SetColor(type_ == mtWarning ? clBlack : clWhite);
    // The sign is drawn after the shape and with a clear brush; a filled one would paint a box of
    // its colour behind the letter.
    c->Brush()->SetStyle(bsClear);
    TSize s = c->TextExtent(sign);
    // Using 34 instead of 32 sets the sign one pixel below the middle: a text 20 high starts at 7,
    // not 6.
    c->TextOut((32 - s.cx) / 2, (34 - s.cy) / 2, sign);
  }

 private:
  TMsgDlgType type_;
};

struct ButtonInfo {
  TMsgDlgBtn Kind;
  const char* Caption;
  TModalResult Result;
};
// CreateMessageDialog walks this table, not the caller's set, so the row order here decides the
// order of the buttons and which one is the default. Help carries mrNone, the value that stands
// for no answer.
const ButtonInfo kButtons[] = {
    {mbYes, vcl_consts::SMsgDlgYes, mrYes},          {mbNo, vcl_consts::SMsgDlgNo, mrNo},
    {mbOK, vcl_consts::SMsgDlgOK, mrOk},             {mbCancel, vcl_consts::SMsgDlgCancel, mrCancel},
    {mbAbort, vcl_consts::SMsgDlgAbort, mrAbort},    {mbRetry, vcl_consts::SMsgDlgRetry, mrRetry},
    {mbIgnore, vcl_consts::SMsgDlgIgnore, mrIgnore}, {mbAll, vcl_consts::SMsgDlgAll, mrAll},
    {mbNoToAll, vcl_consts::SMsgDlgNoToAll, mrNoToAll}, {mbYesToAll, vcl_consts::SMsgDlgYesToAll, mrYesToAll},
    {mbHelp, vcl_consts::SMsgDlgHelp, mrNone},
};

String DefaultCaption(TMsgDlgType t) {
  switch (t) {
    case mtWarning: return vcl_consts::SMsgDlgWarning;
    case mtError: return vcl_consts::SMsgDlgError;
    case mtInformation: return vcl_consts::SMsgDlgInformation;
    case mtConfirmation: return vcl_consts::SMsgDlgConfirm;
    // mtCustom ends here. Application may still be null this early, and then the caption stays
    // empty.
    default: return Application ? Application->Title() : String();
  }
}
}  // namespace

// Makes a component name out of a button caption, which may hold an accelerator mark and blanks:
// "Yes to &All" gives "YestoAll".
String StripAmpersand(const String& s) {
  String r;
  for (char c : s)
    if (c != '&' && c != ' ') r += c;
  return r;
}

void SetDialogShowHook(TDialogShowHook hook) { g_showHook = std::move(hook); }
void RunDialogShowHook(TCustomForm* dialog) {
  if (g_showHook) g_showHook(dialog);
}
void SetMessageDlgHook(TMessageDlgHook hook) { g_messageHook = std::move(hook); }
void SetFileDialogHook(TFileDialogHook hook) { g_fileHook = std::move(hook); }

// The form is owned by Application, but the caller is expected to free it after use, as MessageDlg
// does; otherwise it stays until Application goes.
TForm* CreateMessageDialog(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, const String& caption) {
  InitializeDialogs();
  // Each button kind has a row in kButtons, so after this at least one button is made.
  if (buttons.Empty()) buttons = {mbOK};
  auto* f = new TForm(Application);
  f->SetBorderStyle(bsDialog);
  f->SetPosition(poScreenCenter);
  f->SetCaption(caption.empty() ? DefaultCaption(type) : caption);
  f->SetName("MessageDialog");
  Integer x = 12;
  if (type != mtCustom) {
    auto* icon = new TMessageIcon(f, type);
    icon->SetName("Image");
    icon->SetBounds(12, 12, 32, 32);
    icon->SetParent(f);
    // Text starts right of the icon: 12 margin, 32 icon and 12 gap make 56.
    x = 56;
  }
  auto* label = new TLabel(f);
  label->SetName("Message");
  label->SetParent(f);
  label->SetWordWrap(true);
  // The full width of 360 is set before measuring because the text wraps within it; afterwards the
  // label shrinks to what the text needs.
  label->SetBounds(x, 12, 360, 13);
  // An ampersand in the message is shown as it is, not taken as an accelerator mark.
  label->SetShowAccelChar(false);
  label->SetCaption(msg);
  TSize ts = label->TextSize();
  label->SetBounds(x, 12, std::min<Integer>(ts.cx + 4, 360), ts.cy);
  std::vector<TButton*> made;
  for (const ButtonInfo& b : kButtons) {
    if (!buttons.Contains(b.Kind)) continue;
    auto* btn = new TButton(f);
    btn->SetName(String(StripAmpersand(b.Caption)));
    btn->SetCaption(b.Caption);
    btn->SetModalResult(b.Result);
    made.push_back(btn);
  }
  Integer bw = 75, gap = 8;
  // With two buttons, an icon and a label 100 by 13, total is 158, contentW is max(156, 158) + 12
  // = 170 and bx is (182 - 158) / 2 = 12. contentH is max(25, 44) + 16 = 60, so the buttons start
  // at 60 and the client area becomes 182 by 97.
  Integer total = Integer(made.size()) * bw + (Integer(made.size()) - 1) * gap;
  Integer contentW = std::max(x + label->Width(), total) + 12;
  Integer contentH = std::max(12 + label->Height(), type != mtCustom ? 44 : 0) + 16;
  Integer bx = (contentW + 12 - total) / 2;
  for (size_t i = 0; i < made.size(); ++i) {
    made[i]->SetBounds(bx + Integer(i) * (bw + gap), contentH, bw, 25);
    made[i]->SetParent(f);
  }
  f->SetClientWidth(contentW + 12);
  f->SetClientHeight(contentH + 25 + 12);
  // The first button is the default; Cancel, else No, else the only button answers Esc.
  if (!made.empty()) {
    made.front()->SetDefault(true);
    f->SetActiveControl(nullptr);
    TButton* cancel = nullptr;
    for (TButton* b : made)
      if (b->ModalResult() == mrCancel) cancel = b;
    if (!cancel)
      for (TButton* b : made)
        if (b->ModalResult() == mrNo) cancel = b;
    // Sets such as Abort, Retry, Ignore have neither Cancel nor No and more than one button, so no
    // button is given Esc.
    if (!cancel && made.size() == 1) cancel = made.front();
    if (cancel) cancel->SetCancel(true);
  }
  return f;
}

Integer MessageDlg(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, Integer) {
  // A hook answers before any form exists; the show hook is then not called either.
  if (g_messageHook) return g_messageHook(msg, type, buttons);
  TForm* f = CreateMessageDialog(msg, type, buttons);
  HookShow(f);
  Integer r = mrNone;
  {
    // The form is freed at the end of this block even when ShowModal throws, and r already holds
    // the answer by then.
    Finally free{[&] { f->Free(); }};
    r = f->ShowModal();
  }
  return r;
}

void ShowMessage(const String& msg) { MessageDlg(msg, mtCustom, {mbOK}); }

// The lowest four bits of flags choose the buttons and the next four the icon; higher bits are
// ignored. MB_YESNO | MB_ICONWARNING is 0x34: 4 gives Yes and No, 0x30 gives mtWarning. A dialog
// that ends without an answer counts as IDCANCEL.
Integer ShowMessageBoxForm(const String& text, const String& caption, UINT flags) {
  TMsgDlgButtons buttons;
  switch (flags & 0xF) {
    case MB_OKCANCEL: buttons = mbOKCancel; break;
    case MB_ABORTRETRYIGNORE: buttons = mbAbortRetryIgnore; break;
    case MB_YESNOCANCEL: buttons = mbYesNoCancel; break;
    case MB_YESNO: buttons = mbYesNo; break;
    case MB_RETRYCANCEL: buttons = {mbRetry, mbCancel}; break;
    default: buttons = {mbOK}; break;
  }
  TMsgDlgType type = mtCustom;
  switch (flags & 0xF0) {
    case MB_ICONERROR: type = mtError; break;
    case MB_ICONQUESTION: type = mtConfirmation; break;
    case MB_ICONWARNING: type = mtWarning; break;
    case MB_ICONINFORMATION: type = mtInformation; break;
    default: break;
  }
  Integer r;
  // The hook is the one MessageDlg uses and has no caption parameter, so the caption is dropped on
  // this path.
  if (g_messageHook) {
    r = g_messageHook(text, type, buttons);
  } else {
    TForm* f = CreateMessageDialog(text, type, buttons, caption);
    HookShow(f);
    {
      Finally free{[&] { f->Free(); }};
      r = f->ShowModal();
    }
  }
  // Modal results and box answers share their numbers (mrOk = IDOK ...).
  return r == mrNone ? IDCANCEL : r;
}

// ---- file dialogs --------------------------------------------------------------------------

bool MatchesMask(const String& fileName, const String& masks) {
  auto match = [](const String& name, const String& mask) {
    // "*.*" needs its own test: the general match below would demand a dot and turn down a name
    // like "README".
    if (mask == "*.*" || mask == "*") return true;
    String n = LowerCase(name), m = LowerCase(mask);
    // Iterative wildcard match with backtracking to the last '*'.
    size_t i = 0, j = 0, star = String::npos, mark = 0;
    while (i < n.size()) {
      if (j < m.size() && (m[j] == '?' || m[j] == n[i])) {
        ++i;
        ++j;
      } else if (j < m.size() && m[j] == '*') {
        // The star first takes no characters. star and mark remember where to resume if the rest
        // of the mask fails.
        star = j++;
        mark = i;
      } else if (star != String::npos) {
        // The last star takes one more character and the rest of the mask is tried again. For
        // "a.b.csv" and "*.csv" the first dot matches but "b" is not "c", so the star grows until
        // it covers "a.b".
        j = star + 1;
        i = ++mark;
      } else {
        return false;
      }
    }
    while (j < m.size() && m[j] == '*') ++j;
    return j == m.size();
  };
  // Blanks around a mask are trimmed and empty entries skipped, so an empty mask list matches
  // nothing.
  for (const String& m : SplitString(masks, ';')) {
    String t = Trim(m);
    if (!t.empty() && match(fileName, t)) return true;
  }
  return false;
}

KORVAN_IMPLEMENT_CLASS(TCommonDialog)

namespace {
constexpr Integer kTypeRows = 4;  // file types the dialog shows without scrolling

PTypeInfo OpenOptionsType() {
  // The names stand in the order of TOpenOption, which is what ties each name to its value; a new
  // option has to be added at the same place in both. The type info is built on the first call and
  // then shared.
  static PTypeInfo t = SetTypeInfo(
      "TOpenOptions",
      EnumTypeInfo("TOpenOption", {"ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp",
                                   "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",
                                   "ofFileMustExist", "ofCreatePrompt", "ofShareAware", "ofNoReadOnlyReturn",
                                   "ofNoTestFileCreate", "ofNoNetworkButton", "ofNoLongNames", "ofOldStyleDialog",
                                   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing",
                                   "ofDontAddToRecent", "ofForceShowHidden"}));
  return t;
}
}  // namespace

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TOpenDialog) {
  p.Str("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  p.Str("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  p.Str("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  p.Int("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  p.Str("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  // The defaults given here and for FilterIndex must equal the initial values of the members,
  // since a property equal to its default need not be stored and then keeps what the constructor
  // gave it.
  p.Set("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions, OpenOptionsType())
      .Default(int64_t(TOpenOptions{ofHideReadOnly, ofEnableSizing}.ToMask()));
  p.Str("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
}

KORVAN_IMPLEMENT_CLASS(TSaveDialog)

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), files_(new TStringList(*this)) {}
TOpenDialog::~TOpenDialog() = default;

KORVAN_IMPLEMENT_CLASS(TOpenPictureDialog)
KORVAN_IMPLEMENT_CLASS(TSavePictureDialog)

TOpenPictureDialog::TOpenPictureDialog(TComponent* owner) : TOpenDialog(owner) {
  SetFilter(GraphicFilter(TGraphic::StaticClass()));
}

std::vector<std::pair<String, String>> TOpenDialog::FilterPairs() const {
  std::vector<std::pair<String, String>> r;
  std::vector<String> parts = SplitString(filter_, '|');
  // Parts are taken two by two and a last one without a partner is dropped: "Text|*.txt|More"
  // gives one pair. Writing i + 1 < size also holds for an empty list, where size - 1 would wrap
  // around.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) r.emplace_back(parts[i], parts[i + 1]);
  // The result is never empty. Refresh relies on this when it clamps an index to the range 0 to
  // size - 1.
  if (r.empty()) r.emplace_back("*.*", "*.*");
  return r;
}

bool TOpenDialog::Execute() {
  InitializeDialogs();
  // With a hook no form is made, OnShow and OnClose do not fire, and FilterIndex keeps its value
  // unless the hook sets it.
  if (g_fileHook) {
    bool ok = g_fileHook(this);
    if (ok) {
      files_->Clear();
      files_->Add(fileName_);
    }
    return ok;
  }
  auto* f = new TFileDialogForm(Application, this);
  HookShow(f);
  // OnShow fires after the form is built but before it is on the screen. A Title changed in the
  // handler comes too late, while Options and DefaultExt still count because Accept reads them
  // from the component.
  if (OnShow) OnShow(this);
  bool ok;
  {
    Finally free{[&] { f->Free(); }};
    ok = f->ShowModal() == mrOk;
    // Results are copied while the form is still alive. On cancel the file name, filter index and
    // file list keep their earlier values.
    if (ok) {
      fileName_ = f->ChosenFile();
      filterIndex_ = f->ChosenFilterIndex();
      files_->Clear();
      files_->Add(fileName_);
    }
  }
  if (OnClose) OnClose(this);
  return ok;
}

KORVAN_IMPLEMENT_CLASS(TFileDialogForm)

TFileDialogForm::TFileDialogForm(TComponent* owner, TOpenDialog* dialog) : TForm(owner), dialog_(dialog) {
  // Sized by its frame; as a modal dialog it is neither minimized nor maximized.
  SetBorderStyle(bsSizeable);
  SetBorderIcons({biSystemMenu});
  SetPosition(poScreenCenter);
  SetCaption(!dialog->Title().empty() ? dialog->Title()
                                      : String(dialog->IsSave() ? vcl_consts::SSaveDialogTitle : vcl_consts::SOpenDialogTitle));
  SetClientWidth(440);
  SetClientHeight(330);
  auto label = [this](const char* text, TRect r) {
    auto* l = new TLabel(this);
    l->SetAutoSize(false);
    l->SetBoundsRect(r);
    l->SetCaption(text);
    l->SetLayout(tlCenter);
    l->SetParent(this);
    return l;
  };
  lookIn_ = label(vcl_consts::SLookIn, Rect(8, 8, 70, 29));
  dirLabel_ = label("", Rect(72, 8, 340, 29));
  // Folder names may contain an ampersand, which has to appear unchanged.
  dirLabel_->SetShowAccelChar(false);
  dirLabel_->SetAnchors({akLeft, akTop, akRight});
  upButton_ = new TButton(this);
  upButton_->SetCaption(vcl_consts::SUpFolder);
  upButton_->SetBounds(357, 6, 75, 25);
  upButton_->SetAnchors({akTop, akRight});
  upButton_->SetParent(this);
  upButton_->OnClick = [this](TObject*) {
    fs::path p(dir_);
    // The parent of "/" is "/" itself, so the comparison stops the button at the root.
    if (p.has_parent_path() && p.parent_path() != p) Navigate(p.parent_path().string());
  };
  fileList_ = new TListBox(this);
  fileList_->SetBounds(8, 36, 424, 196);
  fileList_->SetAnchors({akLeft, akTop, akRight, akBottom});
  fileList_->SetParent(this);
  fileList_->OnClick = [this](TObject*) { ListClicked(); };
  fileList_->OnDblClick = [this](TObject*) { ListDblClicked(); };
  nameLabel_ = label(vcl_consts::SFileName, Rect(8, 240, 90, 261));
  nameLabel_->SetAnchors({akLeft, akBottom});
  nameEdit_ = new TEdit(this);
  nameEdit_->SetBounds(96, 240, 253, 21);
  nameEdit_->SetAnchors({akLeft, akRight, akBottom});
  nameEdit_->SetParent(this);
  nameLabel_->SetFocusControl(nameEdit_);
  typeLabel_ = label(vcl_consts::SFilesOfType, Rect(8, 268, 90, 289));
  typeLabel_->SetAnchors({akLeft, akBottom});
  typeList_ = new TListBox(this);
  typeList_->SetBounds(96, 268, 253, 54);
  typeList_->SetAnchors({akLeft, akRight, akBottom});
  typeList_->SetParent(this);
  typeLabel_->SetFocusControl(typeList_);
  // Room for four file types, each row whole (a row cut by the bottom edge would stay cut
  // when the list is scrolled to its end): the list grows upwards, the rows above move up and
  // the file list gives up the height. Its client area is known once it has its window.
  typeList_->HandleNeeded();
  // With rows 13 high and a client height of 50, grow is 2: the list moves from 268 to 266 and
  // becomes 56 high, so its bottom edge stays at 322.
  const Integer grow = kTypeRows * typeList_->ItemHeight() - typeList_->ClientHeight();
  for (TControl* c : std::initializer_list<TControl*>{nameLabel_, nameEdit_, typeLabel_, typeList_})
    c->SetTop(c->Top() - grow);
  typeList_->SetHeight(typeList_->Height() + grow);
  fileList_->SetHeight(fileList_->Height() - grow);
  for (auto& [desc, mask] : dialog->FilterPairs()) typeList_->Items()->Add(desc);
  Integer fi = dialog->FilterIndex();
  // FilterIndex counts from 1 and the list from 0. A value out of range selects the first type.
  if (fi < 1 || fi > typeList_->Count()) fi = 1;
  typeList_->SetItemIndex(fi - 1);
  typeList_->OnClick = [this](TObject*) {
    // A typed mask outranks the selected type in Refresh, so it must be cleared for the new choice
    // to take effect.
    customMask_.clear();
    Refresh();
  };
  okButton_ = new TButton(this);
  okButton_->SetCaption(dialog->IsSave() ? vcl_consts::SSaveButton : vcl_consts::SOpenButton);
  // The button tops are taken from the edit and the type list, so the buttons have to be placed
  // after those were moved up.
  okButton_->SetBounds(357, nameEdit_->Top() - 2, 75, 25);
  okButton_->SetAnchors({akRight, akBottom});
  okButton_->SetDefault(true);
  okButton_->SetParent(this);
  okButton_->OnClick = [this](TObject*) { Accept(); };
  cancelButton_ = new TButton(this);
  cancelButton_->SetCaption(vcl_consts::SMsgDlgCancel);
  cancelButton_->SetBounds(357, typeList_->Top(), 75, 25);
  cancelButton_->SetAnchors({akRight, akBottom});
  cancelButton_->SetCancel(true);
  cancelButton_->SetModalResult(mrCancel);
  cancelButton_->SetParent(this);
  nameEdit_->SetTabOrder(0);

  // Start in the folder of the given file name, else the initial folder, else the current one.
  String start = dialog->InitialDir();
  String name = dialog->FileName();
  if (!name.empty()) {
    fs::path p(name);
    // With an existing folder "/data", the name "/data/a.txt" starts the form there and leaves
    // "a.txt" in the edit.
    if (p.has_parent_path() && fs::is_directory(p.parent_path())) {
      start = p.parent_path().string();
      name = p.filename().string();
    }
  }
  std::error_code ec;
  if (start.empty() || !fs::is_directory(start, ec)) start = fs::current_path(ec).string();
  nameEdit_->SetText(name);
  // Navigate refreshes the list, which needs the file types filled in and one selected, so it
  // comes this late. The absolute path lets the Up button climb even from a relative start.
  Navigate(fs::absolute(start, ec).lexically_normal().string());
  SetActiveControl(nameEdit_);
}

void TFileDialogForm::Navigate(const String& dir) {
  // Trailing slashes are removed, except for the root itself, because the parent path of
  // "/data/logs/" would be "/data/logs" and the Up button would seem to do nothing.
  String d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  dir_ = d;
  dirLabel_->SetCaption(d);
  Refresh();
}

// Refresh marks folders with a trailing slash, which a file name cannot contain; EntryName takes
// it off again before a path is built.
bool TFileDialogForm::IsFolderEntry(Integer index) const {
  String s = fileList_->Items()->Strings(index);
  return !s.empty() && s.back() == '/';
}

String TFileDialogForm::EntryName(Integer index) const {
  String s = fileList_->Items()->Strings(index);
  if (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

void TFileDialogForm::Refresh() {
  std::vector<String> folders, files;
  String masks = customMask_;
  if (masks.empty()) {
    auto pairs = dialog_->FilterPairs();
    // With no type selected the index is -1 and becomes 0. The pairs are read afresh, so the upper
    // limit also covers a Filter that has become shorter since the list was filled.
    Integer i = std::clamp(typeList_->ItemIndex(), 0, Integer(pairs.size()) - 1);
    masks = pairs[size_t(i)].second;
  }
  std::error_code ec;
  // A folder that cannot be opened sets ec and gives an empty list instead of an exception; an
  // error on the way ends the loop with the entries found so far.
  for (fs::directory_iterator it(dir_, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    String n = it->path().filename().string();
    if (n.empty() || n[0] == '.') continue;
    // A separate error code keeps one entry that cannot be examined from ending the whole loop.
    std::error_code e2;
    if (it->is_directory(e2)) folders.push_back(n + "/");
    else if (MatchesMask(n, masks)) files.push_back(n);
  }
  auto byName = [](const String& a, const String& b) { return AnsiCompareText(a, b) < 0; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  TStrings* items = fileList_->Items();
  items->BeginUpdate();
  items->Clear();
  for (auto& f : folders) items->Add(f);
  for (auto& f : files) items->Add(f);
  items->EndUpdate();
  // The old selection and scroll position belong to the previous contents.
  fileList_->SetItemIndex(-1);
  fileList_->SetTopIndex(0);
}

void TFileDialogForm::ListClicked() {
  Integer i = fileList_->ItemIndex();
  // Selecting a folder leaves the typed name alone, so a name for saving survives browsing.
  if (i >= 0 && !IsFolderEntry(i)) nameEdit_->SetText(EntryName(i));
}

void TFileDialogForm::ListDblClicked() {
  Integer i = fileList_->ItemIndex();
  if (i < 0) return;
  if (IsFolderEntry(i)) {
    Navigate((fs::path(dir_) / EntryName(i)).string());
  } else {
    nameEdit_->SetText(EntryName(i));
    Accept();
  }
}

// The order of the checks matters: folders and masks only move the form, the extension is added
// next, and the existence tests then see the final name. Each early return leaves the dialog open.
void TFileDialogForm::Accept() {
  String name = Trim(nameEdit_->Text());
  if (name.empty()) {
    // With an empty edit, OK opens the selected folder, if there is one.
    Integer i = fileList_->ItemIndex();
    if (i >= 0 && IsFolderEntry(i)) Navigate((fs::path(dir_) / EntryName(i)).string());
    return;
  }
  fs::path p(name);
  if (p.is_relative()) p = fs::path(dir_) / p;
  // Resolves dots in what was typed: "../b.txt" in "/data/a" becomes "/data/b.txt".
  p = p.lexically_normal();
  std::error_code ec;
  if (fs::is_directory(p, ec)) {
    nameEdit_->SetText("");
    Navigate(p.string());
    return;
  }
  if (name.find_first_of("*?") != String::npos) {
    customMask_ = p.filename().string();
    Navigate(p.parent_path().string());
    return;
  }
  // DefaultExt works with or without its dot: "report" becomes "report.csv" for "csv" and ".csv"
  // alike. A name such as "report.v2" already has an extension and is kept.
  if (!p.has_extension() && !dialog_->DefaultExt().empty()) {
    String ext = dialog_->DefaultExt();
    if (!ext.empty() && ext[0] == '.') ext = ext.substr(1);
    p += "." + ext;
  }
  TOpenOptions o = dialog_->Options();
  // Saving always needs an existing folder, whatever the options say.
  if ((o.Contains(ofPathMustExist) || o.Contains(ofFileMustExist) || dialog_->IsSave()) &&
      !fs::is_directory(p.parent_path(), ec)) {
    MessageDlg(Format(vcl_consts::SFileNotFound, {p.string()}), mtWarning, {mbOK});
    return;
  }
  if (!dialog_->IsSave() && o.Contains(ofFileMustExist) && !fs::exists(p, ec)) {
    MessageDlg(Format(vcl_consts::SFileNotFound, {p.filename().string()}), mtWarning, {mbOK});
    return;
  }
  if (dialog_->IsSave() && o.Contains(ofOverwritePrompt) && fs::exists(p, ec)) {
    // Any answer but Yes, Esc included, returns to the dialog with the name still in the edit.
    if (MessageDlg(Format(vcl_consts::SOverwritePrompt, {p.filename().string()}), mtWarning, mbYesNo) != mrYes) return;
  }
  // Execute reads the chosen file once the modal loop ends with mrOk, so it is stored before the
  // result is set.
  chosen_ = p.string();
  SetModalResult(mrOk);
}

// CreateMessageDialog and Execute call this on each run, so repeating it must do no harm.
void InitializeDialogs() {
  InitUnit("Dialogs", [] {
    InitializeExtCtrls();
    for (TClass c : {TOpenDialog::StaticClass(), TSaveDialog::StaticClass()}) RegisterClass(c);
  });
}

}  // namespace korvan
