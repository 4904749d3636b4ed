// What a table view keeps per record (the rows' slots and their view-info cache) goes when the
// records go (the data set closed, the records cleared), not only with the view.
#include <gtest/gtest.h>
#include <malloc.h>

#include "TableViewTestSupport.h"
#include "data/cxCustomData.h"
#include "gridviews/cxGridTableView.h"

using namespace korvan;

namespace {

class TableViewMemoryTest : public gridviewstest::GridFormFixture {};

// The heap's bytes in use (AddressSanitizer's heap answers none).
std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

TEST_F(TableViewMemoryTest, WhatTheViewKeptForEachRecordGoesWhenTheRecordsGo) {
  auto* view = static_cast<TcxGridTableView*>(grid_->CreateView(TcxGridTableView::StaticClass()));
  grid_->Levels()->Add()->SetGridView(view);
  view->CreateItem();
  form_->Show();
  Pump();
  const std::size_t before = HeapInUse();
  if (before == 0) GTEST_SKIP() << "the heap tells nothing in this build";
  // The records are the controller's, on large blocks of their own: the heap holds the view's.
  constexpr int kRecords = 300000;
  view->DataController()->SetRecordCount(kRecords);
  Pump();
  ASSERT_GT(HeapInUse(), before + kRecords * sizeof(void*)) << "the view kept nothing per record";
  view->DataController()->SetRecordCount(0);
  Pump();
  EXPECT_LT(HeapInUse(), before + (std::size_t(1) << 20)) << "bytes on the heap after the records went";
}

}  // namespace
