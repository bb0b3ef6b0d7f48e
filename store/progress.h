// Progress reporting of long store operations (loading, saving, link
// resolution, printing) through one process-wide display that the host
// installs with InfoOpen: a text control (a label in a status bar, say) and a
// progress bar. Without an open display every call does nothing, so the
// store can report unconditionally.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/object.h"
#include "platform/core/unicode.h"

namespace vx::plat {
class TControl;
class TProgressBar;
class TComponent;
}  // namespace vx::plat

namespace vx {

// The message codes of the display.
enum TInfoCode : std::int32_t {
  icClear = 0,          // bar to 0 and text emptied (with a label)
  icText = 10,          // free text of the host
  icLoading = 100,      // "Loading...", maximum := file size
  icSaving = 200,       // "Saving..." (the value is the file name)
  icLayerCount = 210,   // maximum := the layer's object count
  icLayerName = 220,    // "Saving " + the layer's name
  icPrinting = 300,     // "Printing...", maximum := object count
};

// The open display: the host's label and progress bar, either may be
// nullptr. It does not own them; a control freed while the display is open
// is forgotten, so later reports skip it.
class TInfobox : public vx::plat::TObject {
public:
  TInfobox(vx::plat::TControl* Label, vx::plat::TProgressBar* ProgBar);
  // Sets Infobox to nullptr (when this is the open display) and Userbreak to false.
  ~TInfobox() override;
  TInfobox(const TInfobox&) = delete;
  TInfobox& operator=(const TInfobox&) = delete;

  // Shows the message of Code: the number codes read Value, the text codes
  // read Text; unknown codes do nothing. Texts are set only with a label
  // (then repainted at once), maxima only with a progress bar.
  virtual void BoxMessage(std::int32_t Code, std::int64_t Value, const vx::plat::String& Text);
  // Position := N when N >= 1, else one step further (with a progress bar).
  virtual void Count(std::int64_t N);

  vx::plat::TControl* Label() const { return FLabel; }
  vx::plat::TProgressBar* ProgBar() const { return FProgbar; }

private:
  class TControlWatch;
  void ControlFreed(vx::plat::TComponent* Control);
  void SetLabelText(const vx::plat::String& Text);
  void SetMaximum(std::int64_t Total);

  vx::plat::TControl* FLabel;
  vx::plat::TProgressBar* FProgbar;
  std::unique_ptr<TControlWatch> FWatch;
};

// The open display, or nullptr.
extern TInfobox* Infobox;

// Opens the display with the host's controls (either may be nullptr); does
// nothing while a display is open.
void InfoOpen(vx::plat::TControl* Label, vx::plat::TProgressBar* ProgBar);
// Clears the display (code 0) and closes it; resets Userbreak.
void InfoClose();
// Shows the message of Code (100 loading, 200 saving, 210 object count,
// 220 layer name, 300 printing, 10 host text, 0 clears) with its value or text.
void InfoMessage(std::int32_t Code, std::int64_t Value);
void InfoMessage(std::int32_t Code, const vx::plat::String& Text);
// Sets the progress position to N (N >= 1) or advances one step (N <= 0).
void InfoCount(std::int64_t N);

}  // namespace vx
