// What both grid data controllers publish of their bases (the grid's data controller and the
// data-set one): filter settings, options, summary and the controller's events.
#pragma once

#include <utility>

#include "grid/cxGridCustomTableView.h"
#include "rtl/TypInfo.h"

namespace korvan {

// The type of the data controller's Options set.
PTypeInfo GridDataControllerOptionsTypeInfo();

// The published properties both grid data controllers take from their bases: filter settings,
// options, summary and the controller's events. The summary is written here only: the columns'
// summary settings read and write the same items and are not stored.
template <class T>
void PublishGridDataControllerProperties(TPublisher<T>& p) {
  using B = TcxCustomDataController;
  p.Object("Filter", &T::Filter, &T::SetFilterObject, TcxFilterCriteria::StaticClass());
  p.Set("Options", &T::GetOptions, &T::SetOptions, GridDataControllerOptionsTypeInfo())
      .Default(TcxDataControllerOptions{dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding}.ToMask());
  p.Object("Summary", &T::Summary, &T::SetSummaryObject, TcxDataSummary::StaticClass());
  p.Event("OnCompare", static_cast<TcxDataControllerCompareEvent T::*>(&B::OnCompare), "TcxDataControllerCompareEvent");
  p.Event("OnDataChanged", static_cast<TcxSenderEvent T::*>(&B::OnDataChanged));
  p.Event("OnGroupingChanged", static_cast<TcxSenderEvent T::*>(&B::OnGroupingChanged));
  p.Event("OnSortingChanged", static_cast<TcxSenderEvent T::*>(&B::OnSortingChanged));
  for (auto [name, member] : {std::pair{"OnDetailCollapsing", &B::OnDetailCollapsing},
                              std::pair{"OnDetailExpanding", &B::OnDetailExpanding}})
    p.Event(name, static_cast<TcxDataDetailExpandingEvent T::*>(member), "TcxDataDetailExpandingEvent");
  for (auto [name, member] : {std::pair{"OnDetailCollapsed", &B::OnDetailCollapsed},
                              std::pair{"OnDetailExpanded", &B::OnDetailExpanded}})
    p.Event(name, static_cast<TcxDataRecordEvent T::*>(member), "TcxDataDetailExpandedEvent");
  for (auto [name, member] :
       {std::pair{"OnAfterCancel", &B::OnAfterCancel}, std::pair{"OnAfterDelete", &B::OnAfterDelete},
        std::pair{"OnAfterInsert", &B::OnAfterInsert}, std::pair{"OnAfterPost", &B::OnAfterPost},
        std::pair{"OnBeforeCancel", &B::OnBeforeCancel}, std::pair{"OnBeforeInsert", &B::OnBeforeInsert},
        std::pair{"OnBeforePost", &B::OnBeforePost}})
    p.Event(name, static_cast<TcxDataControllerNotifyEvent T::*>(member), "TcxDataControllerNotifyEvent");
  for (auto [name, member] :
       {std::pair{"OnBeforeDelete", &B::OnBeforeDelete}, std::pair{"OnNewRecord", &B::OnNewRecord}})
    p.Event(name, static_cast<TcxDataRecordEvent T::*>(member), "TcxDataDetailExpandedEvent");
  p.Event("OnFilterRecord", &B::OnFilterRecord, &B::SetOnFilterRecord, "TcxDataFilterRecordEvent");
  p.Event("OnRecordChanged", static_cast<TcxDataRecordChangedEvent T::*>(&B::OnRecordChanged),
          "TcxDataRecordChangedEvent");
}

}  // namespace korvan
