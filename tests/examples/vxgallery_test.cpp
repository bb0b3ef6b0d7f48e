// The gallery program as a user runs it: its help, and the reasons it gives
// when a file cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/examples/program_runner.h"

namespace {

namespace fs = std::filesystem;

using vx::examples_test::RunResult;

std::string ProgramPath() { return vx::examples_test::ProgramBeside("vxgallery"); }

RunResult RunGallery(const std::string& Args) {
  return vx::examples_test::RunCommand("VX_HOST=headless '" + ProgramPath() + "' " + Args);
}

class VxgalleryProgram : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fs::exists(ProgramPath())) GTEST_FAIL() << "build the vxgallery program first: " << ProgramPath();
    FDir = fs::temp_directory_path() / ("vx_gallery_test_" + std::to_string(::getpid()));
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }
  fs::path FDir;
};

TEST_F(VxgalleryProgram, HelpListsEveryCommandAndSucceeds) {
  for (const char* asked : {"--help", "-h"}) {
    const RunResult run = RunGallery(asked);
    EXPECT_EQ(run.ExitCode, 0) << asked << ": " << run.Output;
    for (const char* command : {"gdi OUT.png", "emf OUT.emf", "play IN.emf OUT.png", "controls", "print"})
      EXPECT_NE(run.Output.find(command), std::string::npos) << command << " missing from:\n" << run.Output;
  }
  const RunResult wrong = RunGallery("--bogus");
  EXPECT_EQ(wrong.ExitCode, 2);
  EXPECT_NE(wrong.Output.find("unknown command \"--bogus\""), std::string::npos) << wrong.Output;
}

TEST_F(VxgalleryProgram, EveryWritingCommandSaysWhyAFileCannotBeWritten) {
  const std::string missing = (FDir / "no-such-folder").string();
  for (const std::string& args : {"emf '" + missing + "/scene.emf'", "gdi '" + missing + "/scene.png'"}) {
    const RunResult run = RunGallery(args);
    EXPECT_EQ(run.ExitCode, 1) << args << ": " << run.Output;
    EXPECT_NE(run.Output.find("No such file or directory"), std::string::npos) << args << ": " << run.Output;
  }
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(VxgalleryProgram, EmfWritesAMetafileThatPlaysBack) {
  const std::string emf = (FDir / "scene.emf").string();
  const std::string png = (FDir / "scene.png").string();
  const RunResult written = RunGallery("emf '" + emf + "'");
  ASSERT_EQ(written.ExitCode, 0) << written.Output;
  std::ifstream in(emf, std::ios::binary);
  char header[44] = {};
  in.read(header, sizeof header);
  EXPECT_EQ(std::string(header + 40, 4), std::string(" EMF"));  // the header's signature
  const RunResult played = RunGallery("play '" + emf + "' '" + png + "'");
  EXPECT_EQ(played.ExitCode, 0) << played.Output;
  EXPECT_GT(fs::file_size(png), 1000u);
}

}  // namespace
