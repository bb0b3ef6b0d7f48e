// libFuzzer harness for the stream strings of foundation/vxprocs.h; the
// exercise is fuzz/strings_exercise.h. Built by `make fuzz`; run with
// scripts/run-fuzz.sh strings_fuzz SECONDS.
#include <cstddef>
#include <cstdint>

#include "fuzz/strings_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vx::fuzz::ExerciseStreamStrings({data, size});
  return 0;
}
