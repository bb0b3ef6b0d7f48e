// libFuzzer harness for EMF playback; the exercise is fuzz/emf_exercise.h.
// Built by `make fuzz`; run with scripts/run-fuzz.sh emf_fuzz SECONDS.
#include <cstddef>
#include <cstdint>

#include "fuzz/emf_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vx::fuzz::ExerciseEmf({data, size});
  return 0;
}
