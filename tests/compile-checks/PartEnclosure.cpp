// How a part is made, each compiled alone by check-cases.cmake: an ACCEPT_ case must compile, a
// REFUSE_ case must fail where the part is made. A part takes the object that encloses it by
// reference, or kStandalone when it truly stands alone; made without either, with nullptr or
// with a pointer (which may be null at run time) it would answer no enclosing object, and its
// events would run for a freed component.
#include "data/cxDataStorage.h"
#include "editors/cxRegExpr.h"
#include "foundation/cxGraphics.h"
#include "rtl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

using namespace korvan;

namespace {

class TOwnerOfParts : public TComponent {
 public:
  using TComponent::TComponent;
  void Make() {
#if defined(ACCEPT_PARTS_ENCLOSED_BY_THEIR_OWNER)
    TOwnedPtr<TFont> font = MakeOwned<TFont>(*this);
    TOwnedPtr<TBitmap> bitmap(new TBitmap(*this));
    TStringList list(*this);
    TcxBitmap sized(2, 2, *this);
    TPicture picture(*this);
    TcxDataStorage storage(*this);
    TcxRegExpr expr(*this);
    TControlCanvas canvas(*this);
#elif defined(ACCEPT_PARTS_THAT_STAND_ALONE)
    TOwnedPtr<TFont> font = MakeOwned<TFont>(kStandalone);
    TBitmap bitmap(kStandalone);
    TStringList list{kStandalone};
    TcxBitmap sized(2, 2, kStandalone);
#elif defined(ACCEPT_AN_OWNER_THAT_MAY_BE_NULL_SAID_SO)
    TComponent* maybe = Owner();
    TPen pen(TEnclosure::OrStandalone(maybe));
#elif defined(REFUSE_A_PART_MADE_WITHOUT_ITS_ENCLOSING_OBJECT)  // refused by: no matching (constructor|function)
    TFont font;
#elif defined(REFUSE_A_PART_MADE_BY_NEW_WITHOUT_ITS_ENCLOSING_OBJECT)  // refused by: no matching (constructor|function)
    TOwnedPtr<TBitmap> bitmap(new TBitmap);
#elif defined(REFUSE_A_PART_MADE_BY_MAKE_OWNED_WITHOUT_ITS_ENCLOSING_OBJECT)  // refused by: no matching (constructor|function)
    TOwnedPtr<TStringList> list = MakeOwned<TStringList>();
#elif defined(REFUSE_A_PART_MADE_WITH_NULLPTR)
    TBrush brush(nullptr);
#elif defined(REFUSE_A_PART_MADE_WITH_A_POINTER)
    TPicture picture(this);
#elif defined(REFUSE_A_SIZED_BITMAP_MADE_WITHOUT_ITS_ENCLOSING_OBJECT)  // refused by: no matching (constructor|function)
    TcxBitmap sized(2, 2);
#elif defined(REFUSE_A_STORAGE_MADE_WITH_NULLPTR)
    TcxDataStorage storage(nullptr);
#elif defined(REFUSE_AN_EXPRESSION_MADE_WITH_A_POINTER)
    TcxRegExpr expr(static_cast<TObject*>(this));
#elif defined(REFUSE_A_CANVAS_MADE_WITHOUT_ITS_ENCLOSING_OBJECT)  // refused by: no matching (constructor|function)
    TControlCanvas canvas;
#elif defined(REFUSE_A_PEN_MADE_WITHOUT_ITS_ENCLOSING_OBJECT)  // refused by: no matching (constructor|function)
    TPen pen;
#elif defined(REFUSE_A_PLAIN_CANVAS_MADE_WITHOUT_ITS_ENCLOSING_OBJECT)  // refused by: no matching (constructor|function)
    TCanvas canvas;
#elif defined(REFUSE_AN_ICON_MADE_WITH_NULLPTR)
    TIcon icon(nullptr);
#elif defined(REFUSE_A_JPEG_IMAGE_MADE_WITHOUT_ITS_ENCLOSING_OBJECT)  // refused by: no matching (constructor|function)
    TJPEGImage jpeg;
#elif defined(REFUSE_A_METAFILE_MADE_WITH_NULLPTR)
    TMetafile metafile(nullptr);
#elif defined(REFUSE_A_BITMAP_OF_THE_LIBRARY_MADE_WITH_NULLPTR)
    TcxBitmap bitmap(nullptr);
#endif
  }
};

}  // namespace

[[maybe_unused]] void Use(TComponent* owner) { TOwnerOfParts(owner).Make(); }
