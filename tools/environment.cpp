#include "tools/environment.h"

#include "surface/drawbox.h"

namespace vx {

using vx::plat::TComponent;
using vx::plat::TOperation;

VX_DEFINE_CLASS(TEnvironment, TComponent)
VX_PUBLISH(TEnvironment)

void TEnvironment::RegisterProperties(vx::plat::TPropertyRegistry<TEnvironment>& r) {
  r.Component("DrawForm", &TEnvironment::DrawForm, &TEnvironment::SetDrawForm);
  // Only the designer's About box reads it; forms never store it.
  r.Integer("About", &TEnvironment::FAbout).NeverStored();
}

TEnvironment::TEnvironment(TComponent* AOwner) : TComponent(AOwner) {}

void TEnvironment::SetDrawForm(TCustomDrawBox* Value) {
  if (Value == FDrawForm) return;
  FDrawForm = Value;
  // A box on another form (or without owner) must still tell us when it goes.
  // The old box keeps its free notification: the box may rely on it for its
  // own reference to this component, and a stray notification is harmless.
  if (FDrawForm) FreeNotification(FDrawForm);
}

void TEnvironment::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == vx::plat::opRemove) {
    // While designing the reference follows the form; at run time a box that
    // is being freed must not stay behind as a dangling reference either.
    if (AComponent == FDrawForm &&
        (IsDesigning() || AComponent->ComponentState().Contains(vx::plat::csDestroying)))
      FDrawForm = nullptr;
    return;
  }
  if (IsDesigning() && !FDrawForm)
    if (auto* box = dynamic_cast<TCustomDrawBox*>(AComponent)) SetDrawForm(box);
}

}  // namespace vx
