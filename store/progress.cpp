// The progress display of long store operations.
#include "store/progress.h"

#include <algorithm>
#include <limits>

#include "platform/controls/comctrls.h"
#include "platform/controls/control.h"
#include "platform/core/component.h"
#include "store/file_header.h"

namespace vx {

// The one open display. InfoOpen sets it and the destructor clears it; the Info functions do
// nothing while it is null.
TInfobox* Infobox = nullptr;

// Hears when the host frees one of the display's controls, so the display
// never reports into a freed control.
class TInfobox::TControlWatch : public vx::plat::TComponent {
public:
  explicit TControlWatch(TInfobox& Box) : TComponent(nullptr), FBox(Box) {}

protected:
  // Removal of a watched control nulls the matching pointer, and later messages skip it.
  void Notification(vx::plat::TComponent* AComponent, vx::plat::TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == vx::plat::opRemove) FBox.ControlFreed(AComponent);
  }

private:
  TInfobox& FBox;
};

namespace {

// Clamps to the bar's range: -5 becomes 0, and 5,000,000,000 becomes 2147483647.
std::int32_t ToBarValue(std::int64_t V) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(V, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

TInfobox::TInfobox(vx::plat::TControl* Label, vx::plat::TProgressBar* ProgBar)
    : FLabel(Label), FProgbar(ProgBar), FWatch(std::make_unique<TControlWatch>(*this)) {
  // FWatch is created in the initializer, so it exists before these registrations.
  if (FLabel) FWatch->FreeNotification(FLabel);
  if (FProgbar) FWatch->FreeNotification(FProgbar);
}

TInfobox::~TInfobox() {
  if (Infobox == this) Infobox = nullptr;
  // Closing the display also drops any pending user break.
  Userbreak = false;
}

void TInfobox::ControlFreed(vx::plat::TComponent* Control) {
  if (Control == FLabel) FLabel = nullptr;
  if (Control == FProgbar) FProgbar = nullptr;
}

void TInfobox::SetLabelText(const vx::plat::String& Text) {
  if (!FLabel) return;
  FLabel->SetText(Text);
  FLabel->Repaint();
}

void TInfobox::SetMaximum(std::int64_t Total) {
  if (FProgbar) FProgbar->SetMax(ToBarValue(Total));
}

void TInfobox::BoxMessage(std::int32_t Code, std::int64_t Value, const vx::plat::String& Text) {
  switch (Code) {
    case icClear:
      // Without a label, icClear leaves the bar's position alone too.
      if (!FLabel) return;
      if (FProgbar) FProgbar->SetPosition(0);
      SetLabelText(u"");
      break;
    case icText:
      SetLabelText(Text);
      break;
    case icLoading:
      SetLabelText(u"Loading...");
      SetMaximum(Value);
      break;
    case icSaving:
      SetLabelText(u"Saving...");
      break;
    case icLayerCount:
      SetMaximum(Value);
      break;
    case icLayerName:
      SetLabelText(u"Saving " + Text);
      break;
    case icPrinting:
      SetLabelText(u"Printing...");
      SetMaximum(Value);
      break;
    default:
      break;
  }
}

void TInfobox::Count(std::int64_t N) {
  if (!FProgbar) return;
  // A value of 1 or more sets the position directly; 0 or below advances the bar by its own step.
  if (N >= 1)
    FProgbar->SetPosition(ToBarValue(N));
  else
    FProgbar->StepIt();
}

void InfoOpen(vx::plat::TControl* Label, vx::plat::TProgressBar* ProgBar) {
  // A second open while one is active is ignored; the first display's controls stay in use.
  if (Infobox) return;
  Infobox = new TInfobox(Label, ProgBar);
}

void InfoClose() {
  if (!Infobox) return;
  // Closed even when clearing the controls fails; the destructor clears
  // Infobox and Userbreak.
  const std::unique_ptr<TInfobox> box(Infobox);
  box->BoxMessage(icClear, 0, {});
}

void InfoMessage(std::int32_t Code, std::int64_t Value) {
  if (Infobox) Infobox->BoxMessage(Code, Value, {});
}

void InfoMessage(std::int32_t Code, const vx::plat::String& Text) {
  if (Infobox) Infobox->BoxMessage(Code, 0, Text);
}

void InfoCount(std::int64_t N) {
  if (Infobox) Infobox->Count(N);
}

}  // namespace vx
