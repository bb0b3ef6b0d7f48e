/*
 * Builds the modal message box and the file chooser in code, and passes popup menus on to
 * TrackPopupMenu. The message box places an optional glyph, a label and a button row, and sizes
 * itself from the text and the number of buttons. It picks the Enter and Escape buttons and treats
 * closing by the frame as Escape. The chooser form lists one folder through TFileList, whose
 * select and choose events update the shown name, move between folders or accept a file. The full
 * path comes back through Answer only when ShowModal returns mrOk.
 */
#include "platform/controls/dialog_forms.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/menu_window.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/ui_paint.h"

namespace vx::plat {

namespace {

// --- the message box ----------------------------------------------------------------

// The glyph of a message kind: a coloured disc with a sign.
class TMessageGlyph : public TGraphicControl {
public:
  // The glyph sits 12 pixels in and is 32 wide, so it ends at 44; the 12-pixel gap after it gives
  // the text indent of 56 used by ShowMessageForm.
  TMessageGlyph(TComponent* AOwner, TMsgDlgType Kind) : TGraphicControl(AOwner), FKind(Kind) {
    SetBounds(12, 12, 32, 32);
  }

protected:
  void Paint() override {
    static const struct {
      TColor Fill;
      const char16_t* Sign;
    } looks[] = {{RGB(255, 200, 0), u"!"}, {RGB(200, 0, 0), u"X"}, {RGB(0, 90, 200), u"i"},
                 {RGB(0, 90, 200), u"?"}, {clBtnFace, u""}};
    // The table is indexed directly by the kind's numeric value, so its order must follow
    // TMsgDlgType's order.
    const auto& look = looks[FKind];
    TCanvas& c = Canvas();
    c.GetBrush().SetColor(look.Fill);
    c.GetPen().SetColor(look.Fill);
    c.Ellipse(0, 0, Width(), Height());
    c.GetBrush().SetStyle(bsClear);
    // Warnings get black text, other kinds get white text on their disc.
    c.GetFont().SetColor(FKind == mtWarning ? clBlack : clWhite);
    c.GetFont().SetHeight(-20);
    c.GetFont().SetStyle(TFontStyles{fsBold});
    const String sign = look.Sign;
    // Centres the sign in the 32-pixel square; for a sign 8 wide, x is (32 - 8) / 2 = 12.
    c.TextOut((Width() - c.TextWidth(sign)) / 2, (Height() - c.TextHeight(sign)) / 2, sign);
  }

private:
  TMsgDlgType FKind;
};

}  // namespace

TModalResult ShowMessageForm(const TAskedMessage& Asked) {
  auto form = std::make_unique<TForm>(Application);
  form->SetCaption(MsgDlgCaption(Asked.Kind));
  form->SetPosition(poScreenCenter);
  // Custom messages have no glyph, so their text starts at the 12-pixel margin instead of 56.
  const bool glyph = Asked.Kind != mtCustom;
  const int textLeft = glyph ? 56 : 12;
  if (glyph) (new TMessageGlyph(form.get(), Asked.Kind))->SetParent(form.get());
  auto* text = new TLabel(form.get());
  text->SetParent(form.get());
  text->SetLeft(textLeft);
  text->SetTop(16);
  text->SetCaption(Asked.Text);

  std::vector<TMsgDlgBtn> buttons;
  // Walks the button range in enum order, so buttons always appear in that order whatever order
  // the set was built in; an empty set still gets an OK button.
  for (int b = mbYes; b <= mbHelp; ++b)
    if (Asked.Buttons.Contains(static_cast<TMsgDlgBtn>(b))) buttons.push_back(static_cast<TMsgDlgBtn>(b));
  if (buttons.empty()) buttons.push_back(mbOK);
  const int buttonWidth = 75, gap = 8;
  // With three buttons: 3 * (75 + 8) - 8 = 241 pixels, with no gap after the last.
  const int rowWidth = static_cast<int>(buttons.size()) * (buttonWidth + gap) - gap;
  // The client width is the widest of: the button row plus 12 pixels on each side, the text's
  // right edge plus 16, and a 200-pixel minimum.
  const int clientWidth = std::max({rowWidth + 24, textLeft + text->Width() + 16, 200});
  // Buttons go 16 pixels below whichever is lower, the text or the glyph (bottom at 44). The
  // client height then adds the 25-pixel button height and a 12-pixel margin.
  const int buttonsTop = std::max(text->Top() + text->Height(), glyph ? 44 : 0) + 16;
  form->SetClientWidth(clientWidth);
  form->SetClientHeight(buttonsTop + 25 + 12);

  // Enter presses the default answer's button; Escape Cancel (else No, else it).
  const TModalResult preferred = DefaultAnswer(Asked.Buttons);
  const TModalResult escape = Asked.Buttons.Contains(mbCancel) ? mrCancel
                              : Asked.Buttons.Contains(mbNo)   ? mrNo
                                                               : preferred;
  // Centres the row; a client width of 265 with a row of 241 starts the first button at 12.
  int left = (clientWidth - rowWidth) / 2;
  for (TMsgDlgBtn b : buttons) {
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(left, buttonsTop, buttonWidth, 25);
    button->SetCaption(ButtonCaption(b));
    button->SetModalResult(ModalResultOf(b));
    button->SetDefault(ModalResultOf(b) == preferred);
    button->SetCancel(ModalResultOf(b) == escape);
    // The default button also takes the initial focus.
    if (button->Default()) form->FocusControl(button);
    left += buttonWidth + gap;
  }
  // Closing by the frame yields mrCancel. When no Cancel button was offered, that result is
  // replaced by the Escape answer, so the caller only ever sees a result it asked for.
  const int result = form->ShowModal();
  // Closing the box by its frame counts as Escape.
  return result == mrCancel && !Asked.Buttons.Contains(mbCancel) ? escape : result;
}

// --- the file chooser ---------------------------------------------------------------

namespace {

namespace fs = std::filesystem;

// One line of the chooser's list.
struct TChooserEntry {
  String Name;
  bool Folder = false;
};

// The list of a folder's entries: folders first (".." on top), then the
// files the filter lets through, each sorted by name.
class TFileList : public TCustomControl {
public:
  explicit TFileList(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    FColor = clWindow;
    FParentColor = false;
    FTabStop = true;
  }

  std::vector<TChooserEntry> Entries;
  int Selected = -1;
  TNotifyEvent OnChoose;   // double click or Return on an entry
  TNotifyEvent OnSelect;   // the selection moved

  static constexpr int kRowHeight = 16;

  void Fill(const fs::path& folder, const std::vector<String>& patterns) {
    Entries.clear();
    std::vector<TChooserEntry> folders, files;
    // ".." is offered only when the folder has a parent and is not the root itself.
    if (folder.has_parent_path() && folder != folder.root_path()) folders.push_back({u"..", true});
    std::error_code ec;
    // Any error while opening or advancing ends the listing quietly. An unreadable folder shows
    // just "..", or nothing at all.
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
      const String name = Utf8ToString(it->path().filename().string());
      std::error_code typeError;
      // An entry whose type cannot be read counts as a file here and goes through the pattern
      // filter.
      if (it->is_directory(typeError)) {
        folders.push_back({name, true});
      } else if (patterns.empty() || std::any_of(patterns.begin(), patterns.end(),
                                                 [&](const String& p) { return MatchesPattern(name, p); })) {
        files.push_back({name, false});
      }
    }
    // Keeps ".." ahead of every other name; all other names are ordered with String's operator<.
    auto byName = [](const TChooserEntry& a, const TChooserEntry& b) {
      if (a.Name == u"..") return b.Name != u"..";
      if (b.Name == u"..") return false;
      return a.Name < b.Name;
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    Entries = std::move(folders);
    Entries.insert(Entries.end(), files.begin(), files.end());
    // The old index would point into the new list, so the selection is cleared.
    Selected = -1;
    Invalidate();
  }

protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomControl::CreateParams(Params);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  void Paint() override {
    const HDC dc = Canvas().GetHandle();
    const TRect r = ClientRect();
    ui::FillSolid(dc, r, FColor);
    for (std::size_t i = 0; i < Entries.size(); ++i) {
      const TRect row{r.Left, r.Top + static_cast<int>(i) * kRowHeight, r.Right,
                      r.Top + static_cast<int>(i + 1) * kRowHeight};
      // Rows are laid out from the top with no offset, so entries past the bottom of the client
      // area are not drawn.
      if (row.Top >= r.Bottom) break;
      const bool selected = static_cast<int>(i) == Selected;
      if (selected) ui::FillSolid(dc, row, clHighlight);
      const String shown = Entries[i].Folder ? u"[" + Entries[i].Name + u"]" : Entries[i].Name;
      ui::DrawCaption(dc, shown, TRect{row.Left + 3, row.Top, row.Right, row.Bottom}, *FFont,
                      selected ? clHighlightText : clWindowText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (CanFocus()) SetFocus();
    // The row comes from the click height: Y = 40 gives row 40 / 16 = 2. Clicks below the last
    // entry leave the selection as it was.
    const int row = Y / kRowHeight;
    if (row >= 0 && row < static_cast<int>(Entries.size())) Select(row);
  }
  void DblClick() override {
    TCustomControl::DblClick();
    if (Selected >= 0 && OnChoose) OnChoose(this);
  }
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override {
    TCustomControl::KeyDown(Key, Shift);
    const int count = static_cast<int>(Entries.size());
    // From no selection (-1), both Down and Up select row 0, because Up clamps with max. Both keys
    // stop at the ends of the list.
    if (Key == VK_DOWN && count > 0) Select(std::min(Selected + 1, count - 1));
    if (Key == VK_UP && count > 0) Select(std::max(Selected - 1, 0));
  }

private:
  void Select(int row) {
    Selected = row;
    Invalidate();
    if (OnSelect) OnSelect(this);
  }
};

// The chooser form: the folder, its list, the chosen name, OK and Cancel.
class TFileChooser : public TForm {
public:
  TFileChooser(const TAskedFile& Asked) : TForm(Application), FAsked(Asked) {
    SetCaption(Asked.Title.empty() ? String(Asked.Kind == fdOpen ? u"Open" : u"Save As") : Asked.Title);
    SetPosition(poScreenCenter);
    SetClientWidth(420);
    SetClientHeight(330);
    const auto filters = ParseFilter(Asked.Filter);
    if (!filters.empty()) {
      // FilterIndex counts from 1. Values below 1 act as 1, and values past the end pick the last
      // filter: index 5 with two filters gives filters[1].
      const std::size_t index = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(Asked.FilterIndex, 1)) - 1, 0,
                                                        filters.size() - 1);
      FPatterns = filters[index].Patterns;
    }
    FFolderLabel = AddLabel(8, 8);
    FList = new TFileList(this);
    FList->SetParent(this);
    FList->SetBounds(8, 28, 404, 230);
    FList->OnSelect = TNotifyEvent(this, &TFileChooser::ListSelected);
    FList->OnChoose = TNotifyEvent(this, &TFileChooser::ListChosen);
    FNameLabel = AddLabel(8, 266);
    // OK carries mrNone so a click does not close the form by itself; OkClicked decides whether to
    // close.
    auto* ok = AddButton(u"OK", 256, mrNone, true);
    ok->OnClick = TNotifyEvent(this, &TFileChooser::OkClicked);
    AddButton(u"Cancel", 337, mrCancel, false)->SetCancel(true);
    std::error_code ec;
    const fs::path proposed(StringToUtf8(Asked.FileName));
    fs::path start = Asked.InitialDir.empty() ? fs::current_path(ec) : fs::path(StringToUtf8(Asked.InitialDir));
    // A proposed file name that includes a folder overrides InitialDir. With neither, the current
    // directory is used.
    if (proposed.has_parent_path()) start = proposed.parent_path();
    FName = Utf8ToString(proposed.filename().string());
    // Making the path absolute ensures parent_path can walk up from a relative start.
    Open(fs::absolute(start, ec));
    FocusControl(FList);
  }

  TFileAnswer Answer;

private:
  TLabel* AddLabel(int x, int y) {
    auto* label = new TLabel(this);
    label->SetParent(this);
    label->SetBounds(x, y, 404, 16);
    return label;
  }
  TButton* AddButton(const char16_t* caption, int x, TModalResult result, bool isDefault) {
    auto* button = new TButton(this);
    button->SetParent(this);
    button->SetBounds(x, 294, 75, 25);
    button->SetCaption(caption);
    button->SetModalResult(result);
    button->SetDefault(isDefault);
    return button;
  }
  void Open(const fs::path& folder) {
    FFolder = folder;
    FFolderLabel->SetCaption(Utf8ToString(folder.string()));
    FList->Fill(folder, FPatterns);
    ShowName();
  }
  void ShowName() { FNameLabel->SetCaption(u"File name: " + FName); }
  void ListSelected(TObject*) {
    // Called only from Select with an in-range row. Folders leave the shown name unchanged.
    const TChooserEntry& e = FList->Entries[static_cast<std::size_t>(FList->Selected)];
    if (!e.Folder) {
      FName = e.Name;
      ShowName();
    }
  }
  void ListChosen(TObject*) {
    // OnChoose fires only with a selection, so this index is in range. Choosing a file acts like
    // OK, ".." goes up a folder, and any other folder is opened.
    const TChooserEntry& e = FList->Entries[static_cast<std::size_t>(FList->Selected)];
    if (!e.Folder) {
      OkClicked(this);
    } else if (e.Name == u"..") {
      Open(FFolder.parent_path());
    } else {
      Open(FFolder / StringToUtf8(e.Name));
    }
  }
  void OkClicked(TObject*) {
    // With no name, OK does nothing and the chooser stays open.
    if (FName.empty()) return;
    Answer = Utf8ToString((FFolder / StringToUtf8(FName)).string());
    SetModalResult(mrOk);
  }

  TAskedFile FAsked;
  std::vector<String> FPatterns;
  fs::path FFolder;
  String FName;
  TLabel* FFolderLabel = nullptr;
  TLabel* FNameLabel = nullptr;
  TFileList* FList = nullptr;
};

}  // namespace

TFileAnswer ShowFileChooser(const TAskedFile& Asked) {
  auto chooser = std::make_unique<TFileChooser>(Asked);
  // Every result other than mrOk, such as Cancel or closing by the frame, yields no answer.
  if (chooser->ShowModal() != mrOk) return std::nullopt;
  return chooser->Answer;
}

// --- popup menus --------------------------------------------------------------------

TMenuItem* ShowPopupWindow(TPopupMenu& Menu, TPoint Pos) {
  // The menu's items are shown at Pos with its alignment. The chosen item, as returned by
  // TrackPopupMenu, is passed straight back.
  return TrackPopupMenu(*Menu.Items(), Pos, Menu.Alignment(), msMouse);
}

}  // namespace vx::plat
