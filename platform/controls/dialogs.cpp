/*
 * Implements the dialog functions against one process-wide script: a message box or file dialog
 * takes a scripted reply first (queued answers, then an answerer), else a default when the script
 * says the host answers alone, else the drawn form. The question is then recorded in the script
 * for tests to read back. Filter parsing, wildcard matching and default extensions are the helpers
 * the file chooser and TOpenDialog share. TOpenDialog::Execute repeats the question until a name
 * passes Acceptable, the user cancels or the attempts run out.
 */
#include "platform/controls/dialogs.h"

#include <filesystem>
#include <system_error>

#include "platform/controls/application.h"
#include "platform/controls/dialog_forms.h"
#include "platform/host/host.h"

namespace vx::plat {

VX_DEFINE_CLASS(TOpenDialog, TComponent)
VX_DEFINE_CLASS(TSaveDialog, TOpenDialog)
VX_PUBLISH(TOpenDialog)
VX_PUBLISH(TSaveDialog)

// --- the script ---------------------------------------------------------------------

TDialogScript& DialogScript() {
  // A function-local static: built on first use and shared by every caller in the process.
  static TDialogScript script;
  return script;
}

// Assigning a default-built object clears queues, answerers, records and FShowForms in one step.
void TDialogScript::Reset() { *this = TDialogScript(); }

// Queued answers are consumed; an answerer is kept and called for every later box. No value tells
// MessageDlg to fall back to the default or the form.
std::optional<TModalResult> TDialogScript::NextMessageAnswer(const TAskedMessage& Asked) {
  if (!FMessageAnswers.empty()) {
    const TModalResult answer = FMessageAnswers.front();
    FMessageAnswers.pop_front();
    return answer;
  }
  if (FMessageAnswerer) return FMessageAnswerer(Asked);
  return std::nullopt;
}

// Two layers: an empty outer optional means nothing is scripted, while an inner nullopt is a
// scripted Cancel; Execute needs both cases apart.
std::optional<TFileAnswer> TDialogScript::NextFileAnswer(const TAskedFile& Asked) {
  if (!FFileAnswers.empty()) {
    TFileAnswer answer = FFileAnswers.front();
    FFileAnswers.pop_front();
    return answer;
  }
  if (FFileAnswerer) return FFileAnswerer(Asked);
  return std::nullopt;
}

std::optional<TInputAnswer> TDialogScript::NextInputAnswer(const TAskedInput& Asked) {
  if (!FInputAnswers.empty()) {
    TInputAnswer answer = FInputAnswers.front();
    FInputAnswers.pop_front();
    return answer;
  }
  if (FInputAnswerer) return FInputAnswerer(Asked);
  return std::nullopt;
}

// Chosen is left untouched when no chooser is set.
bool TDialogScript::ChoosePopupItem(const TAskedPopup& Asked, TMenuItem*& Chosen) {
  if (!FPopupChooser) return false;
  Chosen = FPopupChooser(Asked);
  return true;
}

// True only on the host named "headless" with ShowForms off.
bool TDialogScript::AnswersAlone() const { return std::string_view(Host().Name()) == "headless" && !FShowForms; }

// --- message boxes ------------------------------------------------------------------

TModalResult ModalResultOf(TMsgDlgBtn Button) {
  // Help has no modal result here: mrNone, as for values outside the switch.
  switch (Button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrNone;
  }
  return mrNone;
}

String ButtonCaption(TMsgDlgBtn Button) {
  switch (Button) {
    case mbYes: return u"Yes";
    case mbNo: return u"No";
    case mbOK: return u"OK";
    case mbCancel: return u"Cancel";
    case mbAbort: return u"Abort";
    case mbRetry: return u"Retry";
    case mbIgnore: return u"Ignore";
    case mbAll: return u"All";
    case mbNoToAll: return u"No to All";
    case mbYesToAll: return u"Yes to All";
    case mbHelp: return u"Help";
  }
  return String();
}

String MsgDlgCaption(TMsgDlgType Kind) {
  switch (Kind) {
    case mtWarning: return u"Warning";
    case mtError: return u"Error";
    case mtInformation: return u"Information";
    case mtConfirmation: return u"Confirm";
    case mtCustom: break;
  }
  return Application->Title();
}

// Yes, then OK (or no buttons at all), else the lowest-valued button other than Help; for example
// {mbCancel} gives mrCancel.
TModalResult DefaultAnswer(TMsgDlgButtons Buttons) {
  if (Buttons.Contains(mbYes)) return mrYes;
  if (Buttons.Contains(mbOK) || Buttons.Empty()) return mrOk;
  for (int b = mbYes; b <= mbHelp; ++b)
    if (Buttons.Contains(static_cast<TMsgDlgBtn>(b)) && b != mbHelp) return ModalResultOf(static_cast<TMsgDlgBtn>(b));
  return mrOk;  // only Help: the box still has to close somehow
}

int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  // Answer is filled in before recording, so AskedMessages holds the final answer.
  TAskedMessage asked{Msg, DlgType, Buttons, HelpCtx, mrNone};
  TDialogScript& script = DialogScript();
  if (std::optional<TModalResult> scripted = script.NextMessageAnswer(asked))
    asked.Answer = *scripted;
  else if (script.AnswersAlone())
    asked.Answer = DefaultAnswer(Buttons);
  else
    asked.Answer = ShowMessageForm(asked);
  script.RecordMessage(asked);
  return asked.Answer;
}

void ShowMessage(const String& Msg) { MessageDlg(Msg, mtCustom, TMsgDlgButtons{mbOK}, 0); }

// --- filters and names --------------------------------------------------------------

namespace {

// Empty parts are kept: "a||b" gives three parts, and an empty string gives one empty part.
std::vector<String> SplitOn(const String& s, char16_t sep) {
  std::vector<String> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == String::npos ? String::npos : at - start));
    if (at == String::npos) return parts;
    start = at + 1;
  }
}

// Only spaces are trimmed, not tabs.
String Trimmed(const String& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == u' ') ++a;
  while (b > a && s[b - 1] == u' ') --b;
  return s.substr(a, b - a);
}

// Case folding covers ASCII letters only.
char16_t Folded(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Iterative wildcard match with backtracking to the last "*" only, so that
// long names and many stars stay linear-ish instead of exponential.
bool Wildcard(const String& name, const String& pattern) {
  // starP is the last star seen and starN the name index it has swallowed up to. On a mismatch the
  // star takes one more character and matching resumes after it. For example, "ab.txt" against
  // "*.txt" retries from n = 1, then n = 2, where ".txt" matches.
  std::size_t n = 0, p = 0, starP = String::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || Folded(pattern[p]) == Folded(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != String::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // Stars left at the end of the pattern match the empty rest of the name.
  return p == pattern.size();
}

}  // namespace

// Parts are taken in pairs of description and patterns; an unpaired last part is ignored.
// "Text|*.txt; *.log|All|" gives one entry, because All has no non-blank pattern.
std::vector<TFilterEntry> ParseFilter(const String& Filter) {
  std::vector<TFilterEntry> entries;
  if (Filter.empty()) return entries;
  const std::vector<String> parts = SplitOn(Filter, u'|');
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    TFilterEntry entry{parts[i], {}};
    for (const String& pattern : SplitOn(parts[i + 1], u';'))
      if (String t = Trimmed(pattern); !t.empty()) entry.Patterns.push_back(t);
    if (!entry.Patterns.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

bool MatchesPattern(const String& FileName, const String& Pattern) {
  // "*.*" means every file, also those without a dot.
  if (Pattern == u"*.*" || Pattern == u"*") return true;
  return Wildcard(FileName, Pattern);
}

// Leading stars and dots are stripped from DefaultExt, so "*.txt" becomes "txt" and "maps/a"
// becomes "maps/a.txt".
String ApplyDefaultExt(const String& FileName, const String& DefaultExt) {
  String ext = DefaultExt;
  while (!ext.empty() && (ext.front() == u'*' || ext.front() == u'.')) ext.erase(0, 1);
  if (ext.empty() || FileName.empty()) return FileName;
  const std::size_t slash = FileName.find_last_of(u"/\\");
  const std::size_t nameStart = slash == String::npos ? 0 : slash + 1;
  if (nameStart == FileName.size()) return FileName;  // a folder, not a file
  // Any dot in the last segment counts as an extension, even a leading one as in ".cfg".
  if (FileName.find(u'.', nameStart) != String::npos) return FileName;
  return FileName + u"." + ext;
}

// --- TOpenDialog --------------------------------------------------------------------

void TOpenDialog::RegisterProperties(TPropertyRegistry<TOpenDialog>& r) {
  // Each property is registered with its default value; Options defaults to {ofHideReadOnly}.
  r.Str("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt, String());
  r.Str("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName, String());
  r.Str("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter, String());
  r.Integer("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex, 1);
  r.Str("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir, String());
  r.Set("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions,
        {"ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp", "ofNoValidate",
         "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist", "ofFileMustExist"},
        TOpenOptions{ofHideReadOnly});
  r.Str("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle, String());
  r.Integer("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
}

// TSaveDialog adds no properties of its own.
void TSaveDialog::RegisterProperties(TPropertyRegistry<TSaveDialog>&) {}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TOpenDialog(AOwner, fdOpen) {}

TOpenDialog::TOpenDialog(TComponent* AOwner, TFileDialogKind Kind) : TComponent(AOwner), FKind(Kind) {}

namespace {

std::filesystem::path PathOf(const String& s) { return std::filesystem::path(StringToUtf8(s)); }

// The error_code overload does not throw: a missing or unreadable path, or a folder, counts as no
// file.
bool FileExists(const String& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(PathOf(name), ec);
}

}  // namespace

// The overwrite question goes through MessageDlg, so a scripted save onto an existing file also
// consumes a message answer.
bool TOpenDialog::Acceptable(const String& Chosen) const {
  if (FKind == fdOpen && FOptions.Contains(ofFileMustExist) && !FileExists(Chosen)) return false;
  if (FKind == fdSave && FOptions.Contains(ofOverwritePrompt) && FileExists(Chosen)) {
    const String name = Utf8ToString(PathOf(Chosen).filename().string());
    return MessageDlg(name + u" already exists.\r\nDo you want to replace it?", mtWarning, mbYesNo) == mrYes;
  }
  return true;
}

bool TOpenDialog::Execute() {
  // Built once, so every attempt records the same question with the proposed name.
  const TAskedFile asked{FKind, FTitle, FFilter, FFilterIndex, FFileName, FInitialDir, FDefaultExt, FOptions};
  TDialogScript& script = DialogScript();
  // A refused name (a missing file to open, a replace question answered No)
  // asks again, as the dialog would stay open; the script's answers are
  // finite, so this ends when they run out.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Recorded before answering, so cancelled and refused attempts appear in AskedFiles too.
    script.RecordFile(asked);
    TFileAnswer answer;
    if (std::optional<TFileAnswer> scripted = script.NextFileAnswer(asked))
      answer = *scripted;
    else if (script.AnswersAlone())
      return false;  // nobody there to choose: cancelled
    else
      answer = ShowFileChooser(asked);
    // An empty name counts as Cancel.
    if (!answer || answer->empty()) return false;
    String chosen = *answer;
    // A relative answer is joined to InitialDir: "maps" and "a" give "maps/a" before the default
    // extension is added.
    if (!FInitialDir.empty() && !PathOf(chosen).is_absolute())
      chosen = Utf8ToString((PathOf(FInitialDir) / PathOf(chosen)).string());
    chosen = ApplyDefaultExt(chosen, FDefaultExt);
    // A refused name leaves FFileName unchanged and asks again.
    if (!Acceptable(chosen)) continue;
    FFileName = chosen;
    return true;
  }
  // Reached only after 100 refused names.
  return false;
}

}  // namespace vx::plat
