/*
 * Builds and throws the out-of-range error of TGapList's checked access, keeping string building
 * out of the template.
 */
#include "rtl/GapList.h"

#include <stdexcept>
#include <string>

namespace korvan {

void RaiseGapListIndex(std::size_t index, std::size_t size) {
  throw std::out_of_range("TGapList: index " + std::to_string(index) + " out of range (size " +
                          std::to_string(size) + ")");
}

}  // namespace korvan
