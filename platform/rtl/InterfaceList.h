// TInterfaceList: a list of shared interface references. An interface here is any class
// derived from IInterface (rtl/Classes.h), held by std::shared_ptr: the list keeps what it
// holds alive.
#pragma once

#include <memory>
#include <vector>

#include "rtl/Classes.h"

namespace korvan {

using IInterfacePtr = std::shared_ptr<IInterface>;

class TInterfaceList : public TObject {
  KORVAN_CLASS(TInterfaceList, TObject)

 public:
  TInterfaceList() = default;
  Integer Add(const IInterfacePtr& item);
  void Insert(Integer index, const IInterfacePtr& item);
  void Delete(Integer index);
  Integer Remove(const IInterfacePtr& item);
  Integer IndexOf(const IInterfacePtr& item) const;
  void Exchange(Integer index1, Integer index2);
  void Clear();
  Integer Count() const { return Integer(items_.size()); }
  const IInterfacePtr& Items(Integer index) const;
  void SetItems(Integer index, const IInterfacePtr& item);
  const IInterfacePtr& First() const { return Items(0); }
  const IInterfacePtr& Last() const { return Items(Count() - 1); }

 private:
  void CheckIndex(Integer index) const;
  std::vector<IInterfacePtr> items_;
};

}  // namespace korvan
