// The parts of a freed control raise no event: its font, brush, list items, picture with its
// graphic (a bitmap or an icon) and canvas, and an image list link.
#include <gtest/gtest.h>

#include "VclTestSupport.h"
#include "tests/support/PartEvents.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace {

using testing_support::TPartEvent;
using TRaised = std::function<void()>;

// A component with an image list link of its own.
class TLinkClient : public TComponent {
 public:
  using TComponent::TComponent;
  // As a member of the derived class, the link is destroyed before the TComponent destructor
  // starts.
  TChangeLink link{this};
};

// An image whose picture holds a 2x2 bitmap.
TImage* PictureImage() {
  // There is no owner, so whoever receives the image has to free it.
  auto* image = new TImage(nullptr);
  // The cases below rely on this size: one toggles the width between 2 and 3, another fills a
  // pixel inside it.
  image->Picture()->Bitmap()->SetSize(2, 2);
  return image;
}

class PartsHandlerFreesTest : public VclFixture {};

TEST_F(PartsHandlerFreesTest, ThePartsOfAFreedControlRaiseNoEvent) {
  // Each entry builds a control, hooks raised to one part's OnChange, stores in raise an action
  // that changes that part, and returns the control.
  testing_support::ExpectNoEventFromPartsOfAFreedObject({
      {"TFont",
       [](const TRaised& raised, TRaised& raise) {
         auto* button = new TButton(nullptr);
         button->Font()->OnChange = [raised](TObject*) { raised(); };
         // The size alternates, 10 to 12 and back to 10, so every call is a real change. The
         // lambda holds the font itself and does not go through the button.
         raise = [font = button->Font()] { font->SetSize(font->Size() == 10 ? 12 : 10); };
         return button;
       }},
      {"TBrush",
       [](const TRaised& raised, TRaised& raise) {
         auto* button = new TButton(nullptr);
         button->Brush()->OnChange = [raised](TObject*) { raised(); };
         raise = [brush = button->Brush()] { brush->SetColor(brush->Color() == clRed ? clBlue : clRed); };
         return button;
       }},
      {"TStringList",
       [](const TRaised& raised, TRaised& raise) {
         auto* list = new TListBox(nullptr);
         // The cast is unchecked: it holds only while the list box keeps its items in a
         // TStringList.
         auto* items = static_cast<TStringList*>(list->Items());
         items->OnChange = [raised](TObject*) { raised(); };
         raise = [items] { items->Add("item"); };
         return list;
       }},
      {"TPicture",
       [](const TRaised& raised, TRaised& raise) {
         TImage* image = PictureImage();
         TPicture* picture = image->Picture();
         picture->OnChange = [raised](TObject*) { raised(); };
         // A graphic of another class takes the place of the one held.
         raise = [picture] {
           // The picture starts with a bitmap, so the first call asks for an icon and the next for
           // a bitmap again.
           if (dynamic_cast<TBitmap*>(picture->Graphic())) picture->Icon();
           else picture->Bitmap();
         };
         return image;
       }},
      {"TBitmap",
       [](const TRaised& raised, TRaised& raise) {
         TImage* image = PictureImage();
         TBitmap* bitmap = image->Picture()->Bitmap();
         bitmap->OnChange = [raised](TObject*) { raised(); };
         raise = [bitmap] { bitmap->SetSize(bitmap->Width() == 2 ? 3 : 2, 2); };
         return image;
       }},
      {"TIcon",
       [](const TRaised& raised, TRaised& raise) {
         TImage* image = PictureImage();
         // Asking for the icon replaces the bitmap PictureImage made, so the pointer is taken only
         // after that swap.
         TIcon* icon = image->Picture()->Icon();
         testing_support::CountAlongsideTheOwnersHook(icon->OnChange, raised);
         raise = [icon] { icon->SetBitmap(nullptr); };
         return image;
       }},
      {"TBitmapCanvas",
       [](const TRaised& raised, TRaised& raise) {
         TImage* image = PictureImage();
         TCanvas* canvas = image->Picture()->Bitmap()->Canvas();
         canvas->OnChange = [raised](TObject*) { raised(); };
         raise = [canvas] { canvas->FillRect(TRect(0, 0, 1, 1)); };
         return image;
       }},
      {"TChangeLink",
       [](const TRaised& raised, TRaised& raise) {
         auto* client = new TLinkClient(nullptr);
         client->link.OnChange = [raised](TObject*) { raised(); };
         // The link is notified directly, with no image list involved; its address is that of a
         // member inside the client.
         raise = [link = &client->link] { link->Change(); };
         return client;
       }},
  });
}

}  // namespace
