// A dock site on a form with two dock panels docked left and right of each other.
#include "Consumer.h"
#include "docking/dxDockControl.h"
#include "docking/dxDockPanel.h"

using namespace korvan;

CONSUMER_MAIN(Docking) {
  return consumer::Run<THeadlessBackend>("docking", [] {
    TForm* form = consumer::ShownForm(520, 380);
    auto* site = new TdxDockSite(form);
    site->SetParent(form);
    site->SetAlign(alClient);
    auto* left = new TdxDockPanel(form);
    left->SetCaption("Left");
    auto* right = new TdxDockPanel(form);
    right->SetCaption("Right");
    left->DockTo(site, dtLeft, -1);
    right->DockTo(site, dtRight, -1);
    consumer::Show(form);
    return left->DockingState() == dsDocked && right->DockingState() == dsDocked && left->DockType() == dtLeft &&
           right->DockType() == dtRight;
  });
}
