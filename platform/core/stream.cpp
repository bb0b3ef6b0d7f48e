/*
 * Gives the base stream a size, exact-count reads and writes, and a copy loop, all built on each
 * subclass's Read, Write and Seek. It also implements three streams: a byte vector in memory, a
 * stdio file, and a file written to a temporary beside its target that takes the target's place
 * only on Commit. TMemoryStream loads through TFileStream and saves through TSafeFileStream, so a
 * failed save leaves the old file as it was. Sizes are 64-bit, but each Read or Write call moves
 * at most 2^30 bytes so its count fits in int32.
 */
#include "platform/core/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::plat {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "streams write scalars in memory order, which must be little-endian");

// Seeks to the end and back, restoring the caller's position; TFileStream defines its own version
// that asks fstat instead.
std::int64_t TStream::GetSize() {
  std::int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  std::int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

// Clamped at 0 because a memory stream's position may stand past its end: size 10 with position 15
// gives 0, not -5.
std::int64_t TStream::Remaining() {
  std::int64_t r = GetSize() - GetPosition();
  return r < 0 ? 0 : r;
}

// Reads exactly count bytes or throws EReadError, in chunks of at most 1 GiB, so 3 GiB takes three
// Read calls. On a short read, the bytes already read stay in buffer.
void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  while (count > 0) {
    std::int32_t chunk = static_cast<std::int32_t>(std::min<std::int64_t>(count, 1 << 30));
    std::int32_t got = Read(p, chunk);
    if (got != chunk) throw EReadError();
    p += got;
    count -= got;
  }
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  auto* p = static_cast<const std::uint8_t*>(buffer);
  while (count > 0) {
    std::int32_t chunk = static_cast<std::int32_t>(std::min<std::int64_t>(count, 1 << 30));
    std::int32_t put = Write(p, chunk);
    if (put != chunk) throw EWriteError();
    p += put;
    count -= put;
  }
}

// A count of 0 rewinds the source and copies all of it, so an empty source copies nothing. Any
// other count copies from the source's current position through a buffer of at most 64 KiB, and a
// source too short ends in EReadError.
std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  std::int64_t total = count;
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::int64_t>(count, 64 * 1024)));
  while (count > 0) {
    std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(count, buf.size()));
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    count -= n;
  }
  return total;
}

// --- TMemoryStream ---------------------------------------------------------

std::int32_t TMemoryStream::Read(void* buffer, std::int32_t count) {
  // At or past the end this returns 0; otherwise it copies what is left up to count, so size 10,
  // position 8 and count 5 give 2.
  if (count <= 0 || FPosition >= GetSize()) return 0;
  std::int64_t n = std::min<std::int64_t>(count, GetSize() - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return static_cast<std::int32_t>(n);
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  // Writing past the end grows the vector first, and resize fills any gap left by a seek past the
  // end with zeros.
  std::int64_t end = FPosition + count;
  if (end > GetSize()) SetSize(end);
  std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
  FPosition = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  // Only the start is clamped; a position past the end is kept, so reads there return 0 and writes
  // there grow the data.
  std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                      : origin == TSeekOrigin::soCurrent ? FPosition
                                                          : GetSize();
  std::int64_t pos = base + offset;
  if (pos < 0) pos = 0;  // a memory stream cannot stand before its start
  FPosition = pos;
  return FPosition;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
  // Both allocation failures become EOutOfMemory, and a position beyond a shrunk size is pulled
  // back to the new end.
  if (newSize < 0) newSize = 0;
  try {
    FData.resize(static_cast<std::size_t>(newSize));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::length_error&) {
    throw EOutOfMemory();
  }
  if (FPosition > newSize) FPosition = newSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}

// The whole source is read into a separate vector and swapped in only after the read succeeds, so
// a failure leaves this stream's data and position unchanged.
void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  std::int64_t size = source.GetSize();
  std::vector<std::uint8_t> data;
  try {
    data.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  source.ReadBuffer(data.data(), size);
  FData.swap(data);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, fmOpenRead);
  LoadFromStream(f);
}

void TMemoryStream::SaveToStream(TStream& dest) { dest.WriteBuffer(FData.data(), GetSize()); }

// If SaveToStream throws, Commit never runs and the stream's destructor removes the temporary, so
// the target is untouched.
void TMemoryStream::SaveToFile(const std::string& fileName) {
  TSafeFileStream f(fileName);
  SaveToStream(f);
  f.Commit();
}

// --- TFileStream -----------------------------------------------------------

namespace {

// Must be called straight after the failing call, before anything else can change errno.
std::string Reason() { return std::strerror(errno); }

}  // namespace

// fmCreate uses "w+b", which truncates an existing file or makes a new one. Other modes need the
// file to exist and open it read-only when the low two bits equal fmOpenRead, read-write
// otherwise.
TFileStream::TFileStream(const std::string& fileName, std::uint16_t mode) : FFileName(fileName) {
  if (mode == fmCreate) {
    FFile = std::fopen(fileName.c_str(), "w+b");
    if (!FFile) throw EFCreateError("Cannot create file \"" + fileName + "\". " + Reason());
    return;
  }
  const char* m = (mode & 3) == fmOpenRead ? "rb" : "r+b";
  FFile = std::fopen(fileName.c_str(), m);
  if (!FFile) throw EFOpenError("Cannot open file \"" + fileName + "\". " + Reason());
  // Reading a folder "succeeds" with fopen on Linux: reject it like a missing file.
  struct stat st {};
  // The file is closed before throwing because a constructor that throws never runs the
  // destructor.
  if (fstat(fileno(FFile), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(FFile);
    FFile = nullptr;
    throw EFOpenError("Cannot open file \"" + fileName + "\". Is a directory");
  }
}

TFileStream::~TFileStream() {
  if (FFile) std::fclose(FFile);
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  return static_cast<std::int32_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), FFile));
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  // Marks buffered bytes that fstat in GetSize would not see until they are flushed.
  FWritten = true;
  return static_cast<std::int32_t>(std::fwrite(buffer, 1, static_cast<std::size_t>(count), FFile));
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  // Asking for the position only: no seek, so the buffer stays.
  if (origin == TSeekOrigin::soCurrent && offset == 0) return static_cast<std::int64_t>(ftello(FFile));
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  if (fseeko(FFile, static_cast<off_t>(offset), whence) != 0) {
    // Seeking before the start stays at the start, as on a memory stream.
    fseeko(FFile, 0, SEEK_SET);
  }
  return static_cast<std::int64_t>(ftello(FFile));
}

// Flushes only when something was written since the last flush. If fstat fails, the seek-based
// TStream::GetSize is used instead.
std::int64_t TFileStream::GetSize() {
  if (FWritten) std::fflush(FFile);
  FWritten = false;
  struct stat st {};
  if (fstat(fileno(FFile), &st) != 0) return TStream::GetSize();
  return static_cast<std::int64_t>(st.st_size);
}

// The flush comes first so buffered bytes are not written after the truncation. A position beyond
// a shrunk size is moved to the new end.
void TFileStream::SetSize(std::int64_t newSize) {
  std::fflush(FFile);
  if (ftruncate(fileno(FFile), static_cast<off_t>(newSize)) != 0)
    throw EWriteError("Cannot resize file \"" + FFileName + "\". " + Reason());
  if (GetPosition() > newSize) SetPosition(newSize);
}

// --- TSafeFileStream -------------------------------------------------------

TSafeFileStream::TSafeFileStream(const std::string& fileName) : FFileName(fileName) {
  // mkstemp fills in the X characters with a unique suffix and creates the file, readable only by
  // its owner, in the target's folder, so the later rename stays on one file system.
  std::string pattern = fileName + ".tmpXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) throw EFCreateError("Cannot create file \"" + fileName + "\". " + Reason());
  FTempName = name.data();
  FFile = fdopen(fd, "w+b");
  // The descriptor and temporary are cleaned up here because the destructor acts only when FFile
  // is set.
  if (!FFile) {
    ::close(fd);
    std::remove(FTempName.c_str());
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + Reason());
  }
}

// FFile is still set only if Commit never ran, so the unfinished temporary is discarded.
TSafeFileStream::~TSafeFileStream() {
  if (FFile) {
    std::fclose(FFile);
    std::remove(FTempName.c_str());
  }
}

std::int32_t TSafeFileStream::Read(void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  return static_cast<std::int32_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), FFile));
}

std::int32_t TSafeFileStream::Write(const void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  return static_cast<std::int32_t>(std::fwrite(buffer, 1, static_cast<std::size_t>(count), FFile));
}

std::int64_t TSafeFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  if (fseeko(FFile, static_cast<off_t>(offset), whence) != 0) fseeko(FFile, 0, SEEK_SET);
  return static_cast<std::int64_t>(ftello(FFile));
}

void TSafeFileStream::SetSize(std::int64_t newSize) {
  std::fflush(FFile);
  if (ftruncate(fileno(FFile), static_cast<off_t>(newSize)) != 0)
    throw EWriteError("Cannot resize file \"" + FFileName + "\". " + Reason());
}

// The mode a new file gets from open(): 0666 less the process's umask. Read
// from /proc where it can be, because reading it with umask() briefly changes
// it for every thread of the process.
static mode_t NewFileMode() {
  // Reads the octal value on the "Umask:" line; with no such line, or no /proc, it falls back to
  // umask(). For example, umask 022 gives 0666 & ~022 = 0644.
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status))
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return 0666 & ~static_cast<mode_t>(mask);
  }
  // umask cannot only be read: setting 0 returns the old mask, which is put straight back.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The temporary file was made private by mkstemp; before it takes the
// target's place it gets the mode the target had, or a new file's mode.
static bool GiveTargetMode(int fd, const std::string& target) {
  struct stat st {};
  // Only a regular file's permission bits are copied; a missing target, or one that is not a
  // regular file, gets the new-file mode.
  mode_t mode = stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 0777) : NewFileMode();
  return fchmod(fd, mode) == 0;
}

// Flush, mode, fsync and close must all succeed before the rename, so the data are on disk before
// the target's name points at them. FFile is cleared in every case, so a second Commit returns at
// once and the destructor does nothing. On failure the temporary is removed and EWriteError is
// thrown.
void TSafeFileStream::Commit() {
  if (!FFile) return;
  bool ok = std::fflush(FFile) == 0 && GiveTargetMode(fileno(FFile), FFileName) && fsync(fileno(FFile)) == 0;
  ok = (std::fclose(FFile) == 0) && ok;
  FFile = nullptr;
  if (!ok || std::rename(FTempName.c_str(), FFileName.c_str()) != 0) {
    std::string reason = Reason();
    std::remove(FTempName.c_str());
    throw EWriteError("Cannot write file \"" + FFileName + "\". " + reason);
  }
}

// Gives false for a folder as well as for a missing path; stat follows symbolic links.
bool FileExists(const std::string& fileName) {
  struct stat st {};
  return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace vx::plat
