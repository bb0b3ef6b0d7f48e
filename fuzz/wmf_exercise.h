// The old-style metafile exercise: bytes that look like a WMF file are
// converted to an enhanced metafile, which must then be sound; it is played
// and written back as in the enhanced exercise.
#pragma once

#include <span>
#include <vector>

#include "fuzz/emf_exercise.h"
#include "platform/emf/wmf_convert.h"

namespace vx::fuzz {

inline void ExerciseWmf(std::span<const std::uint8_t> data) {
  using namespace emf_detail;
  if (!emf::LooksLikeWmf(data)) return;
  std::vector<std::uint8_t> converted;
  try {
    converted = emf::WmfToEmf(data);
  } catch (const EInvalidGraphic&) {
    return;
  }
  // What the converter writes is checked like any file, and must pass.
  HENHMETAFILE handle = nullptr;
  try {
    handle = emf::CreateEnhMetaFileFromBytes(converted);
  } catch (const EInvalidGraphic& e) {
    throw TBrokenPromise("a converted WMF is a sound EMF: " + e.Message());
  }
  DeleteEnhMetaFile(handle);

  TMemoryStream stream;
  FillStream(stream, data);
  TMetafile picture;
  picture.LoadFromStream(stream);  // the same conversion: it cannot fail now
  Expect(!picture.GetEnhanced(), "a WMF file loads as an old-style picture");
  PlayEveryWay(picture);
  WriteOldStyle(picture);
}

}  // namespace vx::fuzz
