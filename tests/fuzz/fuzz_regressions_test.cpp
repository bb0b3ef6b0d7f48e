// Replays, in the ordinary build, every input a fuzz harness once failed on
// (tests/fixtures/fuzz-regressions/<harness>/, one file per fault, named
// after it) and every seed (tests/fixtures/fuzz-seeds/<harness>/) through the
// harness's own exercise code (fuzz/*_exercise.h): no crash, and no error
// but the ones bad input may raise.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/emf_exercise.h"
#include "fuzz/form_exercise.h"
#include "fuzz/imaging_exercise.h"
#include "fuzz/reclist_exercise.h"
#include "fuzz/strings_exercise.h"
#include "fuzz/wmf_exercise.h"
#include "platform/core/stream.h"

namespace {

namespace fs = std::filesystem;
using Exercise = std::function<void(std::span<const std::uint8_t>)>;

struct Harness {
  const char* name;  // the folder under fuzz-regressions/ and fuzz-seeds/
  Exercise exercise;
};

// Test listings name the harness instead of dumping the struct's bytes.
void PrintTo(const Harness& h, std::ostream* os) { *os << h.name; }

const Harness kHarnesses[] = {
    {"emf", vx::fuzz::ExerciseEmf},          {"wmf", vx::fuzz::ExerciseWmf},
    {"imaging", vx::fuzz::ExerciseImaging},  {"form", vx::fuzz::ExerciseForm},
    {"reclist", vx::fuzz::ExerciseRecordList}, {"strings", vx::fuzz::ExerciseStreamStrings},
};

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().extension() != ".py") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

void Replay(const Harness& harness, const fs::path& file) {
  SCOPED_TRACE(file.string());
  vx::plat::TMemoryStream stream;
  stream.LoadFromFile(file.string());
  const std::vector<std::uint8_t>& bytes = stream.Bytes();
  try {
    harness.exercise(bytes);
  } catch (const vx::fuzz::TBrokenPromise& broken) {
    ADD_FAILURE() << "broken promise: " << broken.what();
  } catch (const vx::plat::Exception& e) {
    ADD_FAILURE() << "unexpected " << typeid(e).name() << ": " << e.Message();
  }
}

class FuzzInputs : public ::testing::TestWithParam<Harness> {};

TEST_P(FuzzInputs, SeedsPlayThroughTheExercise) {
  const std::vector<fs::path> seeds = FilesIn(fs::path(VX_FIXTURES_DIR) / "fuzz-seeds" / GetParam().name);
  ASSERT_FALSE(seeds.empty()) << "every harness has seeds";
  for (const fs::path& file : seeds) Replay(GetParam(), file);
}

TEST_P(FuzzInputs, InputsThatOnceFailedStayFixed) {
  const std::vector<fs::path> failed = FilesIn(fs::path(VX_FIXTURES_DIR) / "fuzz-regressions" / GetParam().name);
  if (failed.empty()) GTEST_SKIP() << "no input has failed this harness yet";
  for (const fs::path& file : failed) Replay(GetParam(), file);
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzInputs, ::testing::ValuesIn(kHarnesses),
                         [](const ::testing::TestParamInfo<Harness>& info) { return std::string(info.param.name); });

}  // namespace
