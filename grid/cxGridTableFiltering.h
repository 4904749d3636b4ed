// The filtering options of a record-based view: recent values of an item's drop-down, the
// recent filters (kept in cxGridFilterPopup.h), drop-down sizes and the way to the filter
// dialogs.
#pragma once

#include "grid/cxGridCustomTableView.h"
#include "rtl/StdParts.h"

namespace korvan {

class TcxGridFilterMRUItems;

// The owner of an item's filter drop-down (a filter button) names the item to filter.
class IcxGridFilterItemProvider {
 public:
  virtual ~IcxGridFilterItemProvider() = default;
  virtual TcxCustomGridTableItem* GetFilterItem() = 0;
};

class TcxCustomGridTableFiltering : public TcxCustomGridOptions {
  KORVAN_CLASS(TcxCustomGridTableFiltering, TcxCustomGridOptions)

 public:
  explicit TcxCustomGridTableFiltering(TcxCustomGridView* gridView);
  ~TcxCustomGridTableFiltering() override;
  void AssignFrom(TPersistent* source) override;
  TcxCustomGridTableView* TableView() const { return static_cast<TcxCustomGridTableView*>(GridView()); }

  bool ItemMRUItemsList() const { return itemMRUItemsList_; }
  void SetItemMRUItemsList(bool v);
  Integer ItemMRUItemsListCount() const { return itemMRUItemsListCount_; }
  void SetItemMRUItemsListCount(Integer v);
  Integer ItemPopupDropDownWidth() const { return itemPopupDropDownWidth_; }
  void SetItemPopupDropDownWidth(Integer v);
  Integer ItemPopupMaxDropDownItemCount() const { return itemPopupMaxDropDownItemCount_; }
  void SetItemPopupMaxDropDownItemCount(Integer v);
  bool MRUItemsList() const { return mruItemsList_; }
  void SetMRUItemsList(bool v);
  Integer MRUItemsListCount() const { return mruItemsListCount_; }
  void SetMRUItemsListCount(Integer v);
  // The drop-down of recent filters shows at most this many rows (0: all); kept by the
  // view's FilterBox.
  Integer MRUItemsListDropDownCount() const;
  void SetMRUItemsListDropDownCount(Integer v);
  TcxGridFilterMRUItems* MRUItems() const { return mruItems_.get(); }

  // The current filter (null) or `criteria` goes to the recent filters.
  void AddToMRU(TcxFilterCriteria* criteria = nullptr);
  // Opens the dialog that fits: the custom filter dialog for an item it can show, else the
  // filter builder (also for null).
  void CustomizeFilter(TcxCustomGridTableItem* item);
  // The view's data controller changed its filter: the visible recent filters follow.
  virtual void FilterChanged();
  virtual bool IsMRUItemsListAvailable();
  // The filter box bar gains or loses its drop-down button when a count becomes or leaves 0.
  virtual void MRUVisibleCountChanged(Integer oldCount, Integer newCount);

 protected:
  // The older properties of a form description, read and forwarded to FilterBox and the
  // item drop-down settings.
  void DefineProperties(TFiler* filer) override;

 private:
  bool itemMRUItemsList_ = true;
  Integer itemMRUItemsListCount_ = 5;
  Integer itemPopupDropDownWidth_ = 0;
  Integer itemPopupMaxDropDownItemCount_ = 15;
  TOwnedPtr<TcxGridFilterMRUItems> mruItems_;
  bool mruItemsList_ = true;
  Integer mruItemsListCount_ = 10;
  TNotifyEvent previousFilterChanged_;
};

}  // namespace korvan
