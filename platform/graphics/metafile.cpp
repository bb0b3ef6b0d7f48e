// TMetafile and TMetafileCanvas.
#include "platform/graphics/metafile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/byte_order.h"
#include "platform/core/exceptions.h"
#include "platform/emf/emf_format.h"
#include "platform/emf/wmf_convert.h"

namespace vx::plat {

VX_DEFINE_CLASS(TMetafile, TGraphic)
VX_DEFINE_CLASS(TMetafileCanvas, TCanvas)

namespace {

// 0.01 mm <-> pixels at 96 per inch (2540 / 96 = 26.46 units per pixel, so
// both directions round trip), rounded halves away from zero.
std::int32_t MMToPixels(std::int32_t mm) {
  // One inch, 2540, gives (243840 + 1270) / 2540 = 96 pixels; negative values round the same way,
  // mirrored.
  const std::int64_t v = std::int64_t{mm} * 96;
  return static_cast<std::int32_t>(v >= 0 ? (v + 1270) / 2540 : -((-v + 1270) / 2540));
}
std::int32_t PixelsToMM(std::int32_t px) {
  // 96 pixels give (243840 + 48) / 96 = 2540; 1 pixel gives 26, which converts back to 1.
  const std::int64_t v = std::int64_t{px} * 2540;
  return static_cast<std::int32_t>(v >= 0 ? (v + 48) / 96 : -((-v + 48) / 96));
}

std::uint32_t U32(const std::uint8_t* p) { return LoadLE<std::uint32_t>(p); }

bool SniffEmf(std::span<const std::uint8_t> head) {
  // An enhanced header needs at least 44 bytes: the record type is at offset 0 and the signature
  // at offset 40.
  return head.size() >= 44 && U32(head.data()) == EMR_HEADER && U32(head.data() + 40) == ENHMETA_SIGNATURE;
}

bool SniffWmf(std::span<const std::uint8_t> head) { return emf::LooksLikeWmf(head); }

// Registration runs during static initialisation; both formats load into TMetafile, and the
// sniffers decide which one a file is.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterFileFormat("emf", u"Enhanced Metafiles", TMetafile::StaticClass(), SniffEmf);
  RegisterFileFormat("wmf", u"Metafiles", TMetafile::StaticClass(), SniffWmf);
  return true;
}();

// Reads exactly `size` bytes or raises EInvalidGraphic (the stream is left
// where it was by the caller on failure).
std::vector<std::uint8_t> ReadExactly(TStream& stream, std::uint64_t size, const char* what) {
  // The size from the header is checked against the remaining data and a cap before anything is
  // allocated.
  if (size > static_cast<std::uint64_t>(stream.Remaining()) || size > emf::kMaxMetafileBytes)
    throw EInvalidGraphic(std::string("Invalid ") + what + ": the data end before the size the header gives");
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  stream.ReadBuffer(data.data(), static_cast<std::int64_t>(size));
  return data;
}

// The stream image of one metafile at the stream's position, as enhanced bytes.
std::vector<std::uint8_t> ReadImage(TStream& stream, bool& enhanced) {
  // Zero-filled, so a short read leaves zeros instead of stale bytes for the sniffers.
  std::uint8_t head[sizeof(ENHMETAHEADER)] = {};
  const std::int64_t start = stream.GetPosition();
  const auto got = static_cast<std::size_t>(stream.Read(head, static_cast<std::int32_t>(sizeof head)));
  // The peek is undone so the full image, header included, is read from the start.
  stream.SetPosition(start);
  const std::span<const std::uint8_t> peek(head, got);
  if (SniffEmf(peek)) {
    if (got < kEmfHeaderBaseSize) throw EInvalidGraphic("Invalid EMF: data too short for a header");
    // nBytes is the size of the whole enhanced image, header included.
    const std::uint32_t bytes = U32(head + offsetof(ENHMETAHEADER, nBytes));
    std::vector<std::uint8_t> data = ReadExactly(stream, bytes, "EMF");
    emf::ValidateEnhMetaFile(data);
    enhanced = true;
    return data;
  }
  if (emf::LooksLikeWmf(peek)) {
    const bool placeable = got >= 4 && U32(head) == WMF_PLACEABLE_KEY;
    const std::size_t base = placeable ? sizeof(WMFPLACEABLEHEADER) : 0;
    if (got < base + sizeof(WMFHEADER)) throw EInvalidGraphic("Invalid WMF: data too short for a header");
    // The header counts 16-bit words; the byte total is computed in 64 bits so a large count
    // cannot wrap.
    const std::uint64_t words = U32(head + base + offsetof(WMFHEADER, Size));
    std::vector<std::uint8_t> data = ReadExactly(stream, base + words * 2, "WMF");
    // An old-style image is held as enhanced bytes; enhanced = false records the source format so
    // SaveToStream writes it back that way.
    std::vector<std::uint8_t> converted = emf::WmfToEmf(data);
    enhanced = false;
    return converted;
  }
  throw EInvalidGraphic("Invalid metafile: the data are neither an enhanced nor an old-style metafile");
}

}  // namespace

TMetafile::TMetafile() = default;

TMetafile::~TMetafile() {
  if (FHandle) DeleteEnhMetaFile(FHandle);
}

bool TMetafile::GetEmpty() const { return FHandle == nullptr; }

std::int32_t TMetafile::GetWidth() const { return MMToPixels(FMMWidth); }
std::int32_t TMetafile::GetHeight() const { return MMToPixels(FMMHeight); }

// Pixels are stored as 0.01 mm, and the rounding makes GetWidth return the value set here.
void TMetafile::SetWidth(std::int32_t value) { SetMMWidth(PixelsToMM(value)); }
void TMetafile::SetHeight(std::int32_t value) { SetMMHeight(PixelsToMM(value)); }

void TMetafile::SetMMWidth(std::int32_t value) {
  if (value == FMMWidth) return;
  FMMWidth = value;
  Changed(this);
}

void TMetafile::SetMMHeight(std::int32_t value) {
  if (value == FMMHeight) return;
  FMMHeight = value;
  Changed(this);
}

void TMetafile::SetEnhanced(bool value) {
  if (value == FEnhanced) return;
  FEnhanced = value;
  Changed(this);
}

void TMetafile::TakeFrame() {
  ENHMETAHEADER h;
  // With no picture, or an unreadable header, the size is zero.
  if (!FHandle || GetEnhMetaFileHeader(FHandle, sizeof h, &h) == 0) {
    FMMWidth = FMMHeight = 0;
    return;
  }
  const auto extent = [](LONG from, LONG to) {
    // The difference is taken in 64 bits and clamped, so a reversed frame yields 0 and falls
    // through to the bounds below.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{to} - from, 0, INT32_MAX));
  };
  FMMWidth = extent(h.rclFrame.Left, h.rclFrame.Right);
  FMMHeight = extent(h.rclFrame.Top, h.rclFrame.Bottom);
  if (FMMWidth <= 0 || FMMHeight <= 0) {
    // No frame: the drawn bounds in pixels of the reference device.
    const auto toMM = [](std::int64_t px, LONG device, LONG micrometres, LONG mm) -> std::int32_t {
      // Per is 0.01 mm per device pixel: a 1920-pixel-wide device of 508000 micrometres gives
      // 50800 / 1920 = 26.46; without device sizes, 96 per inch is assumed.
      const long double per = device > 0 && micrometres > 0 ? micrometres / 10.0L / device
                              : device > 0 && mm > 0     ? mm * 100.0L / device
                                                         : 2540.0L / 96;
      return static_cast<std::int32_t>(std::clamp<long double>(std::round(px * per), 0, INT32_MAX));
    };
    // Bounds are inclusive, hence +1: left 0 and right 99 give 100 pixels, about 2646 units at
    // 26.46.
    FMMWidth = toMM(std::int64_t{h.rclBounds.Right} - h.rclBounds.Left + 1, h.szlDevice.cx, h.szlMicrometers.cx,
                    h.szlMillimeters.cx);
    FMMHeight = toMM(std::int64_t{h.rclBounds.Bottom} - h.rclBounds.Top + 1, h.szlDevice.cy, h.szlMicrometers.cy,
                     h.szlMillimeters.cy);
  }
}

void TMetafile::SetHandle(HENHMETAFILE value) {
  // Reassigning the same handle returns here, so the handle is never deleted and then kept.
  if (value == FHandle) return;
  if (FHandle) DeleteEnhMetaFile(FHandle);
  FHandle = value;
  // The size is taken before Changed so listeners see the new picture's size.
  TakeFrame();
  Changed(this);
}

HENHMETAFILE TMetafile::ReleaseHandle() {
  // The caller now owns the handle; it is cleared here without being deleted.
  HENHMETAFILE handle = FHandle;
  FHandle = nullptr;
  FMMWidth = FMMHeight = 0;
  Changed(this);
  return handle;
}

void TMetafile::Clear() {
  if (FHandle) DeleteEnhMetaFile(FHandle);
  FHandle = nullptr;
  FMMWidth = FMMHeight = 0;
  Changed(this);
}

String TMetafile::GetDescription() const {
  // A call with no buffer returns the length in characters; 0 means there is no description.
  const UINT length = GetEnhMetaFileDescriptionW(FHandle, 0, nullptr);
  if (length == 0) return {};
  String text(length, u'\0');
  GetEnhMetaFileDescriptionW(FHandle, length, text.data());
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

void TMetafile::Draw(TCanvas& canvas, const TRect& r) {
  if (!FHandle) return;
  PlayEnhMetaFile(canvas.GetHandle(), FHandle, &r);
}

void TMetafile::LoadFromStream(TStream& stream) {
  const std::int64_t start = stream.GetPosition();
  bool enhanced = true;
  HENHMETAFILE handle = nullptr;
  // On any failure the stream goes back to where it was and the current picture stays as it was.
  try {
    const std::vector<std::uint8_t> data = ReadImage(stream, enhanced);
    handle = emf::CreateEnhMetaFileFromBytes(data);
  } catch (...) {
    stream.SetPosition(start);
    throw;
  }
  // The old picture is deleted only once the new handle exists.
  if (FHandle) DeleteEnhMetaFile(FHandle);
  FHandle = handle;
  FEnhanced = enhanced;
  TakeFrame();
  Changed(this);
}

void TMetafile::SaveToStream(TStream& stream) {
  const std::vector<std::uint8_t>* bytes = emf::EnhMetaFileBytes(FHandle);
  if (!bytes) throw EInvalidGraphic("Cannot save an empty metafile");
  // An enhanced source is written back byte for byte; an old-style one is converted back to that
  // format.
  if (FEnhanced) {
    stream.WriteBuffer(bytes->data(), static_cast<std::int64_t>(bytes->size()));
    return;
  }
  const std::vector<std::uint8_t> wmf = emf::EmfToWmf(*bytes);
  stream.WriteBuffer(wmf.data(), static_cast<std::int64_t>(wmf.size()));
}

void TMetafile::Assign(const TPersistent* Source) {
  if (!Source) {
    Clear();
    return;
  }
  const auto* other = dynamic_cast<const TMetafile*>(Source);
  if (!other) {
    TGraphic::Assign(Source);
    return;
  }
  if (other == this) return;
  // The copy is made before the old handle is deleted; size and format come from the source rather
  // than being derived again.
  HENHMETAFILE copy = other->FHandle ? CopyEnhMetaFileW(other->FHandle, nullptr) : nullptr;
  if (FHandle) DeleteEnhMetaFile(FHandle);
  FHandle = copy;
  FMMWidth = other->FMMWidth;
  FMMHeight = other->FMMHeight;
  FEnhanced = other->FEnhanced;
  Changed(this);
}

// ---------------------------------------------------------------------------
// TMetafileCanvas
// ---------------------------------------------------------------------------

namespace {

HDC StartRecording(const TMetafile& metafile, HDC reference, const String& description) {
  // The frame is the current size in 0.01 mm; a zero size passes no frame, so the system derives
  // one from what is drawn.
  const RECT frame{0, 0, metafile.GetMMWidth(), metafile.GetMMHeight()};
  const bool sized = frame.Right > 0 && frame.Bottom > 0;
  HDC dc = CreateEnhMetaFileW(reference, nullptr, sized ? &frame : nullptr,
                              description.empty() ? nullptr : description.c_str());
  if (!dc) throw EInvalidGraphic("Cannot start recording a metafile");
  return dc;
}

// Two strings, each ending in a null, followed by one more null.
String Comment(const String& createdBy, const String& description) {
  String text = createdBy;
  text.push_back(u'\0');
  text += description;
  text.push_back(u'\0');
  text.push_back(u'\0');
  return text;
}

}  // namespace

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC referenceDevice) : FMetafile(metafile) {
  SetHandle(StartRecording(*metafile, referenceDevice, String()));
}

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC referenceDevice, const String& createdBy,
                                 const String& description)
    : FMetafile(metafile) {
  SetHandle(StartRecording(*metafile, referenceDevice, Comment(createdBy, description)));
}

TMetafileCanvas::~TMetafileCanvas() {
  // The recording context is captured before SetHandle(nullptr) detaches it from the canvas.
  HDC dc = HandleAllocated() ? GetHandle() : nullptr;
  SetHandle(nullptr);  // the canvas's objects leave the recording first
  if (!dc) return;
  // Closing ends the recording; the metafile takes the picture, and without a metafile the picture
  // is deleted.
  HENHMETAFILE picture = CloseEnhMetaFile(dc);
  if (picture && FMetafile) FMetafile->SetHandle(picture);
  else if (picture) DeleteEnhMetaFile(picture);
}

}  // namespace vx::plat
