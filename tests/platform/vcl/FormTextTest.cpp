// The text form format: parsing values of every kind, printing them back, and the errors of
// bad form text (they name the line and, when reading, the property).
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "VclTestSupport.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/FormText.h"
#include "vcl/Graphics.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "rtl/Variants.h"
#include "vcl/StdCtrls.h"

using namespace korvan;

namespace {

TEST(FormTextTest, ParsesEveryKindOfValue) {
  const String text =
      "object F: TForm\n"
      "  I = -12\n"
      "  H = $FF\n"
      "  Least = -9223372036854775808\n"
      "  Most = - 9223372036854775807\n"
      "  AllBits = $FFFFFFFFFFFFFFFF\n"
      "  D = 1.5E+002\n"
      "  S = 'it''s'#13#10'x' +\n"
      "    ' more'\n"
      "  U = #26085#26412\n"
      "  E = #55357#56832\n"
      "  Id = Form1.Button1\n"
      "  Set = [fsBold, fsItalic]\n"
      "  Empty = []\n"
      "  L = (\n"
      "    'a'\n"
      "    1)\n"
      "  B = {\n"
      "    00ff10}\n"
      "  C = <\n"
      "    item\n"
      "      Text = 'one'\n"
      "    end\n"
      "    item\n"
      "    end>\n"
      "  Font.Style = []\n"
      "  inline Frame: TFrame1 [0]\n"
      "  end\n"
      "end\n";
  TFormObject o = ParseFormText(text);
  EXPECT_EQ(o.Name, "F");
  EXPECT_EQ(o.ClassName, "TForm");
  // Returns the value by copy, so each use below reads a temporary that lives to the end of its
  // statement. Don't keep a reference into it.
  auto v = [&](const char* n) { return o.FindProperty(n)->Value; };
  EXPECT_EQ(v("I").IntValue, -12);
  EXPECT_EQ(v("H").IntValue, 255);
  // The least value has a magnitude one above the largest positive one, so the sign must be taken
  // together with the digits. The same digits without a minus are refused in
  // MalformedTextNamesTheLine.
  EXPECT_EQ(v("Least").IntValue, std::numeric_limits<Int64>::min());
  // A space between the minus and the digits is allowed.
  EXPECT_EQ(v("Most").IntValue, -std::numeric_limits<Int64>::max());
  // Sixteen F digits fill all 64 bits and read as two's complement, hence -1. A hex number needing
  // a 65th bit is an error instead.
  EXPECT_EQ(v("AllBits").IntValue, -1);
  EXPECT_DOUBLE_EQ(v("D").FloatValue, 150.0);
  // Three rules meet here: a doubled quote stands for one, # codes join the quoted parts without a
  // sign, and + carries the string on to the next line.
  EXPECT_EQ(v("S").Text, "it's\r\nx more");
  EXPECT_EQ(v("U").Text, "日本");
  // The codes are UTF-16 units: 55357 is D83D and 56832 is DE00, which combine to U+1F600, four
  // bytes in UTF-8. Converting each unit by itself would give two invalid characters.
  EXPECT_EQ(v("E").Text, "\xF0\x9F\x98\x80");  // a surrogate pair becomes one character
  EXPECT_EQ(v("Id").Text, "Form1.Button1");
  EXPECT_EQ(v("Set").SetItems, (std::vector<String>{"fsBold", "fsItalic"}));
  EXPECT_TRUE(v("Empty").SetItems.empty());
  ASSERT_EQ(v("L").Items.size(), 2u);
  EXPECT_EQ(v("L").Items[1].IntValue, 1);
  // The length is given because the first byte is zero; without it the expected string would end
  // there and be empty.
  EXPECT_EQ(v("B").Text, String("\x00\xff\x10", 3));
  // The second item has no properties but still counts as an item.
  ASSERT_EQ(v("C").CollectionItems.size(), 2u);
  EXPECT_EQ(v("C").CollectionItems[0].Properties[0].Value.Text, "one");
  EXPECT_EQ(o.FindProperty("Font.Style")->Line, 26);
  ASSERT_EQ(o.Children.size(), 1u);
  EXPECT_EQ(o.Children[0].Keyword, "inline");
  // Printing and parsing again gives the same tree.
  TFormObject again = ParseFormText(FormObjectToText(o));
  // The trees are compared through their printed text, so whatever the first parse kept and the
  // printer writes must survive a second pass unchanged.
  EXPECT_EQ(FormObjectToText(again), FormObjectToText(o));
  EXPECT_EQ(again.FindProperty("U")->Value.Text, "日本");
}

TEST(FormTextTest, QuotesNonAsciiAsCodes) {
  struct Case {
    String In;
    String Out;
  };
  // Quoted runs and codes follow each other with no + between them, and an empty string still gets
  // its quotes so that a value stands after the equals sign. Characters above U+FFFF become two
  // codes, the reverse of what the parser does.
  for (const Case& c : std::vector<Case>{{"", "''"}, {"a'b", "'a''b'"}, {"x\r\ny", "'x'#13#10'y'"}, {"日", "#26085"},
                                         {"\xF0\x9F\x98\x80", "#55357#56832"}})
    EXPECT_EQ(QuoteFormString(c.In), c.Out) << c.In;
}

TEST(FormTextTest, MalformedTextNamesTheLine) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case cases[] = {
      {"object F: TForm\n  A = 1\n", "Unexpected end of file on line 3"},
      {"object F: TForm\n  A = 'open\nend\n", "Invalid string constant on line 2"},
      {"object F: TForm\n  B = {0F0}\nend\n", "Invalid binary value on line 2"},
      {"object F: TForm\n  A 1\nend\n", "'=' expected on line 2"},
      {"object F: TForm\n  A = [x,,]\nend\n", "Identifier expected on line 2"},
      {"thing F: TForm\nend\n", "'object' expected on line 1"},
      {"object F: TForm\nend\nextra", "End of file expected on line 3"},
      // Integers beyond 64 bits were cut to the nearest bound; negating the least one overflowed.
      {"object F: TForm\n  A = 9223372036854775808\nend\n",
       "'9223372036854775808' is not a valid integer value on line 2"},
      {"object F: TForm\n  A = $10000000000000000\nend\n", "'$10000000000000000' is not a valid integer value on line 2"},
      {"object F: TForm\n  A = - -9223372036854775808\nend\n",
       "'--9223372036854775808' is not a valid integer value on line 2"},
  };
  for (const Case& c : cases) {
    try {
      ParseFormText(c.Text);
      // Reached only when the parser accepts the bad text; without it such a case would pass
      // unnoticed.
      ADD_FAILURE() << "no error for " << c.Text;
    } catch (const EParserError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

// Lists and collections nest in a value as deep as a form may nest; one level more is refused
// (the parser recursed per level, and a long run of brackets ended the program).
TEST(FormTextTest, ValuesNestedDeeperThanTheLimitAreRefused) {
  // Two levels give "((1))": each level is one pair of brackets, and the 1 inside is not a level.
  auto list = [](Integer levels) { return String(size_t(levels), '(') + "1" + String(size_t(levels), ')'); };
  auto collection = [](Integer levels) {
    // The empty collection is already the first level, so the loop adds one less than asked. Three
    // levels give "<item C = <item C = <> end> end>".
    String v = "<>";
    for (Integer i = 1; i < levels; ++i) v = "<item C = " + v + " end>";
    return v;
  };
  for (auto value : {std::function<String(Integer)>(list), std::function<String(Integer)>(collection)}) {
    TFormObject o = ParseFormText("object F: TForm\n  V = " + value(MaxFormNesting) + "\nend\n");
    Integer levels = 0;
    // Walks from the outermost value inwards through first elements, with pointers into the parsed
    // tree, and counts one level a step. For "((1))" it counts the two lists; for two collections
    // it counts both and stops at the empty one.
    for (const TFormValue* v = &o.FindProperty("V")->Value; v;) {
      ++levels;
      if (v->Kind == TFormValueKind::List) v = &v->Items[0];
      else v = v->CollectionItems.empty() ? nullptr : &v->CollectionItems[0].Properties[0].Value;
      // The 1 at the heart of the lists is a value but no level, so the walk ends before counting
      // it.
      if (v && v->Kind == TFormValueKind::Integer) v = nullptr;
    }
    EXPECT_EQ(levels, MaxFormNesting);
    try {
      ParseFormText("object F: TForm\n  V = " + value(MaxFormNesting + 1) + "\nend\n");
      ADD_FAILURE() << "no error";
    } catch (const EParserError& e) {
      EXPECT_EQ(e.Message(), "Values nested more than " + IntToStr(MaxFormNesting) + " deep on line 2");
    }
  }
}

// A component that records what happens to it while it is read.
class TProbe : public TComponent {
  KORVAN_CLASS(TProbe, TComponent)

 public:
  explicit TProbe(TComponent* owner) : TComponent(owner) {}
  Integer Value() const { return value_; }
  void SetValue(Integer v) {
    value_ = v;
    // The entry tells whether csLoading was set when the reader called the setter. It begins with
    // the component's name, so the reader has to set the name before the properties for the
    // expected entries to match.
    Events().push_back(Name() + ".Value" + (ComponentState().Contains(csLoading) ? " loading" : ""));
  }
  void Loaded() override {
    TComponent::Loaded();
    Events().push_back(Name() + ".Loaded");
  }
  // One list for the whole process, shared with TReadStateProbe, so a test must clear it before it
  // reads a form and compares.
  static std::vector<String>& Events() {
    static std::vector<String> e;
    return e;
  }

 private:
  Integer value_ = 0;
};

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TProbe) { p.Int("Value", &TProbe::Value, &TProbe::SetValue).Default(0); }

class FormReadTest : public VclFixture {
 protected:
  void SetUp() override {
    VclFixture::SetUp();
    // The reader finds classes by the name in the text and raises an error for one it can't find,
    // so the probe is registered before a test names it.
    RegisterClass(TProbe::StaticClass());
  }
  // Gives the message of the failed read, or an empty string when nothing was raised, which then
  // differs from the expected message. Only EReadError is caught; another exception type passes
  // through and fails the test.
  String ReadError(const String& text) {
    auto* f = new TForm(Application);
    String msg;
    try {
      ReadComponentFromText(f, text);
    } catch (const EReadError& e) {
      msg = e.Message();
    }
    f->Free();
    return msg;
  }
};

// A panel that counts the font changes it is told of.
class TFontCountPanel : public TPanel {
  KORVAN_CLASS(TFontCountPanel, TPanel)

 public:
  explicit TFontCountPanel(TComponent* owner) : TPanel(owner) {}
  // Returned by reference so that a test can reset the count by assignment. It is shared by the
  // whole class, because the panels are made by the reader and the test never holds them.
  static int& Changes() {
    static int n = 0;
    return n;
  }

 protected:
  void CMFontChanged(TMessage& m) override {
    TPanel::CMFontChanged(m);
    // Counts each notification that arrives, even one that changes nothing, so repeated passes
    // over a subtree show up in the total.
    ++Changes();
  }
};

KORVAN_IMPLEMENT_CLASS(TFontCountPanel)

// Form text whose panels nest `levels` deep below the root.
String NestedPanelsText(Integer levels) {
  String text = "object Root: TForm\n  Font.Name = 'Serif'\n";
  for (Integer i = 1; i <= levels; ++i) text += "object P" + IntToStr(i) + ": TFontCountPanel\n";
  // Starts at 0 to write one end more than there are panels, the last one closing the root: two
  // levels need three.
  for (Integer i = 0; i <= levels; ++i) text += "end\n";
  return text;
}

// Panels nested as deep as a form may nest load, each taking its parent's font once (each
// level applied it to its whole subtree again: ten thousand levels took 20 s to show); one
// level deeper is refused before any component is made.
TEST_F(FormReadTest, NestedObjectsLoadToTheLimitAndDeeperOnesAreRefused) {
  RegisterClass(TFontCountPanel::StaticClass());
  auto* f = new TForm(Application);
  TFontCountPanel::Changes() = 0;
  ReadComponentFromText(f, NestedPanelsText(MaxFormNesting));
  // Exactly one change for each panel. If every level passed the font to its whole subtree again,
  // the total would grow with the square of the depth.
  EXPECT_EQ(TFontCountPanel::Changes(), MaxFormNesting);
  ASSERT_EQ(f->ComponentCount(), MaxFormNesting);
  Integer levels = 0;
  // Climbs from the deepest panel to the form by way of the parents. After k steps the control
  // must be P(limit - k), which proves that each panel sits in the one before it and not merely on
  // the form.
  for (TControl* c = static_cast<TControl*>(f->FindComponent("P" + IntToStr(MaxFormNesting))); c != f;
       c = c->Parent()) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Name(), "P" + IntToStr(MaxFormNesting - levels));
    EXPECT_EQ(c->Font()->Name(), "Serif");
    ++levels;
  }
  EXPECT_EQ(levels, MaxFormNesting);

  auto* g = new TForm(Application);
  // Gives the form a component and a caption first, so that the checks after the refused read can
  // tell an untouched form from one partly overwritten.
  ReadComponentFromText(g, "object Form2: TForm\n  Caption = 'kept'\n  object Kept: TPanel\n  end\nend\n");
  try {
    ReadComponentFromText(g, NestedPanelsText(MaxFormNesting + 1));
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Objects nested more than " + IntToStr(MaxFormNesting) + " deep on line " +
                               IntToStr(MaxFormNesting + 3));
  }
  // The one component is Kept: none of the refused text's panels was added, and the earlier
  // content was not cleared.
  EXPECT_EQ(g->ComponentCount(), 1);
  EXPECT_EQ(g->Caption(), "kept");
  f->Free();
  g->Free();
}

TEST_F(FormReadTest, LoadedRunsAfterEverythingIsReadInReadingOrder) {
  TProbe::Events().clear();
  auto* f = new TForm(Application);
  ReadComponentFromText(f,
                        "object Root: TForm\n"
                        "  object A: TProbe\n    Value = 1\n  end\n"
                        "  object B: TProbe\n    Value = 2\n  end\n"
                        "end\n");
  // A is not told Loaded at its own end but only after B has been read, so code in Loaded may
  // count on components that come later in the text.
  EXPECT_EQ(TProbe::Events(),
            (std::vector<String>{"A.Value loading", "B.Value loading", "A.Loaded", "B.Loaded"}));
  f->Free();
}

TEST_F(FormReadTest, BadTextRaisesAnErrorNamingTheLineAndProperty) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  // Reading errors name the component, the property path and the line. Syntax errors arrive as
  // EReadError too, but without the "Error reading" prefix. In the last three cases "inherited P1"
  // refers to the panel already being read, so placing it where it stands would make it its own
  // ancestor, either directly or through the panels between.
  const Case cases[] = {
      {"object Root: TForm\n  object X: TNoSuchClass\n  end\nend\n",
       "Error reading X on line 2: Class TNoSuchClass not found"},
      {"object Root: TForm\n  object P: TPanel\n    Colour = clRed\n  end\nend\n",
       "Error reading P.Colour on line 3: Property Colour does not exist"},
      {"object Root: TForm\n  object P: TPanel\n    Width = 'wide'\n  end\nend\n",
       "Error reading P.Width on line 3: Invalid property value"},
      {"object Root: TForm\n  object P: TPanel\n    Align = alSideways\n  end\nend\n",
       "Error reading P.Align on line 3: Invalid property value"},
      {"object Root: TForm\n  object P: TPanel\n    Anchors = [akLeft, akMiddle]\n  end\nend\n",
       "Error reading P.Anchors on line 3: Invalid property value"},
      {"object Root: TForm\n  object P: TPanel\n    Font.Shape = 1\n  end\nend\n",
       "Error reading P.Font.Shape on line 3: Property Shape does not exist"},
      {"object Root: TForm\n  object L: TLabel\n    FocusControl = Missing\n  end\nend\n",
       "Error reading L.FocusControl on line 3: Invalid property value: component 'Missing' not found"},
      {"object Root: TForm\n  object B: TButton\n    OnClick = NoSuchMethod\n  end\nend\n",
       "Error reading B.OnClick on line 3: Method 'NoSuchMethod' not found"},
      {"object Root: TForm\n  object P: TPanel\n    Caption = 'x'\n", "Unexpected end of file on line 4"},
      {"object Root: TForm\n  object P: TPanel\n    Left = 1\n    object Q: TPanel\n      Top = ", "Unexpected end of file on line 5"},
      // A control may not become the parent of one of its own ancestors (nor of itself).
      {"object Root: TForm\n  object P1: TPanel\n    object P2: TPanel\n      inherited P1: TPanel\n      end\n    end\n  end\nend\n",
       "Error reading P1 on line 4: A control cannot have itself as its parent"},
      {"object Root: TForm\n  object P1: TPanel\n    inherited P1: TPanel\n    end\n  end\nend\n",
       "Error reading P1 on line 3: A control cannot have itself as its parent"},
      {"object Root: TForm\n  object P1: TPanel\n    object B: TButton\n      Default = True\n    end\n"
       "    object P2: TPanel\n      object P3: TPanel\n        inherited P1: TPanel\n        end\n      end\n    end\n  end\nend\n",
       "Error reading P1 on line 8: A control cannot have itself as its parent"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(c.Text), c.Message) << c.Text;
}

TEST_F(FormReadTest, ExtremePositionsAndSizesAreClamped) {
  auto* f = new TForm(Application);
  ReadComponentFromText(f,
                        "object Root: TForm\n  Left = 2147483647\n  ClientWidth = 2147483647\n"
                        "  ClientHeight = 2147483647\n  object P: TPanel\n    Left = -2147483648\n"
                        "    Width = 2147483647\n    Anchors = [akLeft, akTop, akRight, akBottom]\n  end\nend\n");
  EXPECT_EQ(f->Left(), TControl::MaxCoord);
  // A window is larger than its client area by its frame, so adding the frame to 2147483647 would
  // leave the 32-bit range. The result has to be the limit, not a wrapped negative size.
  EXPECT_EQ(f->Width(), TControl::MaxCoord);
  EXPECT_EQ(f->Height(), TControl::MaxCoord);
  auto* p = static_cast<TControl*>(f->FindComponent("P"));
  // The lower bound mirrors the upper one.
  EXPECT_EQ(p->Left(), -TControl::MaxCoord);
  EXPECT_EQ(p->Width(), TControl::MaxCoord);
  // The limit must hold for a setter called after loading as well, not just while reading.
  f->SetClientWidth(INT32_MAX);
  EXPECT_EQ(f->Width(), TControl::MaxCoord);
  f->Free();
}

// A form far larger than the screen shows: its window keeps only what a screen can show (the
// whole surface took gigabytes and many seconds, and at the largest size the allocation
// failure escaped Show and ended the program).
TEST_F(FormReadTest, AFormLargerThanTheScreenShowsWithinTheScreensPixels) {
  // Asked for before the form is shown, because PresentedPixels below looks at what the backend
  // kept.
  S().Backend().KeepPresentedPixels();
  // The first size is an ordinary number whose full surface would take 1.6 GB at four bytes a
  // pixel; the second is the largest 32-bit value.
  for (const char* size : {"20000", "2147483647"}) {
    SCOPED_TRACE(size);
    auto* f = new TForm(Application);
    ReadComponentFromText(f, String("object Root: TForm\n  ClientWidth = ") + size + "\n  ClientHeight = " + size +
                                 "\n  object P: TPanel\n    Left = 10\n    Top = 10\n    Width = 40\n"
                                 "    Height = 40\n    BevelOuter = bvNone\n    Color = clRed\n  end\nend\n");
    ASSERT_NO_THROW(f->Show());
    Pump();
    const TSurface* shown = S().Backend().PresentedPixels(f->Handle());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Width(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(shown->Height(), GetSystemMetrics(SM_CYSCREEN));
    // The panel's middle, in window coordinates.
    TPoint inPanel = f->ClientToScreen({30, 30});
    // Client point (30, 30) is the centre of a panel reaching from 10 to 50 both ways. Taking off
    // the window's origin, not the client area's, keeps the frame and caption in the offset, as
    // the surface covers the whole window.
    inPanel.X -= f->Left();
    inPanel.Y -= f->Top();
    // The mask drops the top byte. Surface pixels hold red in the highest of the three remaining
    // bytes, while the colour constant clRed has it in the lowest.
    EXPECT_EQ(shown->At(inPanel.X, inPanel.Y) & 0xFFFFFF, 0xFF0000u);
    f->Free();
  }
}

TEST_F(FormReadTest, AFailedReadLeavesNoComponentLoading) {
  auto* f = new TForm(Application);
  // The bad property comes after the panel, so the read fails when a child has already been read
  // and both it and the root are in the loading state.
  EXPECT_THROW(ReadComponentFromText(f, "object Root: TForm\n  object P: TPanel\n  end\n  Bogus = 1\nend\n"), EReadError);
  // Goes over whatever the failed read left behind, so the test holds whether the panel was kept
  // or removed.
  for (Integer i = 0; i < f->ComponentCount(); ++i)
    EXPECT_FALSE(f->Components(i)->ComponentState().Contains(csLoading));
  EXPECT_FALSE(f->ComponentState().Contains(csLoading));
  f->Free();
}

TEST_F(FormReadTest, StringListsAndCollectionsGoThroughDefinedProperties) {
  auto* f = new TForm(Application);
  ReadComponentFromText(f,
                        "object Root: TForm\n"
                        "  object List: TListBox\n"
                        "    Items.Strings = (\n"
                        "      'first'\n"
                        "      'second line'#9'tab')\n"
                        "    ItemIndex = 1\n"
                        "  end\n"
                        "end\n");
  auto* list = dynamic_cast<TListBox*>(f->FindComponent("List"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Items()->ToVector(), (std::vector<String>{"first", "second line\ttab"}));
  // ItemIndex follows the strings in the text, and index 1 exists only once both of them are in
  // the list.
  EXPECT_EQ(list->ItemIndex(), 1);
  String text = WriteComponentToText(f);
  // The tab must come back as a #9 code between quoted parts, with the elements indented one step
  // deeper than the property.
  EXPECT_NE(text.find("Items.Strings = (\n      'first'\n      'second line'#9'tab')"), String::npos) << text;
  f->Free();
}

// A memo's text goes through form text as it is: the memo read back holds the text it was
// written with (no line break gained after its lines), and writing it again gives the same
// form text. Lines written by hand, without the text, become the lines joined by line breaks.
TEST_F(FormReadTest, AMemosTextSurvivesWritingReadingAndWritingAgain) {
  RegisterClass(TMemo::StaticClass());
  // Builds a form with one memo and returns what the writer makes of it, so the cases using it
  // test writer and reader together, while those with literal text test the reader alone.
  auto written = [](const String& text) {
    auto* f = new TForm(Application);
    f->SetName("Root");
    auto* m = new TMemo(f);
    m->SetName("Note");
    m->SetParent(f);
    m->SetText(text);
    String out = WriteComponentToText(f);
    f->Free();
    return out;
  };
  struct Case {
    const char* Name;
    String Form;  // form text to read
    String Text;  // the memo's text after reading it
  } cases[] = {
      {"no line", written(""), ""},
      {"one line", written("one"), "one"},
      {"several lines", written("one\r\ntwo\r\nthree"), "one\r\ntwo\r\nthree"},
      {"a line break at the end", written("one\r\ntwo\r\n"), "one\r\ntwo\r\n"},
      {"an empty last line", written("one\r\n\r\n"), "one\r\n\r\n"},
      {"only a line break", written("\r\n"), "\r\n"},
      {"empty lines inside", written("one\r\n\r\n\r\ntwo"), "one\r\n\r\n\r\ntwo"},
      {"lone line feed and return", written("one\ntwo\rthree"), "one\r\ntwo\r\nthree"},
      {"Japanese lines", written("日本\r\n語"), "日本\r\n語"},
      {"lines only", "object Root: TForm\n  object Note: TMemo\n    Lines.Strings = (\n      'one'\n      'two')\n  end\nend\n",
       "one\r\ntwo"},
      {"lines only, the last empty",
       "object Root: TForm\n  object Note: TMemo\n    Lines.Strings = (\n      'one'\n      '')\n  end\nend\n",
       "one\r\n\r\n"},
      {"a line holding a line break",
       "object Root: TForm\n  object Note: TMemo\n    Lines.Strings = (\n      'one'#13#10'two')\n  end\nend\n",
       "one\r\ntwo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* f = new TForm(Application);
    ReadComponentFromText(f, c.Form);
    auto* memo = dynamic_cast<TMemo*>(f->FindComponent("Note"));
    ASSERT_NE(memo, nullptr);
    // Lone line feeds and returns are expected as full line breaks. An empty last line needs a
    // break of its own: 'one' and '' give "one\r\n\r\n", since "one\r\n" is the text of a single
    // line with a break after it.
    EXPECT_EQ(memo->Text(), c.Text);
    const String first = WriteComponentToText(f);
    f->Free();
    // A new form takes the written text, so nothing left over from the first reading can hide a
    // value the writer dropped.
    f = new TForm(Application);
    ReadComponentFromText(f, first);
    EXPECT_EQ(static_cast<TMemo*>(f->FindComponent("Note"))->Text(), c.Text);
    // Checks the written form as well as the text: a break gained on each pass would make the
    // second output longer than the first.
    EXPECT_EQ(WriteComponentToText(f), first);
    f->Free();
  }
}

TEST_F(FormReadTest, NamedIntegersAreReadAndWrittenByName) {
  auto* f = new TForm(Application);
  // Three values have names and one has not, so both ways of writing an integer are covered. The
  // names are resolved to plain numbers while reading, and the getters below return those.
  ReadComponentFromText(f,
                        "object Root: TForm\n"
                        "  object P: TPanel\n"
                        "    Color = clSkyBlue\n"
                        "    Cursor = crHandPoint\n"
                        "    Font.Charset = SHIFTJIS_CHARSET\n"
                        "    Font.Color = $00123456\n"
                        "  end\n"
                        "end\n");
  auto* p = dynamic_cast<TPanel*>(f->FindComponent("P"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Color(), clSkyBlue);
  EXPECT_EQ(p->Cursor(), crHandPoint);
  EXPECT_EQ(p->Font()->Charset(), SHIFTJIS_CHARSET);
  EXPECT_EQ(p->Font()->Color(), 0x123456);
  // The writer has only the numbers to go by and must find the names again. A colour without a
  // name is written in decimal although it was read in hex: $00123456 is 1193046.
  String text = WriteComponentToText(f);
  for (const char* line : {"Color = clSkyBlue", "Cursor = crHandPoint", "Font.Charset = SHIFTJIS_CHARSET",
                           "Font.Color = 1193046"})
    EXPECT_NE(text.find(line), String::npos) << line << "\n" << text;
  f->Free();
}

TEST_F(FormReadTest, CreatesTheRootByClassName) {
  // No form is handed in to be filled: the class name in the text decides what is made, which
  // works because SetUp registered TProbe. The caller frees the result.
  TComponent* c = ReadComponentText("object Probe1: TProbe\n  Value = 7\nend\n", nullptr);
  auto* p = dynamic_cast<TProbe*>(c);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Value(), 7);
  EXPECT_EQ(p->Name(), "Probe1");
  p->Free();
}

// A component that records the ReadState step: the component it was read into.
class TReadStateProbe : public TComponent {
  KORVAN_CLASS(TReadStateProbe, TComponent)

 public:
  explicit TReadStateProbe(TComponent* owner) : TComponent(owner) {}
  void ReadState(TComponent* readParent) override {
    TComponent::ReadState(readParent);
    // Recorded after the inherited step, with a null parent written as "nil" so that its name is
    // never asked for.
    TProbe::Events().push_back(Name() + " read into " + (readParent ? readParent->Name() : String("nil")) +
                               (ComponentState().Contains(csLoading) ? " loading" : ""));
  }
};

KORVAN_IMPLEMENT_CLASS(TReadStateProbe)

TEST_F(FormReadTest, ReadStateNamesTheComponentReadIntoBeforeLoaded) {
  RegisterClass(TReadStateProbe::StaticClass());
  TProbe::Events().clear();
  auto* f = new TForm(Application);
  ReadComponentFromText(f,
                        "object Root: TForm\n"
                        "  object A: TReadStateProbe\n  end\n"
                        "  object P: TPanel\n"
                        "    object B: TReadStateProbe\n    end\n"
                        "  end\n"
                        "end\n");
  // B names the panel that encloses it in the text, not the root form. Both entries still carry
  // "loading", which places the step before Loaded.
  EXPECT_EQ(TProbe::Events(), (std::vector<String>{"A read into Root loading", "B read into P loading"}));
  f->Free();
}

// A component whose properties cover the writer's rules: ordinals with and without a default,
// a stored rule, a variant stored when not null.
class TStoredRulesProbe : public TComponent {
  KORVAN_CLASS(TStoredRulesProbe, TComponent)

 public:
  explicit TStoredRulesProbe(TComponent* owner) : TComponent(owner) {}
  Integer Count() const { return count_; }
  void SetCount(Integer v) { count_ = v; }
  bool Shown() const { return shown_; }
  void SetShown(bool v) { shown_ = v; }
  Integer Width() const { return width_; }
  void SetWidth(Integer v) { width_ = v; }
  // Twice the width unless set otherwise; stored only when set otherwise.
  Integer Derived() const { return derived_ >= 0 ? derived_ : width_ * 2; }
  void SetDerived(Integer v) { derived_ = v; }
  // A value that equals twice the width is not stored even when it was set: with width 5, setting
  // 10 writes nothing and setting 7 is written.
  bool IsDerivedStored() const { return derived_ >= 0 && derived_ != width_ * 2; }
  Variant Value() const { return value_; }
  void SetValue(const Variant& v) { value_ = v; }
  bool IsValueStored() const { return !VarIsNull(value_); }

 private:
  // -1 in derived_ means "not set", so any negative value passed to SetDerived brings the computed
  // value back.
  Integer count_ = 0, width_ = 0, derived_ = -1;
  bool shown_ = true;
  Variant value_ = Null();
};

KORVAN_IMPLEMENT_CLASS_PUBLISHED(TStoredRulesProbe) {
  using P = TStoredRulesProbe;
  // The writer follows the order of these declarations, and the expected lines in the test below
  // depend on it.
  p.Int("Count", &P::Count, &P::SetCount).Default(0);
  p.Bool("Shown", &P::Shown, &P::SetShown).Default(true);
  // Without a default there is no value to leave out, so even zero is written. That is why "Width
  // = 0" appears in the cases that leave the width alone.
  p.Int("Width", &P::Width, &P::SetWidth).NoDefault();
  // With no default, the stored rule alone decides whether the line is written.
  p.Int("Derived", &P::Derived, &P::SetDerived).NoDefault().Stored(&P::IsDerivedStored);
  p.Var("Value", &P::Value, &P::SetValue).Stored(&P::IsValueStored);
}

// A property is written only when its stored rule holds and, for an ordinal, its value is not
// its default; what is written reads back to the same text.
TEST_F(FormReadTest, WriterFollowsEachPropertysStoredRule) {
  RegisterClass(TStoredRulesProbe::StaticClass());
  struct Case {
    const char* name;
    std::function<void(TStoredRulesProbe*)> set;
    std::vector<String> written;
  };
  // Each case lists all the lines expected for the probe, so a property written without need fails
  // just as a missing one does.
  const Case cases[] = {
      {"all at their defaults", [](TStoredRulesProbe*) {}, {"Width = 0"}},
      {"changed ordinals", [](TStoredRulesProbe* o) { o->SetCount(3); o->SetShown(false); },
       {"Count = 3", "Shown = False", "Width = 0"}},
      {"derived value not stored", [](TStoredRulesProbe* o) { o->SetWidth(5); o->SetDerived(10); }, {"Width = 5"}},
      {"derived value stored", [](TStoredRulesProbe* o) { o->SetWidth(5); o->SetDerived(7); },
       {"Width = 5", "Derived = 7"}},
      {"variant integer", [](TStoredRulesProbe* o) { o->SetValue(Variant(Integer(42))); }, {"Width = 0", "Value = 42"}},
      {"variant text", [](TStoredRulesProbe* o) { o->SetValue(Variant(String("a b"))); },
       {"Width = 0", "Value = 'a b'"}},
      {"variant boolean", [](TStoredRulesProbe* o) { o->SetValue(Variant(true)); }, {"Width = 0", "Value = True"}},
  };
  for (const Case& c : cases) {
    auto* f = new TForm(Application);
    f->SetName("Root");
    auto* o = new TStoredRulesProbe(f);
    o->SetName("Probe");
    c.set(o);
    const String text = WriteComponentToText(f);
    // The probe's lines, without their indentation.
    std::vector<String> written;
    const size_t from = text.find("object Probe: TStoredRulesProbe\n");
    ASSERT_NE(from, String::npos) << text;
    // Moves to the start of the line after the probe's header. The assertion before it matters, as
    // a search from npos would make this position meaningless.
    size_t at = text.find('\n', from) + 1;
    // Takes one line at a time: end is its line break, and both positions move on together. The
    // first line reading "end" closes the probe, because it has no children or collections with an
    // end of their own.
    for (size_t end = text.find('\n', at); end != String::npos; at = end + 1, end = text.find('\n', at)) {
      String line = Trim(text.substr(at, end - at));
      if (line == "end") break;
      written.push_back(line);
    }
    EXPECT_EQ(written, c.written) << c.name;
    // Read into a fresh form and written again: the same text.
    f->Free();
    auto* g = new TForm(Application);
    ReadComponentFromText(g, text);
    // Equal text also shows that an unstored value is worked out again: with width 5 and Derived
    // left out, the new probe's derived_ stays -1 and its getter gives 10.
    EXPECT_EQ(WriteComponentToText(g), text) << c.name;
    g->Free();
  }
}

}  // namespace
