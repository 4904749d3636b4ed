// Pixel surfaces: owned or borrowed 32-bit pixel memory.
#include "gdi/Surface.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "gdi/PixelBlocksInternal.h"

namespace korvan {

TSurface::TSurface(int width, int height) { Resize(width, height); }

TSurface TSurface::Borrow(uint32_t* pixels, int width, int height, int stride) {
  TSurface s;
  if (!pixels || width <= 0 || height <= 0) return s;
  s.width_ = width;
  s.height_ = height;
  s.stride_ = stride;
  // storage_ stays empty, which marks the pixels as borrowed: the destructor then has no block to
  // give back.
  s.pixels_ = pixels;
  return s;
}

TSurface::TSurface(TSurface&& o) noexcept { *this = std::move(o); }

TSurface::~TSurface() { gdi::GivePixelBlock(storage_); }

TSurface& TSurface::operator=(TSurface&& o) noexcept {
  if (this == &o) return *this;
  // Must be read before the move empties o.storage_. It decides whether pixels_ points into the
  // block taken over or at the borrowed memory.
  bool owned = !o.storage_.empty();
  gdi::GivePixelBlock(storage_);
  storage_ = std::move(o.storage_);
  width_ = o.width_;
  height_ = o.height_;
  stride_ = o.stride_;
  pixels_ = owned ? storage_.data() : o.pixels_;
  o.width_ = o.height_ = o.stride_ = 0;
  o.pixels_ = nullptr;
  o.storage_.clear();
  return *this;
}

bool TSurface::Resize(int width, int height, uint32_t fill) {
  // The old pixels go first, so that shrinking never needs both at once (and an empty
  // surface holds none).
  gdi::GivePixelBlock(storage_);
  // Reset before the new block is asked for, so that both failure returns below leave a consistent
  // empty surface.
  width_ = height_ = stride_ = 0;
  pixels_ = nullptr;
  // An empty size counts as success, since an empty surface is what was asked for; false is kept
  // for memory that could not be had.
  if (width <= 0 || height <= 0) return true;
  try {
    storage_ = gdi::TakePixelBlock(size_t(width) * size_t(height), fill);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  width_ = width;
  height_ = height;
  stride_ = width;
  pixels_ = storage_.data();
  return true;
}

void TSurface::Fill(uint32_t pixel) {
  for (int y = 0; y < height_; ++y) std::fill(Row(y), Row(y) + width_, pixel);
}

}  // namespace korvan
