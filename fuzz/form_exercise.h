// The text form format's exercise: any text is read into a form of a class
// with a published property of every kind; a form that reads must write out
// as text that reads back into the same text. A malformed form may only raise
// EFormError. The same text is also read by CreateFormFromStream, which makes
// the root from the class the text names.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/exercise_common.h"
#include "platform/core/component.h"
#include "platform/core/exceptions.h"
#include "platform/core/form_stream.h"
#include "platform/core/properties.h"
#include "platform/core/stream.h"

namespace vx::fuzz {

namespace form_detail {

using namespace vx::plat;

enum TFuzzShape : std::uint8_t { fsRect, fsEllipse, fsStar };
enum TFuzzOption : std::uint8_t { foA, foB, foC };
using TFuzzOptions = TSet<TFuzzOption, std::uint16_t>;

// A nested persistent object, stored as Font.Name / Font.Size.
class TFuzzFont : public TPersistent {
  VX_DECLARE_CLASS(TFuzzFont)
public:
  String Name = u"Tahoma";
  std::int32_t Size = 8;
  static void RegisterProperties(TPropertyRegistry<TFuzzFont>& r) {
    r.Str("Name", &TFuzzFont::Name, &TFuzzFont::Name, u"Tahoma");
    r.Integer("Size", &TFuzzFont::Size, &TFuzzFont::Size, 8);
  }
};

// A component with a published property of every kind.
class TFuzzControl : public TComponent {
  VX_DECLARE_CLASS(TFuzzControl)
public:
  explicit TFuzzControl(TComponent* AOwner) : TComponent(AOwner) {}

  TFuzzFont* GetFont() { return &Font; }
  bool HasData() const { return !Data.empty(); }
  void ReadData(TStream& s) {
    Data.resize(static_cast<std::size_t>(s.Remaining()));
    if (!Data.empty()) s.ReadBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
  }
  void WriteData(TStream& s) const {
    if (!Data.empty()) s.WriteBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
  }
  void SetBuddy(TFuzzControl* v) {
    if (Buddy) Buddy->RemoveFreeNotification(this);
    Buddy = v;
    if (Buddy) Buddy->FreeNotification(this);
  }

  std::int16_t Left = 0;
  std::uint8_t Small = 0;
  std::int64_t Big = 0;
  TFuzzShape Shape = fsRect;
  TFuzzOptions Options{foA};
  double Scale = 1.0;
  String Caption;
  bool Visible = true;
  TFuzzFont Font;
  TFuzzControl* Buddy = nullptr;
  TNotifyEvent OnClick;
  std::vector<std::uint8_t> Data;

  static void RegisterProperties(TPropertyRegistry<TFuzzControl>& r) {
    using T = TFuzzControl;
    r.Integer("Left", &T::Left, &T::Left, 0);
    r.Integer("Small", &T::Small, &T::Small, 0);
    r.Integer("Big", &T::Big, &T::Big, 0);
    r.Enum("Shape", &T::Shape, &T::Shape, {"fsRect", "fsEllipse", "fsStar"}, fsRect);
    r.Set("Options", &T::Options, &T::Options, {"foA", "foB", "foC"}, TFuzzOptions{foA});
    r.Float("Scale", &T::Scale, &T::Scale, 1.0);
    r.Str("Caption", &T::Caption, &T::Caption);
    r.Bool("Visible", &T::Visible, &T::Visible, true);
    r.Object("Font", &T::GetFont);
    r.Component("Buddy", &T::Buddy, &T::SetBuddy);
    r.Event("OnClick", &T::OnClick);
    r.Binary("Data", &T::ReadData, &T::WriteData).Stored(&T::HasData);
  }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Buddy) Buddy = nullptr;
  }
};

class TFuzzForm : public TComponent {
  VX_DECLARE_CLASS(TFuzzForm)
public:
  explicit TFuzzForm(TComponent* AOwner) : TComponent(AOwner) {}
  void ButtonClick(TObject*) {}

  String Caption;
  std::int32_t Tag2 = 0;

  static void RegisterProperties(TPropertyRegistry<TFuzzForm>& r) {
    r.Str("Caption", &TFuzzForm::Caption, &TFuzzForm::Caption, u"");
    r.Integer("Tag2", &TFuzzForm::Tag2, &TFuzzForm::Tag2, 0);
    r.Method("ButtonClick", &TFuzzForm::ButtonClick);
  }
};

// The classes' registrations are here, not in a .cpp: this header is
// included by one file of each program (a harness or the regression test).
VX_DEFINE_CLASS(TFuzzFont, TPersistent)
VX_PUBLISH(TFuzzFont)
VX_DEFINE_CLASS(TFuzzControl, TComponent)
VX_PUBLISH(TFuzzControl)
VX_DEFINE_CLASS(TFuzzForm, TComponent)
VX_PUBLISH(TFuzzForm)

// Reads text into a form; false when the text is malformed.
inline bool ReadInto(TFuzzForm& form, std::string_view text) {
  try {
    FormFromText(text, &form);
    return true;
  } catch (const EFormError&) {
    return false;
  }
}

}  // namespace form_detail

inline void ExerciseForm(std::span<const std::uint8_t> data) {
  using namespace form_detail;
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  {
    TFuzzForm form(nullptr);
    if (ReadInto(form, text)) {
      const std::string written = FormToText(&form);
      TFuzzForm again(nullptr);
      Expect(ReadInto(again, written), "a form's own text reads back");
      Expect(FormToText(&again) == written, "a form's own text reads back unchanged");
    }
  }
  TMemoryStream stream;
  FillStream(stream, data);
  try {
    std::unique_ptr<TComponent> root(CreateFormFromStream(stream, nullptr));
  } catch (const EFormError&) {
  }
}

}  // namespace vx::fuzz
