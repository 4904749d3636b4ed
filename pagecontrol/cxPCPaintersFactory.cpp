/*
 * Keeps the registry of painter classes and resolves a style id or a look and feel to one of them.
 * The first registration creates the shared factory and removing the last class destroys it, so a
 * pointer from Instance() must not be kept across an unregistration. Registration order matters:
 * the look-and-feel searches run from newest to oldest, while the search by id and the final
 * fallback take the oldest.
 */
#include "pagecontrol/cxPCPaintersFactory.h"

#include <algorithm>
#include <memory>

#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeels.h"
#include "pagecontrol/internal/cxPCConsts.h"

namespace korvan {

namespace {

std::unique_ptr<TcxPCPaintersFactory> gFactory;

[[noreturn]] void RaiseFactoryError(const char* operation, const char* text) {
  throw Exception(String("TcxPCPaintersFactory.") + operation + ": " + text);
}

}  // namespace

TcxPCPaintersFactory* TcxPCPaintersFactory::Instance() { return gFactory.get(); }

TcxPCPaintersFactory* PaintersFactory() {
  if (!gFactory) RaiseFactoryError("GetDefaultStyleID", cxpc_consts::scxPCNoRegisteredStyles);
  return gFactory.get();
}

void RegisterPainterClass(TcxPCPainterClass cls) {
  if (!cls) return;
  if (!gFactory) gFactory = std::make_unique<TcxPCPaintersFactory>();
  auto& list = gFactory->classes_;
  // A class already listed keeps its position, so registering it again does not raise its
  // precedence in the reverse searches.
  if (std::find(list.begin(), list.end(), cls) == list.end()) list.push_back(cls);
}

void UnregisterPainterClass(TcxPCPainterClass cls) {
  if (!gFactory) return;
  auto& list = gFactory->classes_;
  list.erase(std::remove(list.begin(), list.end(), cls), list.end());
  // This destroys the vector that list refers to, so nothing may use list afterwards.
  if (list.empty()) gFactory.reset();
}

TcxPCPainterClass TcxPCPaintersFactory::GetPainterClass(TcxPCStyleID id) const {
  for (TcxPCPainterClass cls : classes_)
    if (cls->GetStyleID() == id) return cls;
  return nullptr;
}

TcxPCStyleID TcxPCPaintersFactory::GetStyleIDByLookAndFeel(TcxLookAndFeel* lookAndFeel) const {
  // Searching backwards lets a later registration override an earlier one claiming the same look
  // and feel.
  for (auto it = classes_.rbegin(); it != classes_.rend(); ++it)
    if ((*it)->IsDefaultForLookAndFeel(lookAndFeel)) return (*it)->GetStyleID();
  return -1;
}

TcxPCStyleID TcxPCPaintersFactory::GetDefaultStyleID(TcxLookAndFeel* lookAndFeel) const {
  if (classes_.empty()) RaiseFactoryError("GetDefaultStyleID", cxpc_consts::scxPCNoRegisteredStyles);
  for (auto it = classes_.rbegin(); it != classes_.rend(); ++it)
    if ((*it)->IsNativeDefault(lookAndFeel)) return (*it)->GetStyleID();
  return classes_.front()->GetStyleID();
}

TcxPCCustomPainter* TcxPCPaintersFactory::GetPainterInstance(TcxPCPainterClass cls,
                                                             TcxCustomTabControl* control) const {
  if (!cls) RaiseFactoryError("GetPainterInstance", cxpc_consts::scxPCPainterClassError);
  return cls->Create(control);
}

}  // namespace korvan
