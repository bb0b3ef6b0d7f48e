// The stream strings' exercise: the bytes are read as a run of
// length-prefixed strings (UTF-16 and ANSI) and zero-terminated ANSI strings,
// as drawing files hold them, until the data run out. Reading may only raise
// a stream read error; every string read writes and reads back unchanged.
#pragma once

#include <span>
#include <vector>

#include "foundation/vxprocs.h"
#include "fuzz/exercise_common.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"

namespace vx::fuzz {

namespace strings_detail {

using namespace vx::plat;

inline void CheckRoundTrip(const String& s) {
  TMemoryStream out;
  vx::SaveString(out, s);
  out.SetPosition(0);
  Expect(vx::LoadString_w(out) == s, "a saved string reads back unchanged");
  Expect(out.Remaining() == 0, "reading a saved string takes all of it");
}

}  // namespace strings_detail

inline void ExerciseStreamStrings(std::span<const std::uint8_t> data) {
  using namespace strings_detail;
  TMemoryStream stream;
  FillStream(stream, data);
  // Each step starts with a selector byte; a refused read restores nothing,
  // so the next step reads on from wherever it stopped.
  while (stream.Remaining() > 0) {
    const auto kind = stream.ReadValue<std::uint8_t>();
    try {
      switch (kind % 4) {
        case 0: CheckRoundTrip(vx::LoadString_w(stream)); break;
        case 1: CheckRoundTrip(vx::LoadStringAnsi(stream)); break;
        case 2: {
          const std::int32_t len = static_cast<std::int8_t>(kind) >> 2;  // -32 .. 31
          CheckRoundTrip(vx::StreamReadAnsiString(stream, len));
          break;
        }
        case 3: {
          const std::int32_t len = kind >> 2;  // 0 .. 63
          std::vector<char16_t> dest(static_cast<std::size_t>(len) + 1, u'\xFFFF');
          vx::StreamReadAnsiString(stream, dest.data(), len);
          bool terminated = false;
          for (char16_t c : dest) terminated = terminated || c == 0;
          Expect(terminated, "a read ANSI string is zero-terminated within Len + 1 characters");
          break;
        }
      }
    } catch (const EReadError&) {
      return;
    }
  }
}

}  // namespace vx::fuzz
