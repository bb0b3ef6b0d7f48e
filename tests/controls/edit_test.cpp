// Edit controls on the headless host: keys move the caret and edit the text
// as a user expects (tables for the one-line edit and the memo), the
// clipboard round trip, MaxLength and ReadOnly, mouse selection, scrolling
// to the caret, the painted caret and selection, and the memo's Lines.
#include "platform/controls/edit.h"

#include <initializer_list>

#include "platform/clipbrd/clipbrd.h"
#include "platform/controls/memo.h"
#include "platform/controls/stdctrls.h"
#include "platform/core/form_stream.h"
#include "tests/controls/controls_test_support.h"

namespace vx::plat::testing {
namespace {

// One key as the user types it: the key, the character it makes (0: none)
// and the modifiers held.
struct Key {
  std::uint16_t Vk;
  char16_t Ch = 0;
  TShiftState Shift{};
};

const TShiftState kShift{ssShift};
const TShiftState kCtrl{ssCtrl};
const TShiftState kCtrlShift{ssCtrl, ssShift};

Key Char(char16_t c) { return Key{0, c}; }  // a character alone (WM_CHAR)

struct KeyCase {
  const char* What;
  String Start;
  std::int32_t SelStart;
  std::int32_t SelLength;
  std::vector<Key> Keys;
  String Text;
  std::int32_t ExpectedSelStart;
  std::int32_t ExpectedSelLength;
};

class EditTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Form = MakeForm(10, 10, 400, 300);
    Form->SetColor(clBtnFace);
    Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(10, 10, 200, 21);
    Memo = new TMemo(Form);
    Memo->SetParent(Form);
    Memo->SetBounds(10, 50, 200, 120);
    Memo->SetWordWrap(false);
    Other = new TButton(Form);
    Other->SetParent(Form);
    Other->SetBounds(10, 200, 75, 25);
    Host.RunUntilIdle();
    ClearRecordedBeeps();
  }

  void Type(const std::vector<Key>& keys) {
    for (const Key& k : keys) {
      if (k.Vk == 0)
        Host.TypeText(String(1, k.Ch));
      else
        Host.TypeKey(k.Vk, k.Ch, k.Shift);
    }
    Host.RunUntilIdle();
  }

  void RunCases(TCustomEdit* edit, std::initializer_list<KeyCase> cases) {
    edit->SetFocus();
    for (const KeyCase& c : cases) {
      edit->SetText(c.Start);
      edit->SetSelStart(c.SelStart);
      edit->SetSelLength(c.SelLength);
      Type(c.Keys);
      EXPECT_EQ(edit->Text(), c.Text) << c.What;
      EXPECT_EQ(edit->SelStart(), c.ExpectedSelStart) << c.What;
      EXPECT_EQ(edit->SelLength(), c.ExpectedSelLength) << c.What;
    }
  }

  // The screen point of the caret's middle when it stands at Pos (moves the caret there).
  TPoint PointOf(TCustomEdit* edit, std::int32_t pos) {
    edit->SetSelStart(pos);
    const TRect caret = edit->CaretRect();
    return At(edit, caret.Left, (caret.Top + caret.Bottom) / 2);
  }

  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  TMemo* Memo = nullptr;
  TButton* Other = nullptr;
};

TEST_F(EditTest, KeysEditTheLineAndMoveTheSelection) {
  const String smile = u"a\U0001F600b";  // a surrogate pair between two letters
  RunCases(Edit, {
      {"typing replaces the selection", u"hello world", 0, 5, {Char(u'J')}, u"J world", 1, 0},
      {"Left collapses to the start", u"hello", 1, 3, {{VK_LEFT}}, u"hello", 1, 0},
      {"Right collapses to the end", u"hello", 1, 3, {{VK_RIGHT}}, u"hello", 4, 0},
      {"Shift+Right extends", u"hello", 1, 0, {{VK_RIGHT, 0, kShift}, {VK_RIGHT, 0, kShift}}, u"hello", 1, 2},
      {"Shift+Left then Shift+Right shrinks", u"hello", 3, 0, {{VK_LEFT, 0, kShift}, {VK_LEFT, 0, kShift},
       {VK_RIGHT, 0, kShift}}, u"hello", 2, 1},
      {"Shift+Home selects to the start", u"hello", 3, 0, {{VK_HOME, 0, kShift}}, u"hello", 0, 3},
      {"Home, End", u"hello", 2, 0, {{VK_HOME}, Char(u'<'), {VK_END}, Char(u'>')}, u"<hello>", 7, 0},
      {"Backspace key and character act once", u"hello", 5, 0, {{VK_BACK, u'\b'}}, u"hell", 4, 0},
      {"Backspace key alone", u"hello", 5, 0, {{VK_BACK}}, u"hell", 4, 0},
      {"Backspace character alone", u"hello", 5, 0, {Char(u'\b')}, u"hell", 4, 0},
      {"Backspace at the start", u"hello", 0, 0, {{VK_BACK, u'\b'}}, u"hello", 0, 0},
      {"Delete", u"hello", 0, 0, {{VK_DELETE}}, u"ello", 0, 0},
      {"Delete at the end", u"hello", 5, 0, {{VK_DELETE}}, u"hello", 5, 0},
      {"Delete removes the selection", u"hello", 1, 3, {{VK_DELETE}}, u"ho", 1, 0},
      {"Ctrl+A then typing", u"hello", 2, 0, {{'A', 0x01, kCtrl}, Char(u'x')}, u"x", 1, 0},
      {"Ctrl+Right by words", u"one two three", 0, 0, {{VK_RIGHT, 0, kCtrl}, {VK_RIGHT, 0, kCtrl}}, u"one two three",
       8, 0},
      {"Ctrl+Left by words", u"one two three", 13, 0, {{VK_LEFT, 0, kCtrl}}, u"one two three", 8, 0},
      {"Ctrl+Shift+Left selects a word", u"one two three", 13, 0, {{VK_LEFT, 0, kCtrlShift}}, u"one two three", 8, 5},
      {"punctuation is a word of its own", u"a, b", 0, 0, {{VK_RIGHT, 0, kCtrl}}, u"a, b", 1, 0},
      {"Ctrl+Backspace deletes a word", u"one two", 7, 0, {{VK_BACK, u'\b', kCtrl}}, u"one ", 4, 0},
      {"Ctrl+Delete deletes a word", u"one two", 0, 0, {{VK_DELETE, 0, kCtrl}}, u"two", 0, 0},
      {"a surrogate pair moves as one", smile, 4, 0, {{VK_LEFT}, {VK_LEFT}}, smile, 1, 0},
      {"a surrogate pair deletes as one", smile, 1, 0, {{VK_DELETE}}, u"ab", 1, 0},
      {"Enter is no text in one line", u"ab", 1, 0, {{VK_RETURN, u'\r'}}, u"ab", 1, 0},
      {"Up and Down do not edit", u"ab", 1, 0, {{VK_UP}, {VK_DOWN}}, u"ab", 1, 0},
      {"Tab and control characters are not typed", u"ab", 2, 0, {Char(u'\t'), Char(0x01), Char(0x7F)}, u"ab", 2, 0},
  });
}

TEST_F(EditTest, MemoKeysBreakAndJoinLinesAndMoveBetweenRows) {
  RunCases(Memo, {
      {"Enter breaks the line", u"ab", 1, 0, {{VK_RETURN, u'\r'}}, u"a\r\nb", 3, 0},
      {"Enter key alone", u"ab", 1, 0, {{VK_RETURN}}, u"a\r\nb", 3, 0},
      {"a typed CR alone", u"ab", 2, 0, {Char(u'\r'), Char(u'c')}, u"ab\r\nc", 5, 0},
      {"Ctrl+Enter is left to the form", u"ab", 1, 0, {{VK_RETURN, u'\r', kCtrl}}, u"ab", 1, 0},
      {"Enter replaces the selection", u"abc", 1, 1, {{VK_RETURN, u'\r'}}, u"a\r\nc", 3, 0},
      {"Left steps over the break", u"a\r\nb", 3, 0, {{VK_LEFT}}, u"a\r\nb", 1, 0},
      {"Right steps over the break", u"a\r\nb", 1, 0, {{VK_RIGHT}}, u"a\r\nb", 3, 0},
      {"Backspace joins lines", u"a\r\nb", 3, 0, {{VK_BACK, u'\b'}}, u"ab", 1, 0},
      {"Delete joins lines", u"a\r\nb", 1, 0, {{VK_DELETE}}, u"ab", 1, 0},
      {"Down keeps the column", u"aaaa\r\nx\r\naaaaa", 3, 0, {{VK_DOWN}, {VK_DOWN}}, u"aaaa\r\nx\r\naaaaa", 12, 0},
      {"Up from the last row", u"aaaa\r\naaaa", 8, 0, {{VK_UP}}, u"aaaa\r\naaaa", 2, 0},
      {"Up on the first row stays", u"ab\r\ncd", 1, 0, {{VK_UP}}, u"ab\r\ncd", 1, 0},
      {"Shift+Down selects the break", u"ab\r\ncd", 2, 0, {{VK_DOWN, 0, kShift}}, u"ab\r\ncd", 2, 4},
      {"Home and End stay in the line", u"ab\r\ncd\r\nef", 5, 0, {{VK_END}, Char(u'>'), {VK_HOME}, Char(u'<')},
       u"ab\r\n<cd>\r\nef", 5, 0},
      {"Ctrl+Home and Ctrl+End", u"ab\r\ncd", 3, 0, {{VK_END, 0, kCtrl}, Char(u'!'), {VK_HOME, 0, kCtrl}},
       u"ab\r\ncd!", 0, 0},
      {"Ctrl+Right crosses the break", u"ab\r\ncd", 0, 0, {{VK_RIGHT, 0, kCtrl}}, u"ab\r\ncd", 4, 0},
  });
}

TEST_F(EditTest, ProgramTextPutsTheCaretAfterItAndChangesAreReported) {
  int changes = 0;
  Edit->OnChange = [&](TObject* sender) { changes += sender == Edit; };
  Edit->SetText(u"proposal");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Edit->SelStart(), 8);
  Edit->SetFocus();
  Type({{VK_LEFT}, {VK_HOME, 0, kShift}, {'C', 0x03, kCtrl}});  // moving and copying change nothing
  EXPECT_EQ(changes, 1);
  Type({Char(u'x'), {VK_BACK, u'\b'}});
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(Edit->Text(), u"l");
  // A handler that rewrites the text leaves the caret after the new text.
  Edit->OnChange = [&](TObject*) {
    if (Edit->Text().size() > 3) Edit->SetText(u"ab");
  };
  Edit->SetText(String());
  Type({Char(u'a'), Char(u'b'), Char(u'c'), Char(u'd'), Char(u'x')});
  EXPECT_EQ(Edit->Text(), u"abx");
  EXPECT_EQ(Edit->SelStart(), 3);
  EXPECT_TRUE(Host.ShownMessages().empty());

  // A memo keeps every line break as CR LF, whatever the program gave.
  Memo->SetText(u"a\nb\rc\r\nd");
  EXPECT_EQ(Memo->Text(), u"a\r\nb\r\nc\r\nd");
  Memo->SetSelStart(2);  // inside the first CR LF: moved before it
  EXPECT_EQ(Memo->SelStart(), 1);
  Memo->SetSelStart(-5);
  EXPECT_EQ(Memo->SelStart(), 0);
  Memo->SetSelLength(1000);
  EXPECT_EQ(Memo->SelLength(), 10);
  EXPECT_EQ(Memo->SelText(), Memo->Text());
  Memo->SetSelText(u"x\ny");
  EXPECT_EQ(Memo->Text(), u"x\r\ny");
}

TEST_F(EditTest, ClipboardCopiesCutsAndPastesUnicodeText) {
  Edit->SetFocus();
  Edit->SetText(u"hello w\u00f6rld");
  Edit->SetSelStart(6);
  Edit->SetSelLength(5);
  Type({{'C', 0x03, kCtrl}});
  EXPECT_EQ(Clipboard()->GetAsText(), u"w\u00f6rld");
  Type({{VK_END}, Char(u' '), {'V', 0x16, kCtrl}});
  EXPECT_EQ(Edit->Text(), u"hello w\u00f6rld w\u00f6rld");

  // Cut (Ctrl+X, Shift+Delete) and paste (Shift+Insert) move the text.
  Edit->SetSelStart(0);
  Edit->SetSelLength(6);
  Type({{'X', 0x18, kCtrl}, {VK_END}, {VK_INSERT, 0, kShift}});
  EXPECT_EQ(Edit->Text(), u"w\u00f6rld w\u00f6rldhello ");
  Edit->SetSelStart(0);
  Edit->SetSelLength(1);
  Type({{VK_DELETE, 0, kShift}, {VK_END}, {VK_INSERT, 0, kCtrl}});  // Ctrl+Insert with nothing selected keeps it
  EXPECT_EQ(Edit->Text(), u"\u00f6rld w\u00f6rldhello ");
  EXPECT_EQ(Clipboard()->GetAsText(), u"w");

  // Several lines: a one-line edit keeps the first; a memo takes them all
  // with CR LF breaks; control characters are dropped.
  Clipboard()->SetAsText(String(u"first\tline\nsecond\rthird\x0007"));
  Edit->SetText(String());
  Type({{'V', 0x16, kCtrl}});
  EXPECT_EQ(Edit->Text(), u"first\tline");
  Memo->SetFocus();
  Memo->SetText(String());
  Type({{'V', 0x16, kCtrl}});
  EXPECT_EQ(Memo->Text(), u"first\tline\r\nsecond\r\nthird");
  EXPECT_EQ(Memo->Lines().Count(), 3);
}

TEST_F(EditTest, MaxLengthAndReadOnlyLimitTheUserNotTheProgram) {
  Edit->SetFocus();
  Edit->SetMaxLength(5);
  Edit->SetText(u"abc");
  Type({Char(u'd'), Char(u'e'), Char(u'f')});
  EXPECT_EQ(Edit->Text(), u"abcde");
  EXPECT_EQ(RecordedBeeps().size(), 1u);
  Clipboard()->SetAsText(u"XYZ");
  Edit->SetSelStart(1);
  Edit->SetSelLength(1);
  Type({{'V', 0x16, kCtrl}});  // one unit selected: room for one
  EXPECT_EQ(Edit->Text(), u"aXcde");
  Edit->SetText(u"\U0001F600\U0001F600\U0001F600");  // the program is not limited
  EXPECT_EQ(Edit->Text().size(), 6u);
  Edit->SetMaxLength(7);
  Clipboard()->SetAsText(u"\U0001F600");
  Type({{'V', 0x16, kCtrl}});  // room for one unit: half a pair is not pasted
  EXPECT_EQ(Edit->Text(), u"\U0001F600\U0001F600\U0001F600");

  // A memo's line break is two units and is never cut in half.
  Memo->SetFocus();
  Memo->SetMaxLength(3);
  Memo->SetText(u"ab");
  Type({{VK_RETURN, u'\r'}});
  EXPECT_EQ(Memo->Text(), u"ab");

  // ReadOnly: moving, selecting and copying work; nothing changes the text.
  Edit->SetFocus();
  Edit->SetMaxLength(0);
  Edit->SetReadOnly(true);
  Edit->SetText(u"fixed");
  Clipboard()->SetAsText(u"pasted");
  Type({Char(u'x'), {VK_BACK, u'\b'}, {VK_HOME}, {VK_DELETE}, {'V', 0x16, kCtrl}, {VK_END, 0, kShift},
        {'X', 0x18, kCtrl}});
  EXPECT_EQ(Edit->Text(), u"fixed");
  EXPECT_EQ(Edit->SelLength(), 5);
  EXPECT_EQ(Clipboard()->GetAsText(), u"pasted");
  Type({{'C', 0x03, kCtrl}});
  EXPECT_EQ(Clipboard()->GetAsText(), u"fixed");
}

TEST_F(EditTest, MouseClickDragAndDoubleClickSelect) {
  Edit->SetText(u"hello world");
  TPoint at[12];
  for (int i = 0; i < 12; ++i) at[i] = PointOf(Edit, i);
  Host.Click(mbLeft, at[6]);
  Host.RunUntilIdle();
  EXPECT_TRUE(Edit->Focused());
  EXPECT_EQ(Edit->SelStart(), 6);
  EXPECT_EQ(Edit->SelLength(), 0);

  Host.Drag(mbLeft, at[1], at[4]);
  Host.RunUntilIdle();
  EXPECT_EQ(Edit->SelStart(), 1);
  EXPECT_EQ(Edit->SelLength(), 3);
  EXPECT_EQ(Edit->CaretPosition(), 4);

  // Dragging backwards leaves the caret at the start; Shift+click extends
  // from where the drag began.
  Host.Drag(mbLeft, at[9], at[7]);
  Host.RunUntilIdle();
  EXPECT_EQ(Edit->SelStart(), 7);
  EXPECT_EQ(Edit->SelLength(), 2);
  EXPECT_EQ(Edit->CaretPosition(), 7);
  Host.Click(mbLeft, at[2], kShift);
  Host.RunUntilIdle();
  EXPECT_EQ(Edit->SelStart(), 2);
  EXPECT_EQ(Edit->SelLength(), 7);

  // A double click selects the word under it, and past the end the last word.
  Host.DoubleClick(mbLeft, at[8]);
  Host.RunUntilIdle();
  EXPECT_EQ(Edit->SelText(), u"world");
  Host.Click(mbLeft, at[0]);
  Host.RunUntilIdle();
  Host.DoubleClick(mbLeft, At(Edit, Edit->ClientWidth() - 4, 8));
  Host.RunUntilIdle();
  EXPECT_EQ(Edit->SelText(), u"world");

  // In a memo the row under the mouse counts.
  Memo->SetText(u"one\r\ntwo three\r\nfour");
  const TPoint at1 = PointOf(Memo, 1), at9 = PointOf(Memo, 9), at11 = PointOf(Memo, 11), at17 = PointOf(Memo, 17);
  Host.Click(mbLeft, at9);
  Host.RunUntilIdle();
  EXPECT_EQ(Memo->SelStart(), 9);
  Host.DoubleClick(mbLeft, at11);
  Host.RunUntilIdle();
  EXPECT_EQ(Memo->SelText(), u"three");
  Host.Drag(mbLeft, at1, at17);
  Host.RunUntilIdle();
  EXPECT_EQ(Memo->SelText(), u"ne\r\ntwo three\r\nf");
}

TEST_F(EditTest, ViewScrollsToKeepTheCaretVisible) {
  Edit->SetFocus();
  Edit->SetText(String(200, u'm'));
  const TRect client = Edit->ClientRect();
  EXPECT_GT(Edit->ScrollX(), 0);
  TRect caret = Edit->CaretRect();
  EXPECT_FALSE(caret.IsEmpty());
  EXPECT_LT(caret.Right, client.Right);
  Type({{VK_HOME}});
  EXPECT_EQ(Edit->ScrollX(), 0);
  EXPECT_EQ(Edit->CaretRect().Left, 2);
  // Deleting the end of a scrolled line scrolls back: no blank after the text.
  Edit->SetSelStart(10);
  Edit->SetSelLength(190);
  EXPECT_GT(Edit->ScrollX(), 0);
  Type({{VK_DELETE}});
  EXPECT_EQ(Edit->Text(), String(10, u'm'));
  EXPECT_EQ(Edit->ScrollX(), 0);

  Memo->SetFocus();
  String lines;
  for (int i = 0; i < 30; ++i) lines += u"line\r\n";
  Memo->SetText(lines);
  EXPECT_GT(Memo->TopRow(), 0);
  caret = Memo->CaretRect();
  EXPECT_FALSE(caret.IsEmpty());
  EXPECT_LE(caret.Bottom, Memo->ClientRect().Bottom);
  Type({{VK_HOME, 0, kCtrl}});
  EXPECT_EQ(Memo->TopRow(), 0);
  Type({{VK_NEXT}});
  EXPECT_GT(Memo->SelStart(), 0);
  // The wheel scrolls the view and leaves the caret where it is.
  const std::int32_t caretPos = Memo->SelStart();
  Host.Wheel(-WHEEL_DELTA, At(Memo, 20, 20));
  Host.RunUntilIdle();
  EXPECT_EQ(Memo->TopRow(), 3);
  EXPECT_EQ(Memo->SelStart(), caretPos);
}

TEST_F(EditTest, WrappedMemoMovesBetweenRowsOfOneLine) {
  auto* memo = new TMemo(Form);  // words wrapped, the default
  memo->SetParent(Form);
  memo->SetBounds(220, 50, 120, 120);
  memo->SetFocus();
  memo->SetText(u"alpha beta gamma delta epsilon zeta eta theta");
  Type({{VK_HOME, 0, kCtrl}});
  const TRect first = memo->CaretRect();
  Type({{VK_DOWN}});
  const TRect second = memo->CaretRect();
  EXPECT_EQ(second.Top, first.Top + memo->RowHeight());
  EXPECT_GT(memo->SelStart(), 0);
  EXPECT_EQ(memo->Lines().Count(), 1);
  // End stays on the wrapped row, before the space it broke at.
  Type({{VK_END}});
  EXPECT_EQ(memo->CaretRect().Top, second.Top);
  EXPECT_EQ(memo->Text()[static_cast<std::size_t>(memo->SelStart())], u' ');
  // Nothing is scrolled sideways.
  Type({{VK_END, 0, kCtrl}});
  EXPECT_EQ(memo->ScrollX(), 0);
  EXPECT_LT(memo->CaretRect().Right, memo->ClientRect().Right);
}

TEST_F(EditTest, CaretAndSelectionArePaintedWhileFocused) {
  const COLORREF window = ColorToRGB(clWindow);
  const COLORREF highlight = ColorToRGB(clHighlight);
  Edit->SetText(String());
  Edit->SetFocus();
  Host.RunUntilIdle();
  const TRect caret = Edit->CaretRect();
  ASSERT_FALSE(caret.IsEmpty());
  const int midY = (caret.Top + caret.Bottom) / 2;
  auto pixel = [&](int x, int y) {
    const TPoint p = At(Edit, x, y);
    return static_cast<COLORREF>(Host.ScreenPixel(p.x, p.y));
  };
  EXPECT_EQ(pixel(caret.Left, midY), ColorToRGB(Edit->Font().GetColor()));
  EXPECT_EQ(pixel(caret.Left + 2, midY), window);
  Other->SetFocus();
  Host.RunUntilIdle();
  EXPECT_EQ(pixel(caret.Left, midY), window) << "no caret without the focus";

  auto highlighted = [&] {
    int n = 0;
    for (int y = 0; y < Edit->ClientHeight(); ++y)
      for (int x = 0; x < Edit->ClientWidth(); ++x) n += pixel(x, y) == highlight;
    return n;
  };
  Edit->SetText(u"MMMM");
  Edit->SelectAll();
  Host.RunUntilIdle();
  EXPECT_EQ(highlighted(), 0) << "the selection hides without the focus";
  Edit->SetFocus();
  Host.RunUntilIdle();
  const int band = highlighted();
  EXPECT_GT(band, 4 * Edit->RowHeight());
  // The selected text is drawn over the band in the highlight text colour.
  int ink = 0;
  for (int x = 0; x < Edit->ClientWidth(); ++x) ink += pixel(x, midY) == ColorToRGB(clHighlightText);
  EXPECT_GT(ink, 0);
  Type({{VK_RIGHT, 0, kShift}});  // nothing more to select
  Type({{VK_LEFT, 0, kShift}, {VK_LEFT, 0, kShift}});
  Host.RunUntilIdle();
  const int shorter = highlighted();
  EXPECT_GT(shorter, 0);
  EXPECT_LT(shorter, band);
}

TEST_F(EditTest, MemoLinesFollowTheTextBothWays) {
  Memo->SetFocus();
  Memo->Lines().Add(u"first");
  Memo->Lines().Add(u"second");
  EXPECT_EQ(Memo->Text(), u"first\r\nsecond");
  EXPECT_EQ(Memo->SelStart(), 13);
  Type({{VK_RETURN, u'\r'}});
  ASSERT_EQ(Memo->Lines().Count(), 3);
  EXPECT_EQ(Memo->Lines()[2], u"");
  Type({Char(u'3')});
  EXPECT_EQ(Memo->Lines()[2], u"3");
  Type({{VK_HOME, 0, kCtrl}, {VK_DELETE}});
  EXPECT_EQ(Memo->Lines()[0], u"irst");
  Memo->Lines().Clear();
  EXPECT_EQ(Memo->Text(), u"");
  EXPECT_EQ(Memo->Lines().Count(), 0);
}

TEST_F(EditTest, EditRoundTripsThroughAFormFile) {
  TForm form(nullptr);
  form.SetName(u"Form1");
  auto* edit = new TEdit(&form);
  edit->SetName(u"Name");
  edit->SetText(u"line one");
  edit->SetMaxLength(40);
  edit->SetReadOnly(true);
  const std::string text = FormToText(&form);
  TForm copy(nullptr);
  FormFromText(text, &copy);
  auto* edit2 = dynamic_cast<TEdit*>(copy.FindComponent(u"Name"));
  ASSERT_NE(edit2, nullptr) << text;
  EXPECT_EQ(edit2->Text(), u"line one");
  EXPECT_EQ(edit2->MaxLength(), 40);
  EXPECT_TRUE(edit2->ReadOnly());
  EXPECT_EQ(FormToText(&copy), text);
}

}  // namespace
}  // namespace vx::plat::testing
