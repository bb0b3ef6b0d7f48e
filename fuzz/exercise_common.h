// Shared by the fuzz harnesses (fuzz/*_fuzz.cpp) and the test that replays
// the inputs they once failed on (tests/fuzz/fuzz_regressions_test.cpp): the
// same exercise code runs in both, so a fixed fault stays fixed in the
// ordinary build.
//
// An exercise catches only the errors bad input is allowed to raise; anything
// else leaves it. A broken promise (a decoded picture of the wrong size, a
// round trip that changes the data) throws TBrokenPromise, which a harness
// lets escape (libFuzzer reports the uncaught exception as a crash) and a
// test reports as a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/core/stream.h"
#include "platform/imaging/pixel_limit.h"

namespace vx::fuzz {

class TBrokenPromise : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

inline void Expect(bool kept, const char* promise) {
  if (!kept) throw TBrokenPromise(promise);
}

// A memory stream holding the bytes, positioned at 0.
inline void FillStream(vx::plat::TMemoryStream& stream, std::span<const std::uint8_t> data) {
  if (!data.empty()) stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  stream.SetPosition(0);
}

// Sets the decoded-pixel budget for one exercise and puts the host's back:
// a small budget keeps every run short and small without changing what is
// checked.
class TPixelBudget {
public:
  explicit TPixelBudget(std::int64_t pixels) : FSaved(vx::plat::GetDecodedPixelLimit()) {
    vx::plat::SetDecodedPixelLimit(pixels);
  }
  ~TPixelBudget() { vx::plat::SetDecodedPixelLimit(FSaved); }
  TPixelBudget(const TPixelBudget&) = delete;
  TPixelBudget& operator=(const TPixelBudget&) = delete;

private:
  std::int64_t FSaved;
};

}  // namespace vx::fuzz
