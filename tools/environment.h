// TEnvironment: the base of every non-visual component that works for one
// draw box (stores, tools, the printer): it holds the reference to that box.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/properties.h"

namespace vx {

class TCustomDrawBox;

class TEnvironment : public vx::plat::TComponent {
  VX_DECLARE_CLASS(TEnvironment)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TEnvironment>& r);
  explicit TEnvironment(vx::plat::TComponent* AOwner);

  // The draw box this component works for (not owned; nullptr when unbound).
  TCustomDrawBox* DrawForm() const { return FDrawForm; }
  // Virtual: a tool in the middle of a drag ends it before it leaves its box.
  virtual void SetDrawForm(TCustomDrawBox* Value);

protected:
  // While designing: forgets a removed draw box, and binds to a draw box
  // dropped on the form when none is bound yet. At run time a draw box that
  // is freed is forgotten too, so no reference to it dangles.
  void Notification(vx::plat::TComponent* AComponent, vx::plat::TOperation Operation) override;

  TCustomDrawBox* FDrawForm = nullptr;  // not owned
  std::int32_t FAbout = 0;              // published About (designer only), never stored
};

}  // namespace vx
