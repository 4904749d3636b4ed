// Read first when today's bench_analysis.cpp is compiled against a tree from before the korvan
// namespace, TFreePtr and the pivot grid's split headers (e09ddc2): ab_build.py force-includes it
// and stands an empty header in for each one the tree lacks.
#pragma once

#include <memory>
#include <utility>

#include "pivotgrid/cxCustomPivotGrid.h"

namespace korvan {}

template <class T>
using TFreePtr = std::unique_ptr<T>;

template <class T, class... Args>
TFreePtr<T> MakeFreePtr(Args&&... args) {
  return std::make_unique<T>(std::forward<Args>(args)...);
}
