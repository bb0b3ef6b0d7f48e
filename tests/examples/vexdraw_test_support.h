// Small helpers the vexdraw tests share: temporary files and points as
// scripts write them.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/types.h"

namespace vx::vexdraw::test_support {

// A point as a script writes it: "X Y".
inline std::string At(vx::plat::TPoint P) { return std::to_string(P.x) + " " + std::to_string(P.y); }

// A file name in the temporary folder, removed with the object.
class TempFile {
public:
  explicit TempFile(const std::string& Name)
      : FPath(std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + Name)) {
    std::filesystem::remove(FPath);
  }
  ~TempFile() { std::filesystem::remove(FPath); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  std::string Path() const { return FPath.string(); }

private:
  std::filesystem::path FPath;
};

}  // namespace vx::vexdraw::test_support
