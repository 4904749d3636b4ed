// Pixel memory with the large freed blocks kept for the next request.
#include "gdi/PixelBlocksInternal.h"

#include <deque>
#include <mutex>

#include <sanitizer/asan_interface.h>

namespace korvan {
namespace gdi {

namespace {

// Blocks under this many pixels come from the allocator's own size classes, which keep their
// pages: only larger ones are kept here.
constexpr size_t kSmallestKept = size_t(128) * 1024 / sizeof(uint32_t);
// What the keep may hold: a screen's composition and a few windows.
constexpr size_t kKeptBlocks = 6;
constexpr size_t kKeptBytes = size_t(24) * 1024 * 1024;

struct TKeep {
  std::mutex lock;
  std::deque<std::vector<uint32_t>> blocks;  // oldest first
  size_t bytes = 0;
};

// Never destroyed: surfaces in static objects may be freed after this unit's statics are gone.
// Nor freed by a unit end (FinalizeUnits): such a surface, freed at the program's exit, would
// register the end in the list of units, which is gone by then. What is kept stays reachable.
TKeep& Keep() {
  static TKeep* keep = new TKeep;
  return *keep;
}

size_t BytesOf(const std::vector<uint32_t>& block) { return block.capacity() * sizeof(uint32_t); }

void Poison(std::vector<uint32_t>& block) {
  ASAN_POISON_MEMORY_REGION(block.data(), BytesOf(block));
}

void Unpoison(std::vector<uint32_t>& block) {
  ASAN_UNPOISON_MEMORY_REGION(block.data(), BytesOf(block));
}

}  // namespace

std::vector<uint32_t> TakePixelBlock(size_t count, uint32_t fill) {
  std::vector<uint32_t> block;
  if (count >= kSmallestKept) {
    TKeep& keep = Keep();
    std::lock_guard<std::mutex> hold(keep.lock);
    auto best = keep.blocks.end();
    for (auto it = keep.blocks.begin(); it != keep.blocks.end(); ++it) {
      const size_t has = it->capacity();
      if (has < count || has / 2 > count) continue;
      if (best == keep.blocks.end() || has < best->capacity()) best = it;
    }
    if (best != keep.blocks.end()) {
      block = std::move(*best);
      keep.blocks.erase(best);
      keep.bytes -= BytesOf(block);
      Unpoison(block);
    }
  }
  block.assign(count, fill);
  return block;
}

void GivePixelBlock(std::vector<uint32_t>& block) noexcept {
  std::vector<uint32_t> freed;
  freed.swap(block);
  if (freed.capacity() < kSmallestKept || BytesOf(freed) > kKeptBytes) return;
  try {
    TKeep& keep = Keep();
    std::lock_guard<std::mutex> hold(keep.lock);
    freed.clear();
    keep.blocks.push_back(std::move(freed));  // on failure the block is simply freed
    keep.bytes += BytesOf(keep.blocks.back());
    Poison(keep.blocks.back());
    while (keep.blocks.size() > kKeptBlocks || keep.bytes > kKeptBytes) {
      Unpoison(keep.blocks.front());  // the allocator hands it out unpoisoned
      keep.bytes -= BytesOf(keep.blocks.front());
      keep.blocks.pop_front();
    }
  } catch (...) {
  }
}

TKeptPixelBlocks KeptPixelBlocks() {
  TKeep& keep = Keep();
  std::lock_guard<std::mutex> hold(keep.lock);
  return {keep.blocks.size(), keep.bytes};
}

void FreeKeptPixelBlocks() {
  std::deque<std::vector<uint32_t>> dropped;
  {
    TKeep& keep = Keep();
    std::lock_guard<std::mutex> hold(keep.lock);
    dropped.swap(keep.blocks);
    keep.bytes = 0;
  }
  for (auto& old : dropped) Unpoison(old);
}

}  // namespace gdi
}  // namespace korvan
