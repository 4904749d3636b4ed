// The file extension registered for a picture class.
#include <gtest/gtest.h>

#include "vcl/Graphics.h"

using namespace korvan;

namespace {

// Registers no extension of its own at first, so a lookup on it has to climb to TBitmap and give
// "bmp".
class TTestBitmap : public TBitmap {
  KORVAN_CLASS(TTestBitmap, TBitmap)
};
KORVAN_IMPLEMENT_CLASS(TTestBitmap)

TEST(GraphicExtension, TheNewestExtensionOfTheClassOrItsAncestor) {
  struct Case {
    TGraphicClass cls;
    String ext;
  };
  const Case cases[] = {
      {TBitmap::StaticClass(), "bmp"},     {TJPEGImage::StaticClass(), "jpg"},
      {TMetafile::StaticClass(), "emf"},   {TIcon::StaticClass(), "ico"},
      {TTestBitmap::StaticClass(), "bmp"}, {TGraphic::StaticClass(), ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GraphicExtension(c.cls), c.ext) << (c.cls ? c.cls->Name() : "nil");
  // Runs after the table loop, which still expects the inherited "bmp" for TTestBitmap.
  TPicture::RegisterFileFormat("tbm", "Test bitmaps", TTestBitmap::StaticClass());
  EXPECT_EQ(GraphicExtension(TTestBitmap::StaticClass()), "tbm");
  // A format registered for a descendant must not leak up to its ancestor.
  EXPECT_EQ(GraphicExtension(TBitmap::StaticClass()), "bmp");
}

}  // namespace
