// Input boxes: scripted answers and the headless default (Cancel) reach the
// caller and every box is recorded; the drawn box, driven by input on the
// headless host, proposes the value selected, confirms with Enter, OK or
// (several lines) Ctrl+Enter and cancels with Escape, Cancel or its frame.
#include "platform/controls/input_box.h"

#include "platform/controls/dialog_script.h"
#include "platform/controls/edit.h"
#include "platform/controls/stdctrls.h"
#include "tests/controls/controls_test_support.h"

namespace vx::plat::testing {
namespace {

// The fixture resets the dialog script both before and after each test, so a test's queued answers
// and its record of asked boxes start empty and do not carry into the next test.
class InputBoxTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    DialogScript().Reset();
  }
  void TearDown() override {
    // The idle hook captures this fixture and its steps, so it is cleared before the fixture goes
    // away and the host cannot call into a finished test.
    Host.SetIdleScript(nullptr);
    DialogScript().Reset();
    HeadlessTest::TearDown();
  }

  // What the drawn box showed when the first step ran.
  struct TShown {
    String Caption;
    std::vector<String> Labels;
    std::vector<String> Buttons;
    String EditText;
    // -1 means no step ever saw an edit, so the selection checks fail instead of passing on a
    // default 0.
    std::int32_t SelStart = -1;
    std::int32_t SelLength = -1;
    bool EditFocused = false;
    bool MultiLine = false;
    TRect EditBounds;
  };

  // Runs Steps one per idle turn of the shown box (the box, its edit), then
  // lets the box starve (which cancels it) if they did not close it.
  void Script(std::vector<std::function<void(TCustomForm&, TCustomEdit&)>> steps) {
    Shown = TShown{};
    FSteps = std::move(steps);
    FStep = 0;
    Host.SetIdleScript([this] {
      TCustomForm* box = ShownBox();
      if (!box || FStep >= FSteps.size()) return false;
      TCustomEdit* edit = nullptr;
      for (int i = 0; i < box->ControlCount(); ++i) {
        TControl* c = box->Controls(i);
        // The last edit among the box's controls is used, and the loop keeps going past it to
        // gather labels and buttons.
        if (auto* e = dynamic_cast<TCustomEdit*>(c)) edit = e;
        // Labels and buttons are gathered only on the first turn, in the box's control order, so
        // later turns add no duplicates and Buttons can be compared to {"OK", "Cancel"}.
        if (FStep > 0) continue;
        if (auto* l = dynamic_cast<TLabel*>(c)) Shown.Labels.push_back(l->Caption());
        if (auto* b = dynamic_cast<TButton*>(c)) Shown.Buttons.push_back(b->Caption());
      }
      // A visible form without an edit runs no step, and that turn counts as idle.
      if (!edit) return false;
      // The snapshot is taken before the first step touches the edit, so it shows the box as
      // opened. For example, "Layer 1" has SelStart 0 and SelLength 7.
      if (FStep == 0) {
        Shown.Caption = box->Caption();
        Shown.EditText = edit->Text();
        Shown.SelStart = edit->SelStart();
        Shown.SelLength = edit->SelLength();
        Shown.EditFocused = edit->Focused();
        Shown.EditBounds = edit->BoundsRect();
      }
      // The index is advanced before the step is called, so if the step's own message pumping
      // reaches this hook again, it sees the next step rather than this one.
      FSteps[FStep++](*box, *edit);
      return true;
    });
  }

  // Searches the top-level windows from the end and returns the first visible window that is a
  // form. It returns nullptr once none is left, which the tests use to confirm the box closed.
  static TCustomForm* ShownBox() {
    const auto windows = TopLevelWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
      if (IsWindowVisible(*it))
        if (auto* form = dynamic_cast<TCustomForm*>(FindControl(*it))) return form;
    return nullptr;
  }

  void Keys(std::initializer_list<std::uint16_t> keys, TShiftState shift = {}) {
    for (std::uint16_t k : keys) {
      // Only Return, Escape and Backspace carry a character (CR, ESC and BS). Every other key,
      // such as VK_END or VK_HOME, is sent with character 0.
      const char16_t ch = k == VK_RETURN ? u'\r' : k == VK_ESCAPE ? char16_t{0x1B} : k == VK_BACK ? u'\b' : 0;
      Host.TypeKey(k, ch, shift);
    }
  }

  // Clicks the box's button with this caption.
  void ClickButton(TCustomForm& box, const String& caption) {
    // Clicks client point (10,10) of each button whose caption matches.
    for (int i = 0; i < box.ControlCount(); ++i)
      if (auto* b = dynamic_cast<TButton*>(box.Controls(i)); b && b->Caption() == caption)
        Host.Click(mbLeft, b->ClientToScreen(TPoint{10, 10}));
  }

  TShown Shown;

private:
  std::vector<std::function<void(TCustomForm&, TCustomEdit&)>> FSteps;
  std::size_t FStep = 0;
};

// Answers are taken one per box, in the order the boxes are asked: "Layer 2", then Cancel, then
// the two-line memo answer. After that the queue is empty, so the next two boxes fall back to the
// headless Cancel, and a final queued "2" is used by the last box.
TEST_F(InputBoxTest, ScriptedAnswersReachTheCallerAndEveryBoxIsRecorded) {
  DialogScript().QueueInputAnswer(u"Layer 2");
  DialogScript().QueueInputCancel();
  DialogScript().QueueInputAnswer(u"one\r\ntwo");
  String name = u"Layer 1";
  EXPECT_TRUE(InputQuery(u"New layer", u"Name:", name));
  EXPECT_EQ(name, u"Layer 2");
  EXPECT_FALSE(InputQuery(u"New layer", u"Name:", name));
  EXPECT_EQ(name, u"Layer 2") << "a cancelled box leaves the value alone";
  String text = u"old";
  EXPECT_TRUE(InputMemoQuery(u"Text", u"Lines:", text));
  EXPECT_EQ(text, u"one\r\ntwo");
  // Unscripted on the headless host: nobody there to type, so Cancel.
  EXPECT_FALSE(InputQuery(u"Scale", u"Factor:", name));
  // A cancelled InputBox hands back its default "1.5" instead of reporting failure.
  EXPECT_EQ(InputBox(u"Scale", u"Factor:", u"1.5"), u"1.5");
  DialogScript().QueueInputAnswer(u"2");
  EXPECT_EQ(InputBox(u"Scale", u"Factor:", u"1.5"), u"2");

  // The two unscripted boxes are recorded too. Each record keeps the value the box proposed:
  // asked[1].Value is "Layer 2" because the first answer had already changed name.
  const auto& asked = DialogScript().AskedInputs();
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_EQ(asked[0].Caption, u"New layer");
  EXPECT_EQ(asked[0].Prompt, u"Name:");
  EXPECT_EQ(asked[0].Value, u"Layer 1");
  EXPECT_FALSE(asked[0].MultiLine);
  EXPECT_EQ(asked[0].Answer, std::optional<String>(u"Layer 2"));
  EXPECT_EQ(asked[1].Value, u"Layer 2");
  EXPECT_EQ(asked[1].Answer, std::nullopt);
  EXPECT_TRUE(asked[2].MultiLine);
  EXPECT_EQ(asked[2].Value, u"old");
  EXPECT_EQ(asked[3].Answer, std::nullopt);
  EXPECT_EQ(asked[4].Value, u"1.5");
  EXPECT_EQ(asked[5].Answer, std::optional<String>(u"2"));
}

// The queue is used before the answerer. The first call takes "queued". The second call gets the
// answerer's "queued" + "!". The memo box gets nullopt from the answerer, so it cancels and v is
// left unchanged.
TEST_F(InputBoxTest, AnswererIsAskedOnceTheQueueIsEmpty) {
  DialogScript().QueueInputAnswer(u"queued");
  DialogScript().SetInputAnswerer([](const TAskedInput& a) -> TInputAnswer {
    if (a.MultiLine) return std::nullopt;
    return a.Value + u"!";
  });
  String v = u"x";
  EXPECT_TRUE(InputQuery(u"c", u"p", v));
  EXPECT_EQ(v, u"queued");
  EXPECT_TRUE(InputQuery(u"c", u"p", v));
  EXPECT_EQ(v, u"queued!");
  EXPECT_FALSE(InputMemoQuery(u"c", u"p", v));
  EXPECT_EQ(v, u"queued!");
}

// SetShowForms(true) makes the box really appear, driven by the idle steps, instead of being
// answered by the script.
TEST_F(InputBoxTest, DrawnBoxProposesTheValueSelectedAndTypingReplacesIt) {
  DialogScript().SetShowForms(true);
  Script({[&](TCustomForm&, TCustomEdit&) {
            // Typing over the fully selected proposal replaces it, giving "Walls" rather than
            // "Layer 1Walls".
            Host.TypeText(u"Walls");
          },
          [&](TCustomForm&, TCustomEdit&) { Keys({VK_RETURN}); }});
  String name = u"Layer 1";
  EXPECT_TRUE(InputQuery(u"New layer", u"Name of the layer:", name));
  EXPECT_EQ(name, u"Walls");
  EXPECT_EQ(Shown.Caption, u"New layer");
  ASSERT_FALSE(Shown.Labels.empty());
  EXPECT_EQ(Shown.Labels[0], u"Name of the layer:");
  EXPECT_EQ(Shown.Buttons, (std::vector<String>{u"OK", u"Cancel"}));
  EXPECT_EQ(Shown.EditText, u"Layer 1");
  EXPECT_EQ(Shown.SelStart, 0);
  EXPECT_EQ(Shown.SelLength, 7);
  EXPECT_TRUE(Shown.EditFocused);
  const auto& asked = DialogScript().AskedInputs();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Answer, std::optional<String>(u"Walls"));
  EXPECT_EQ(ShownBox(), nullptr) << "the box is gone";
}

TEST_F(InputBoxTest, DrawnBoxCancelsByEscapeCancelOrItsFrameAndConfirmsByOk) {
  DialogScript().SetShowForms(true);
  struct Case {
    const char* What;
    std::function<void(TCustomForm&, TCustomEdit&)> End;
    bool Confirmed;
  };
  const Case cases[] = {
      {"Escape", [&](TCustomForm&, TCustomEdit&) { Keys({VK_ESCAPE}); }, false},
      {"Cancel button", [&](TCustomForm& box, TCustomEdit&) { ClickButton(box, u"Cancel"); }, false},
      {"closing the box", [&](TCustomForm& box, TCustomEdit&) { Host.CloseWindow(box.Handle()); }, false},
      {"nobody answers", [&](TCustomForm&, TCustomEdit&) {}, false},
      {"OK button", [&](TCustomForm& box, TCustomEdit&) { ClickButton(box, u"OK"); }, true},
  };
  for (const Case& c : cases) {
    // VK_END collapses the selection to the end first, so the typed text is appended, giving
    // "proposal and more". Each case arms the steps again, because every box uses them up.
    Script({[&](TCustomForm&, TCustomEdit&) { Keys({VK_END}); Host.TypeText(u" and more"); }, c.End});
    String value = u"proposal";
    EXPECT_EQ(InputQuery(u"Caption", u"Prompt", value), c.Confirmed) << c.What;
    EXPECT_EQ(value, c.Confirmed ? u"proposal and more" : u"proposal") << c.What;
    // back() is the box just shown, since every query adds one record.
    EXPECT_EQ(DialogScript().AskedInputs().back().Answer.has_value(), c.Confirmed) << c.What;
    EXPECT_EQ(ShownBox(), nullptr) << c.What;
  }
}

// The proposal is selected and then replaced by "first". Return breaks the line, "second" follows,
// another Return is removed again by Backspace, and Ctrl+Home plus Return puts a break before
// "first". Ctrl+Return on the next turn confirms "\r\nfirst\r\nsecond".
TEST_F(InputBoxTest, DrawnMemoBoxBreaksLinesOnEnterAndConfirmsOnCtrlEnter) {
  DialogScript().SetShowForms(true);
  Script({[&](TCustomForm&, TCustomEdit&) {
            Host.TypeText(u"first");  // replaces the proposal
            Keys({VK_RETURN});
            Host.TypeText(u"second");
            Keys({VK_RETURN});
            Keys({VK_BACK});
            Keys({VK_HOME}, TShiftState{ssCtrl});
            Keys({VK_RETURN});
          },
          [&](TCustomForm&, TCustomEdit&) { Keys({VK_RETURN}, TShiftState{ssCtrl}); }});
  String text = u"old\r\ntext";
  EXPECT_TRUE(InputMemoQuery(u"Text object", u"Lines:", text));
  EXPECT_EQ(text, u"\r\nfirst\r\nsecond");
  EXPECT_EQ(Shown.EditText, u"old\r\ntext");
  // 9 counts the CR LF pair as two characters: 3 for "old", 2 for the line break and 4 for "text".
  EXPECT_EQ(Shown.SelLength, 9);
  EXPECT_GT(Shown.EditBounds.Height(), 60) << "several rows high";
  EXPECT_TRUE(DialogScript().AskedInputs().back().MultiLine);

  // Escape cancels a memo box too, and a bare LF proposal comes back as CR LF.
  Script({[&](TCustomForm&, TCustomEdit&) { Keys({VK_RETURN}); },
          [&](TCustomForm&, TCustomEdit&) { Keys({VK_ESCAPE}); }});
  EXPECT_FALSE(InputMemoQuery(u"Text object", u"Lines:", text));
  EXPECT_EQ(text, u"\r\nfirst\r\nsecond");
  // Ctrl+End drops the selection, so OK hands back the proposal with only its line ends changed:
  // "a\nb" comes back as "a\r\nb".
  Script({[&](TCustomForm&, TCustomEdit&) { Keys({VK_END}, TShiftState{ssCtrl}); },
          [&](TCustomForm& box, TCustomEdit&) { ClickButton(box, u"OK"); }});
  String bare = u"a\nb";
  EXPECT_TRUE(InputMemoQuery(u"Text object", u"Lines:", bare));
  EXPECT_EQ(bare, u"a\r\nb");
}

TEST_F(InputBoxTest, DrawnBoxPaintsTheSelectedProposal) {
  DialogScript().SetShowForms(true);
  int highlighted = 0;
  Script({[&](TCustomForm&, TCustomEdit& edit) {
    // Pending messages are pumped so the edit has painted before the screen is sampled.
    Host.RunUntilIdle();
    const TRect caret = edit.CaretRect();
    for (int y = caret.Top; y < caret.Bottom; ++y)
      for (int x = 0; x < edit.ClientWidth(); ++x) {
        const TPoint p = edit.ClientToScreen(TPoint{x, y});
        // ColorToRGB turns the system colour into the plain RGB value a screen pixel holds. Each
        // matching pixel in the caret's rows across the edit's width adds 1.
        highlighted += Host.ScreenPixel(p.x, p.y) == static_cast<TColor>(ColorToRGB(clHighlight));
      }
    Keys({VK_RETURN});
  }});
  String value = u"WWWW";
  EXPECT_TRUE(InputQuery(u"Caption", u"Prompt", value));
  EXPECT_GT(highlighted, 20);
}

}  // namespace
}  // namespace vx::plat::testing
