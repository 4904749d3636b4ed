/*
 * Ties command objects to the controls that show them, and passes a command without a handler of
 * its own on to the focused control. An action and its links hold plain pointers to each other, so
 * both destructors and the link's SetAction have to undo the pairing. A changed property ends in
 * Change, which runs the registered links; TControl::SetAction has wired its link to ActionChange,
 * which copies caption, enabled, hint and visible to the control. Execution runs the other way,
 * from the link to the action, then to OnExecute or DispatchActionToFocus.
 */
#include "vcl/ActnList.h"

#include <algorithm>

#include "rtl/Finally.h"
#include "rtl/TypInfo.h"
#include "vcl/Forms.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TBasicAction)
KORVAN_IMPLEMENT_CLASS(TBasicActionLink)
KORVAN_IMPLEMENT_CLASS(TCustomAction)
KORVAN_IMPLEMENT_CLASS_PUBLISHED(TAction) {
  p.Str("Caption", &TAction::Caption, &TAction::SetCaption);
  // The defaults repeat the initial values of the fields in TCustomAction, so the two have to
  // change together.
  p.Bool("Checked", &TAction::Checked, &TAction::SetChecked).Default(false);
  p.Bool("Enabled", &TAction::Enabled, &TAction::SetEnabled).Default(true);
  p.Str("Hint", &TAction::Hint, &TAction::SetHint);
  p.Bool("Visible", &TAction::Visible, &TAction::SetVisible).Default(true);
  p.Bool("AutoCheck", &TAction::AutoCheck, &TAction::SetAutoCheck).Default(false);
  // Both events are declared in TBasicAction, so their member pointers have that class's type; the
  // cast turns them into members of TAction.
  p.Event<TNotifyEvent>("OnExecute", static_cast<TNotifyEvent TAction::*>(&TBasicAction::OnExecute));
  p.Event<TNotifyEvent>("OnUpdate", static_cast<TNotifyEvent TAction::*>(&TBasicAction::OnUpdate));
}
KORVAN_IMPLEMENT_CLASS(TActionLink)
KORVAN_IMPLEMENT_CLASS(TControlActionLink)
KORVAN_IMPLEMENT_CLASS(TWinControlActionLink)

// ---- TBasicAction ---------------------------------------------------------------------------------

TBasicAction::~TBasicAction() {
  // The links outlive the action (their clients free them): they forget it.
  for (TBasicActionLink* link : clients_) link->action_ = nullptr;
  clients_.clear();
}

bool TBasicAction::Execute() {
  // This false result is what sends TCustomAction::Execute on to the focused control.
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::RegisterChanges(TBasicActionLink* link) {
  // A link registered twice is still told only once per change.
  if (std::find(clients_.begin(), clients_.end(), link) == clients_.end()) clients_.push_back(link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* link) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), link), clients_.end());
}

void TBasicAction::Change() {
  if (OnChange) OnChange(this);
  // A client may unlink itself while told: walk a copy.
  const std::vector<TBasicActionLink*> links = clients_;
  // The lookup skips a link that has left the list since the copy was made, as its pointer may
  // dangle. If the first of three links frees the third, the third's destructor unregisters it and
  // the loop passes over it.
  for (TBasicActionLink* link : links)
    if (std::find(clients_.begin(), clients_.end(), link) != clients_.end()) link->Change();
}

// ---- TBasicActionLink --------------------------------------------------------------------------

TBasicActionLink::~TBasicActionLink() {
  if (action_) action_->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* v) {
  // Setting the same action again changes nothing. A null action just leaves the old one's list;
  // Execute and Update then return false.
  if (v == action_) return;
  if (action_) action_->UnRegisterChanges(this);
  action_ = v;
  if (action_) action_->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* component) {
  if (!action_) return false;
  // An OnExecute handler may destroy the action, so the cleanup below asks the weak reference
  // before touching it.
  TWeakRef<TBasicAction> alive(action_);
  action_->SetActionComponent(component);
  bool result = false;
  {
    // Runs at the end of the inner block even when the handler throws, so the component is not
    // left set after the call.
    Finally restore{[&] { if (alive) alive->SetActionComponent(nullptr); }};
    result = action_->Execute();
  }
  return result;
}

bool TBasicActionLink::Update() { return action_ && action_->Update(); }

// ---- TCustomAction --------------------------------------------------------------------------------

bool TCustomAction::Execute() {
  // OnUpdate gets the chance to enable or disable the action just before the test below. A
  // disabled action neither toggles nor runs.
  Update();
  if (!enabled_) return false;
  // Toggled before the handler runs, so OnExecute already sees the new state: an unchecked action
  // reads as checked there.
  if (autoCheck_) SetChecked(!checked_);
  if (TBasicAction::Execute()) return true;
  return DispatchActionToFocus(this, true);
}

bool TCustomAction::Update() {
  if (TBasicAction::Update()) return true;
  return DispatchActionToFocus(this, false);
}

// Each linked client that follows the property takes the new value; the followers are found
// before the value changes (a follower's value equals the old one).
template <class V, class L, class S>
void TCustomAction::SetLinked(V& field, const V& v, L isLinked, S apply) {
  // Setting the present value returns before Change, so no client is told.
  if (field == v) return;
  std::vector<TActionLink*> linked;
  for (TBasicActionLink* link : clients_)
    if (auto* l = dynamic_cast<TActionLink*>(link); l && (l->*isLinked)()) linked.push_back(l);
  field = v;
  for (TActionLink* l : linked)
    if (std::find(clients_.begin(), clients_.end(), l) != clients_.end()) (l->*apply)(v);
  // Comes after the field is set because the listeners read the new value from the action itself,
  // as ActionChange does.
  Change();
}

void TCustomAction::SetCaption(const String& v) {
  SetLinked(caption_, v, &TActionLink::IsCaptionLinked, &TActionLink::SetCaption);
}
void TCustomAction::SetChecked(bool v) {
  SetLinked(checked_, v, &TActionLink::IsCheckedLinked, &TActionLink::SetChecked);
}
void TCustomAction::SetEnabled(bool v) {
  SetLinked(enabled_, v, &TActionLink::IsEnabledLinked, &TActionLink::SetEnabled);
}
void TCustomAction::SetHint(const String& v) {
  SetLinked(hint_, v, &TActionLink::IsHintLinked, &TActionLink::SetHint);
}
void TCustomAction::SetVisible(bool v) {
  SetLinked(visible_, v, &TActionLink::IsVisibleLinked, &TActionLink::SetVisible);
}

// ---- TControlActionLink -----------------------------------------------------------------------

namespace {
TCustomAction* CustomActionOf(TBasicAction* a) { return dynamic_cast<TCustomAction*>(a); }
}

bool TControlActionLink::IsCaptionLinked() {
  // The base test has to stand first: it proves that the action is a TCustomAction, so the cast
  // that follows cannot give null. The three tests below rely on the same order.
  return TActionLink::IsCaptionLinked() && client_ && client_->Caption() == CustomActionOf(action_)->Caption();
}
bool TControlActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && client_ && client_->Enabled() == CustomActionOf(action_)->Enabled();
}
bool TControlActionLink::IsHintLinked() {
  return TActionLink::IsHintLinked() && client_ && client_->Hint() == CustomActionOf(action_)->Hint();
}
bool TControlActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && client_ && client_->Visible() == CustomActionOf(action_)->Visible();
}
void TControlActionLink::SetCaption(const String& v) {
  if (IsCaptionLinked()) client_->SetCaption(v);
}
void TControlActionLink::SetEnabled(bool v) {
  if (IsEnabledLinked()) client_->SetEnabled(v);
}
void TControlActionLink::SetHint(const String& v) {
  if (IsHintLinked()) client_->SetHint(v);
}
void TControlActionLink::SetVisible(bool v) {
  if (IsVisibleLinked()) client_->SetVisible(v);
}

// ---- the control's side -----------------------------------------------------------------------------

TBasicAction* TControl::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

void TControl::SetAction(TBasicAction* v) {
  if (v == nullptr) {
    if (!actionLink_) return;
    // Read before the link is freed, since the link is the only way to the old action here.
    TBasicAction* old = actionLink_->Action();
    TControlActionLink* link = actionLink_;
    // Cleared before Free, so Action() already returns null while the link goes away.
    actionLink_ = nullptr;
    link->Free();
    if (old && !ComponentState().Contains(csDestroying)) old->RemoveFreeNotification(this);
    return;
  }
  if (v == Action()) return;
  if (actionLink_) {
    // The link is kept for the new action. Its old action can already be gone, since ~TBasicAction
    // clears the link's pointer, hence the test.
    if (TBasicAction* old = actionLink_->Action()) old->RemoveFreeNotification(this);
  } else {
    actionLink_ = CreateActionLink();
  }
  actionLink_->SetAction(v);
  actionLink_->OnChange = [this](TObject* sender) {
    if (actionLink_ && sender == actionLink_ && actionLink_->Action())
      ActionChange(actionLink_->Action(), false);
  };
  // While the control is loading, the values it already has take precedence over the action's;
  // otherwise the action's values replace them.
  ActionChange(v, ComponentState().Contains(csLoading));
  v->FreeNotification(this);
}

TControlActionLink* TControl::CreateActionLink() { return new TControlActionLink(this); }

void TControl::ActionChange(TObject* sender, bool checkDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(sender);
  if (!a) return;
  // With checkDefaults, only a property that still looks untouched is taken over. A control named
  // Button1 with the caption "Button1" takes the action's "Save", but one captioned "Go" keeps it,
  // and a disabled or hidden control stays so.
  if (!checkDefaults || Caption().empty() || Caption() == Name()) SetCaption(a->Caption());
  if (!checkDefaults || Enabled()) SetEnabled(a->Enabled());
  if (!checkDefaults || Hint().empty()) SetHint(a->Hint());
  if (!checkDefaults || Visible()) SetVisible(a->Visible());
}

bool TControl::ExecuteAction(TBasicAction* action) {
  // TBasicAction::HandlesTarget returns false, so an action that doesn't override it is refused
  // here and the dispatch moves on.
  if (!action || !action->HandlesTarget(this)) return false;
  action->ExecuteTarget(this);
  return true;
}

bool TControl::UpdateAction(TBasicAction* action) {
  if (!action || !action->HandlesTarget(this)) return false;
  action->UpdateTarget(this);
  return true;
}

void TControl::InitiateAction() {
  if (actionLink_) actionLink_->Update();
}

bool DispatchActionToFocus(TBasicAction* action, bool execute) {
  if (!Screen || !action) return false;
  auto offer = [&](TControl* c) { return execute ? c->ExecuteAction(action) : c->UpdateAction(action); };
  // The walk stops at the first taker, so at most one target executes the action.
  for (TControl* c = Screen->ActiveControl(); c; c = c->Parent())
    if (offer(c)) return true;
  // Also reached when no control is active, so the form can still handle the action.
  if (TCustomForm* f = Screen->ActiveCustomForm()) return offer(f);
  return false;
}

void InitializeActnList() {
  InitUnit("ActnList", [] {
    InitializeControls();
    RegisterClass(TAction::StaticClass());
  });
}

}  // namespace korvan
