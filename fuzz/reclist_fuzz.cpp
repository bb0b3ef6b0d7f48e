// libFuzzer harness for record list images; the exercise is
// fuzz/reclist_exercise.h. Built by `make fuzz`; run with
// scripts/run-fuzz.sh reclist_fuzz SECONDS.
#include <cstddef>
#include <cstdint>

#include "fuzz/reclist_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vx::fuzz::ExerciseRecordList({data, size});
  return 0;
}
