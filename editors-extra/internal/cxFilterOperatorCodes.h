// The filter control's operator codes that its units test for (TcxFilterControlOperator, 1..36).
#pragma once

#include "editors/cxFilterControlUtils.h"

namespace korvan {

constexpr TcxFilterControlOperator fcoEqual = 1, fcoNotEqual = 2, fcoBlank = 9, fcoNotBlank = 10,
                                   fcoBetween = 11, fcoNotBetween = 12, fcoInList = 13,
                                   fcoNotInList = 14;

inline bool IsPairOperator(TcxFilterControlOperator op) { return op == fcoBetween || op == fcoNotBetween; }
inline bool IsListOperator(TcxFilterControlOperator op) { return op == fcoInList || op == fcoNotInList; }

}  // namespace korvan
