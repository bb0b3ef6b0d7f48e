// Controls that paint themselves.
#include "platform/controls/custom_control.h"

namespace vx::plat {

// Gives both self-painting control kinds their own canvas, tied to the control for its lifetime.
// On each paint request that canvas is bound to the given device context for the duration of
// Paint.
VX_DEFINE_CLASS(TGraphicControl, TControl)
VX_DEFINE_CLASS(TCustomControl, TWinControl)

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() { FCanvas->SetControl(nullptr); }

void TGraphicControl::WMPaint(TMessage& Message) {
  const HDC dc = reinterpret_cast<HDC>(Message.WParam);
  // A paint message that carries no device context, or one that arrives while the control is being
  // destroyed, paints nothing.
  if (!dc || ComponentState().Contains(csDestroying)) return;
  FCanvas->FreeHandle();
  const TCanvasBinding binding(*FCanvas, dc);
  Paint();
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() { FCanvas->SetControl(nullptr); }

void TCustomControl::PaintWindow(HDC DC) {
  FCanvas->FreeHandle();
  const TCanvasBinding binding(*FCanvas, DC);
  Paint();
}

}  // namespace vx::plat
