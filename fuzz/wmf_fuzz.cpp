// libFuzzer harness for WMF playback; the exercise is fuzz/wmf_exercise.h.
// Built by `make fuzz`; run with scripts/run-fuzz.sh wmf_fuzz SECONDS.
#include <cstddef>
#include <cstdint>

#include "fuzz/wmf_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vx::fuzz::ExerciseWmf({data, size});
  return 0;
}
