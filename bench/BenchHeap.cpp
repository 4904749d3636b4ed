// The benchmarks hold large data sets as the program does, and tune the process's heap for them
// as it does (cxTuneProcessHeap; the program in InitializeKorvanApp), here before main: the
// figures of bench/README.md are taken so.
#include "data/cxDataStorage.h"

namespace {
const bool tuned = (korvan::cxTuneProcessHeap(), true);
}  // namespace
