// libFuzzer harness for the text form format reader; the exercise is
// fuzz/form_exercise.h. Built by `make fuzz`; run with
// scripts/run-fuzz.sh form_fuzz SECONDS.
#include <cstddef>
#include <cstdint>

#include "fuzz/form_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vx::fuzz::ExerciseForm({data, size});
  return 0;
}
