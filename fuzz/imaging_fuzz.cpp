// libFuzzer harness for the picture decoders (BMP, DIB, ICO/CUR, PNG, JPEG);
// the exercise is fuzz/imaging_exercise.h. Built by `make fuzz`; run with
// scripts/run-fuzz.sh imaging_fuzz SECONDS.
#include <cstddef>
#include <cstdint>

#include "fuzz/imaging_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vx::fuzz::ExerciseImaging({data, size});
  return 0;
}
