// What the tests of the data controller reach and a program does not: the in-place roads switched
// off (a controller of each side run side by side), and how often each road of a change was taken.
#pragma once

#include <algorithm>
#include <cstdint>

#include "data/cxCustomData.h"

namespace korvan {

// The roads a change takes through the controller, each counted where it is taken (a plain
// increment).
enum TcxDataRoad : int {
  // The record list of a run: taken in place, or made anew (filter, then sort) as the fall-back.
  drRecordsDeletedLive,     // a deletion taken out of the live list (TRankedList)
  drRecordsDeletedFlat,     // a deletion taken out of the flat list (RemoveDeletedFromList)
  drRecordsInsertedLive,    // an insertion placed in the live list (PlaceInsertedInLive)
  drRecordsAppendedLive,    // an append placed in the live list
  drRecordsEditPlacedLive,  // an edited record moved to the place its values give (MoveEditedInLive)
  drRecordsKeyMoved,        // a grouping key edited: the record moved to its new group (MoveKeyEdited)
  drRecordsKeptForEdit,     // a value no filter, sort or grouping reads edited in a grouped view
  drRecordsLoaded,          // the fall-back: the record list made anew (LoadRecordList)
  // The groups of a run.
  drGroupsKeyMoved,      // the record's position moved between groups (MoveRecordPos)
  drGroupsKept,          // the groups kept as they are (KeepGroupsOfEdit)
  drGroupsRecordRemoved, // a deleted record's position taken out (RemoveFromGroups)
  drGroupsBuilt,         // the fall-back: the groups built anew (BuildGroups)
  // The summaries.
  drGroupSummariesOfChain,     // the edited record's groups calculated alone (RecalculateGroupChain)
  drGroupSummariesCalculated,  // the fall-back: every group calculated (CalculateGroups)
  drFooterCalculated,          // the footer calculated over the list
  // The kept values.
  drFooterFromKept,         // the footer from its kept values (TakeKept: a record's part out, another's in)
  drGroupSummariesFromKept, // the groups from their kept values after a deletion (CalculateKeptGroups)
  drChainItemReplaced,      // a group's kept running value with the edited value replaced (no record read)
  drGroupRecordsReadAgain,  // an innermost group's records read again for a kept value (CalculateKeptGroups)
  // A bound data set's deletion or move taken without reading the records again
  // (TcxDBDataController::ApplyDataSetChange; the fall-back reads them: drRecordsLoaded).
  drDataSetChangeInPlace,
  // The fields bound again before a data-set change is applied in place (UpdateFields), where they
  // do not stand as the last change found them (TcxDBDataController::BoundShapeHolds).
  drDataSetFieldsBound,
  // A bound data set's move that changed nothing the owner shows, told nobody
  // (TcxDBDataController::MoveChangesNothing).
  drDataSetMoveUntold,
  // A bound data set's move told as the focus change alone (TcxDBDataController::MoveIsFocusAlone).
  drDataSetMoveFocused,
  // A run that changed no record, group or order (an expansion, a selection): the groups' rows
  // (a Fenwick tree) or the selection changed in place before it.
  drRunWithoutRecords,
  drRoadCount
};
class TcxDataControllerTestAccess {
  static_assert(drRoadCount <= TcxCustomDataController::kRoadSlots, "a slot for each road");

 public:
  static void SetIncrementalChanges(TcxCustomDataController& c, bool value) { c.incrementalChanges_ = value; }
  static uint64_t Road(const TcxCustomDataController& c, TcxDataRoad road) { return c.roads_[road]; }
  static void ResetRoads(TcxCustomDataController& c) { std::fill(std::begin(c.roads_), std::end(c.roads_), 0); }
};

}  // namespace korvan
