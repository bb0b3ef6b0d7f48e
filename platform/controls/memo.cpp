/*
 * Keeps a memo's Lines list and its Text in step both ways: a change to the lines joins them with
 * CR LF into Text, and any text change splits Text back into Lines. FSyncing, set for the length
 * of a scoped guard, stops each direction from setting off the other.
 */
#include "platform/controls/memo.h"

namespace vx::plat {

VX_DEFINE_CLASS(TMemo, TCustomEdit)
VX_PUBLISH(TMemo)

namespace {

// Sets a flag for the lifetime of the guard.
class TFlagScope {
public:
  explicit TFlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& FFlag;
};

}  // namespace

void TMemo::RegisterProperties(TPropertyRegistry<TMemo>& r) {
  PublishAlign(r);
  PublishColor(r, clWindow);
  PublishEnabledVisible(r);
  PublishFont(r);
  PublishHints(r);
  r.Str("Lines", &TMemo::LinesText, &TMemo::SetLinesText, String());
  r.Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, false);
  r.Bool("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true);
  PublishTabs(r, true);
  PublishKeyEvents(r);
  PublishClickEvents(r);
}

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(std::make_unique<TStringList>()) {
  FWidth = 185;
  FHeight = 89;
  SetMultiLine(true);
  SetWrapsWords(true);
  FLines->OnChange = TNotifyEvent(this, &TMemo::LinesChanged);
}

TMemo::~TMemo() { FLines->OnChange = nullptr; }

void TMemo::LinesChanged(TObject* /*Sender*/) {
  // Set while Change rebuilds the lines from the text, so the list's change notice does not write
  // the text back.
  if (FSyncing) return;
  String text;
  for (std::int32_t i = 0; i < FLines->Count(); ++i) {
    if (i > 0) text += u"\r\n";
    text += FLines->Get(i);
  }
  TFlagScope syncing(FSyncing);
  SetText(text);
}

void TMemo::Change() {
  if (!FSyncing) {
    // The text changed by an edit or by SetText: the lines follow it.
    TFlagScope syncing(FSyncing);
    FLines->BeginUpdate();
    FLines->Clear();
    const String& text = Text();
    // Empty text gives no lines; otherwise "a\r\nb\r\n" gives a, b and an empty last line.
    if (!text.empty()) {
      std::size_t start = 0;
      for (;;) {
        const std::size_t lineBreak = text.find(u"\r\n", start);
        FLines->Add(text.substr(start, lineBreak == String::npos ? String::npos : lineBreak - start));
        if (lineBreak == String::npos) break;
        start = lineBreak + 2;
      }
    }
    FLines->EndUpdate();
  }
  // The base Change runs in both cases, including text that was set from the lines.
  TCustomEdit::Change();
}

}  // namespace vx::plat
