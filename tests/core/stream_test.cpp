/*
 * Tests the stream classes: the memory stream's byte order, seeking, growth and error reporting;
 * file streams that create, replace or fail to open; and the safe-save stream, which replaces its
 * target only on Commit. Tests that touch files use the TempDir fixture, which gives them a folder
 * under the system temp directory and deletes it afterwards. The memory-only tests need no folder.
 */
#include "platform/core/stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace vx::plat {
namespace {

namespace fs = std::filesystem;

class TempDir : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps separate test processes out of each other's folders. Tests within one
    // process reuse the name, which works because TearDown removes the folder.
    FDir = fs::temp_directory_path() / ("vx_stream_test_" + std::to_string(::getpid()));
    fs::create_directories(FDir);
  }
  void TearDown() override {
    // Owner permissions are added back first because one test removes write permission from the
    // folder, and otherwise its files could not be deleted.
    fs::permissions(FDir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(FDir);
  }
  std::string Path(const char* name) const { return (FDir / name).string(); }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes. A missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path FDir;
};

TEST(MemoryStream, ValuesAreLittleEndianAndSeekStaysInsideTheStream) {
  TMemoryStream s;
  // Values are written low byte first: 0x01020304 becomes 04 03 02 01, then 0xBEEF becomes EF BE,
  // six bytes in all.
  s.WriteValue<std::int32_t>(0x01020304);
  s.WriteValue<std::uint16_t>(0xBEEF);
  EXPECT_EQ(s.GetSize(), 6);
  EXPECT_EQ(s.Bytes(), (std::vector<std::uint8_t>{4, 3, 2, 1, 0xEF, 0xBE}));
  s.Seek(-2, TSeekOrigin::soCurrent);
  EXPECT_EQ(s.ReadValue<std::uint16_t>(), 0xBEEF);
  // Seeking stops at 0: moving -100 from position 6 does not go negative.
  EXPECT_EQ(s.Seek(-100, TSeekOrigin::soCurrent), 0);
  // soEnd counts from the size of 6, so -1 lands on 5 and leaves one byte.
  EXPECT_EQ(s.Seek(-1, TSeekOrigin::soEnd), 5);
  EXPECT_EQ(s.Remaining(), 1);
  s.SetPosition(10);  // past the end: nothing to read, nothing remaining
  EXPECT_EQ(s.Remaining(), 0);
  std::uint8_t b;
  // Read reports how many bytes it got, here 0, instead of throwing as ReadValue does.
  EXPECT_EQ(s.Read(&b, 1), 0);
}

TEST(MemoryStream, ShortReadsRaiseTheStreamReadErrorAndWritesPastTheEndGrow) {
  TMemoryStream s;
  s.WriteValue<std::uint8_t>(7);
  s.SetPosition(0);
  // ReadValue needs four bytes but only one is there, so it throws.
  try {
    s.ReadValue<std::int32_t>();
    ADD_FAILURE();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  s.SetPosition(4);
  // Writing at position 4 of a one-byte stream grows it and zero-fills the gap.
  s.WriteValue<std::uint8_t>(9);
  EXPECT_EQ(s.Bytes(), (std::vector<std::uint8_t>{7, 0, 0, 0, 9}));
  // Shrinking to 2 pulls the position back from 5 so it stays inside the stream.
  s.SetSize(2);
  EXPECT_EQ(s.GetPosition(), 2);
  s.Clear();
  EXPECT_EQ(s.GetSize(), 0);
}

TEST(MemoryStream, CopyFromZeroCopiesAllOfTheSource) {
  TMemoryStream source, dest;
  source.WriteBuffer("abcdef", 6);
  source.SetPosition(4);
  // A count of 0 copies the whole source from its start, ignoring its position of 4.
  EXPECT_EQ(dest.CopyFrom(source, 0), 6);
  source.SetPosition(1);
  // A nonzero count copies from the current position: two bytes from position 1 give "bc".
  EXPECT_EQ(dest.CopyFrom(source, 2), 2);
  EXPECT_EQ(std::string(dest.Bytes().begin(), dest.Bytes().end()), "abcdefbc");
  source.SetPosition(5);
  // Only one byte is left after position 5 but three are asked for.
  EXPECT_THROW(dest.CopyFrom(source, 3), EReadError);
}

TEST_F(TempDir, FileStreamCreatesReplacesAndReportsMissingFiles) {
  std::string path = Path("data.bin");
  {
    TFileStream f(path, fmCreate);
    f.WriteValue<std::int32_t>(42);
  }
  {
    // fmCreate truncates, so the new size is 1 rather than 4.
    TFileStream f(path, fmCreate);  // replaces
    f.WriteValue<std::uint8_t>(1);
  }
  TFileStream f(path, fmOpenRead);
  EXPECT_EQ(f.GetSize(), 1);
  EXPECT_EQ(f.ReadValue<std::uint8_t>(), 1);
  EXPECT_THROW(f.ReadValue<std::uint8_t>(), EReadError);

  try {
    TFileStream missing(Path("nothing.bin"), fmOpenRead);
    ADD_FAILURE();
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find("nothing.bin"), std::string::npos) << e.Message();
  }
  EXPECT_THROW(TFileStream(FDir.string(), fmOpenRead), EFOpenError);  // a folder is no file
  EXPECT_THROW(TFileStream(Path("no/such/dir.bin"), fmCreate), EFCreateError);
}

TEST_F(TempDir, SafeSaveReplacesOnlyOnCommitAndLeavesNoTemporaryFile) {
  std::string path = Path("drawing.vx");
  {
    // The temporary ofstream is flushed and closed at the end of this statement, before the safe
    // stream opens.
    std::ofstream(path, std::ios::binary) << "old";
  }
  {
    TSafeFileStream f(path);
    f.WriteBuffer("new content", 11);
    EXPECT_EQ(Slurp(path), "old");  // nothing replaced before Commit
    // no Commit: as if the save had failed half-way
  }
  EXPECT_EQ(Slurp(path), "old");
  {
    TSafeFileStream f(path);
    f.WriteBuffer("new", 3);
    f.Commit();
  }
  EXPECT_EQ(Slurp(path), "new");
  // Only the target file remains, so neither the abandoned save nor the committed one left another
  // file in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(FDir), fs::directory_iterator()), 1);
}

// A saved file must be readable by others as any new file would be, and a
// replaced file keeps the permissions its owner gave it.
struct SavedModeCase {
  mode_t Umask;
  int Existing;  // the replaced file's mode, or -1 for a new file
  mode_t Expected;
};

class SafeSaveMode : public TempDir, public ::testing::WithParamInterface<SavedModeCase> {};

TEST_P(SafeSaveMode, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
  const SavedModeCase c = GetParam();
  std::string path = Path("saved.vx");
  // The existing file's mode is set before the umask changes. chmod is not affected by the umask.
  if (c.Existing >= 0) {
    std::ofstream(path, std::ios::binary) << "old";
    ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.Existing)), 0);
  }
  // The umask is changed only around the save and restored afterwards.
  const mode_t previous = ::umask(c.Umask);
  {
    TSafeFileStream f(path);
    f.WriteBuffer("new", 3);
    f.Commit();
  }
  ::umask(previous);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Only the permission and special bits are compared, and they are printed in octal.
  EXPECT_EQ(st.st_mode & 07777, c.Expected) << std::oct << "umask " << c.Umask << ", was " << c.Existing;
  EXPECT_EQ(Slurp(path), "new");
}

// New files get 0666 with the umask bits removed: 022 gives 0644, 077 gives 0600 and 002 gives
// 0664. Replaced files keep their mode whatever the umask, even 0755 under 077.
INSTANTIATE_TEST_SUITE_P(Modes, SafeSaveMode,
                         ::testing::Values(SavedModeCase{022, -1, 0644}, SavedModeCase{077, -1, 0600},
                                           SavedModeCase{002, -1, 0664}, SavedModeCase{022, 0640, 0640},
                                           SavedModeCase{000, 0600, 0600}, SavedModeCase{077, 0755, 0755}));

TEST_F(TempDir, SaveToAFolderThatCannotBeWrittenKeepsThePreviousFile) {
  // Root can write despite folder permissions, so the expected failure would not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  std::string path = Path("keep.vx");
  std::ofstream(path, std::ios::binary) << "precious";
  // Without owner write on the folder, the save cannot create its file. It throws, and the old
  // content survives.
  fs::permissions(FDir, fs::perms::owner_write, fs::perm_options::remove);
  TMemoryStream data;
  data.WriteBuffer("x", 1);
  EXPECT_THROW(data.SaveToFile(path), EFCreateError);
  EXPECT_EQ(Slurp(path), "precious");
}

TEST_F(TempDir, MemoryStreamLoadsAndSavesFiles) {
  std::string path = Path("copy.bin");
  TMemoryStream out;
  // The explicit length of 3 makes the leading zero byte part of the data.
  out.WriteBuffer("\x00\x01\x02", 3);
  out.SaveToFile(path);
  TMemoryStream in;
  in.WriteBuffer("zz", 2);
  // Loading replaces the earlier "zz" rather than appending to it, and leaves the position at 0.
  in.LoadFromFile(path);
  EXPECT_EQ(in.Bytes(), out.Bytes());
  EXPECT_EQ(in.GetPosition(), 0);
  EXPECT_TRUE(FileExists(path));
  EXPECT_FALSE(FileExists(FDir.string()));
}

}  // namespace
}  // namespace vx::plat
