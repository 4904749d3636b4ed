// In-place cells with a button: 100,000 cells laid out and painted through one view data,
// against filling each cell and framing its button rectangle with plain GDI calls (the target
// is within 5x of the plain calls).
#include <benchmark/benchmark.h>
#include <memory>

#include "editors/cxEdit.h"
#include "gdi/Gdi.h"

using namespace korvan;

namespace {

constexpr int kCells = 100000;
constexpr int kCellW = 100, kCellH = 18, kColumns = 8, kRows = 40;

// The index wraps after 8 x 40 = 320 cells, so later cells paint over earlier ones and every
// rectangle stays inside the bitmap. Cell 329 gives k = 9, which is column 1, row 1: (100, 18,
// 200, 36).
TRect CellRect(int i) {
  const int k = i % (kColumns * kRows);
  const int x = (k % kColumns) * kCellW, y = (k / kColumns) * kCellH;
  return TRect(x, y, x + kCellW, y + kCellH);
}

void BM_PlainFillAndFrame(benchmark::State& state) {
  TBitmap bitmap{kStandalone};
  bitmap.SetSize(kColumns * kCellW, kRows * kCellH);
  HDC dc = bitmap.Canvas()->Handle();
  // The brushes are made once, outside the timed loop, so only the filling and framing are
  // measured. They are raw GDI handles and must be deleted by hand after the loop.
  HBRUSH fill = CreateSolidBrush(RGB(255, 255, 255));
  HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
  HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
  for (auto _ : state) {
    for (int i = 0; i < kCells; ++i) {
      const TRect r = CellRect(i);
      // The button takes the rightmost 17 pixels at full height: x from 83 to 100 in cell 0.
      const TRect b(r.Right - 17, r.Top, r.Right, r.Bottom);
      FillRect(dc, &r, fill);
      FillRect(dc, &b, face);
      FrameRect(dc, &b, frame);
    }
    benchmark::ClobberMemory();
  }
  DeleteObject(fill);
  DeleteObject(face);
  DeleteObject(frame);
  state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
}
BENCHMARK(BM_PlainFillAndFrame)->Unit(benchmark::kMillisecond);

void BM_InplaceCells(benchmark::State& state) {
  TBitmap bitmap{kStandalone};
  bitmap.SetSize(kColumns * kCellW, kRows * kCellH);
  TcxCanvas canvas(bitmap.Canvas());
  TcxCustomEditProperties properties(nullptr);
  properties.Buttons()->AddButton()->SetKind(bkEllipsis);
  TcxEditStyle style(nullptr, false);
  style.SetColor(clWindow);
  // Both objects serve all cells of all passes, so their creation is not timed. Declared after the
  // properties and style they are made from, they are destroyed before them.
  std::unique_ptr<TcxCustomEditViewData> data(properties.CreateViewData(&style, true));
  std::unique_ptr<TcxCustomEditViewInfo> info(properties.CreateViewInfo());
  for (auto _ : state) {
    for (int i = 0; i < kCells; ++i) {
      // The point (-1, -1) lies outside every cell, since no rectangle starts below 0.
      data->CalculateViewInfo(&canvas, CellRect(i), TPoint(-1, -1), 0, {}, info.get(), false);
      info->PaintTo(&canvas);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
}
BENCHMARK(BM_InplaceCells)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
