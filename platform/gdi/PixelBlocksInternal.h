// Pixel memory of surfaces and bitmaps, with the large blocks of those freed kept for the next.
//
// A window's backing store, the composed screen and a double buffer's bitmap are blocks of
// 128 KB and more, which the allocator maps anew for each and unmaps when freed: every page of
// a new window, popup or buffer is then a fresh page for the system to fault in and clear
// (dear on this kind of machine, and more so under the sanitizers). Freed blocks of that size
// are kept, a few and a bounded number of bytes, and handed to the next request they hold.
// While kept, a block is poisoned for AddressSanitizer, so a pointer into a freed surface is
// still caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvan {
namespace gdi {

// A block of `count` pixels, each `fill`: a kept block that holds them (the smallest that does,
// and not over twice their size), else a new one. Throws std::bad_alloc or std::length_error
// as the vector would when the memory cannot be had.
std::vector<uint32_t> TakePixelBlock(size_t count, uint32_t fill);
// Frees a block (leaves it empty): a large one is kept while the keep has room; the oldest
// kept go first when it has not. Never throws (surfaces free their pixels in moves and
// destructors).
void GivePixelBlock(std::vector<uint32_t>& block) noexcept;
// What is kept now: blocks and bytes (for tests).
struct TKeptPixelBlocks {
  size_t blocks = 0;
  size_t bytes = 0;
};
TKeptPixelBlocks KeptPixelBlocks();
// Frees every kept block.
void FreeKeptPixelBlocks();

}  // namespace gdi
}  // namespace korvan
