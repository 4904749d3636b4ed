/*
 * Keeps shared references in a vector where positions shift on insert and erase; access by
 * position goes through a bounds check first, while searches compare pointers.
 */
#include "rtl/InterfaceList.h"

#include <utility>

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TInterfaceList)

void TInterfaceList::Clear() { items_.clear(); }

void TInterfaceList::CheckIndex(Integer index) const {
  // Callers index the vector right after this check, so TList::Error must not return.
  if (index < 0 || index >= Count()) TList::Error("List index out of bounds (%d)", index);
}

Integer TInterfaceList::Add(const IInterfacePtr& item) {
  items_.push_back(item);
  return Count() - 1;
}

void TInterfaceList::Insert(Integer index, const IInterfacePtr& item) {
  // An index equal to Count() is valid here and appends.
  if (index < 0 || index > Count()) TList::Error("List index out of bounds (%d)", index);
  items_.insert(items_.begin() + index, item);
}

void TInterfaceList::Delete(Integer index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

Integer TInterfaceList::Remove(const IInterfacePtr& item) {
  Integer i = IndexOf(item);
  // Only the first match goes; duplicates stay, and -1 means nothing was removed.
  if (i >= 0) items_.erase(items_.begin() + i);
  return i;
}

Integer TInterfaceList::IndexOf(const IInterfacePtr& item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == item) return Integer(i);
  return -1;
}

void TInterfaceList::Exchange(Integer index1, Integer index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[size_t(index1)], items_[size_t(index2)]);
}

const IInterfacePtr& TInterfaceList::Items(Integer index) const {
  CheckIndex(index);
  // The reference points into the vector, so a later insertion or removal can leave it dangling.
  return items_[size_t(index)];
}

void TInterfaceList::SetItems(Integer index, const IInterfacePtr& item) {
  CheckIndex(index);
  items_[size_t(index)] = item;
}

}  // namespace korvan
