// Metafile handles, files, validation, recording DCs and enumeration.
#include "platform/emf/enhmetafile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/core/unicode.h"
#include "platform/emf/emf_player_private.h"
#include "platform/emf/emf_recorder_private.h"
#include "platform/emf/emf_records_private.h"

namespace vx::plat {
namespace emf {
namespace {

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Live handles: a handle is the address of its entry's key object, looked up
// before use, so stale handles are recognised instead of followed.
struct Registry {
  // Every read or change of Live happens under this mutex: Register, Lookup, DeleteEnhMetaFile and
  // EnhMetaFileCount each take it for the whole of their map access.
  std::mutex Lock;
  // Maps each handle to the key object whose address it is, together with the file's bytes.
  // Erasing an entry frees the key object, so that address no longer answers a lookup. The bytes
  // are shared, so an owner that Lookup has already handed out keeps them alive after the erase.
  std::unordered_map<HENHMETAFILE, std::pair<std::unique_ptr<HENHMETAFILE__>, Bytes>> Live;
};

// A function-local static: it is built on first use, and the language makes that first
// construction thread-safe, so registration before any other use needs no extra setup.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The key object is allocated before the lock is taken, and its address becomes the handle. While
// the entry lives no other object can have that address, so a new handle never equals a live one.
// Several handles may share one byte vector, as CopyEnhMetaFileW does.
HENHMETAFILE Register(Bytes bytes) {
  auto key = std::make_unique<HENHMETAFILE__>();
  HENHMETAFILE handle = key.get();
  Registry& r = TheRegistry();
  std::lock_guard guard(r.Lock);
  r.Live.emplace(handle, std::make_pair(std::move(key), std::move(bytes)));
  return handle;
}

// Returns an owning copy of the bytes pointer taken under the lock. The caller can then read the
// bytes without the lock, even if another thread deletes the handle meanwhile. A null handle, or
// one not in the map, gives nullptr.
Bytes Lookup(HENHMETAFILE handle) {
  if (!handle) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard guard(r.Lock);
  auto it = r.Live.find(handle);
  return it == r.Live.end() ? nullptr : it->second.second;
}

// Every validation fault leaves as EInvalidGraphic with a common prefix; SetEnhMetaFileBits
// catches that type to turn bad data into a null handle.
[[noreturn]] void Fail(const std::string& what) { throw EInvalidGraphic("Invalid EMF: " + what); }

// Expects a terminated, non-null name; every caller checks for null before calling.
std::string Utf8Name(const WCHAR* fileName) { return StringToUtf8(std::u16string_view(fileName)); }

// The default reference: a 96-dpi screen.
DeviceDesc ScreenDevice() {
  // The fallback reference device, used when no usable reference DC is given; its millimetre sizes
  // follow from its pixels and dpi.
  DeviceDesc d;
  d.Width = 1920;
  d.Height = 1080;
  d.DpiX = d.DpiY = 96;
  d.WidthMM = 508;   // 1920 px at 96 dpi
  d.HeightMM = 286;  // 1080 px at 96 dpi, rounded
  d.Technology = DT_RASDISPLAY;
  return d;
}

// Takes a null reference, or one reporting a non-positive resolution, as no reference at all and
// falls back to the screen description.
DeviceDesc ReferenceDevice(HDC reference) {
  if (!reference || GetDeviceCaps(reference, HORZRES) <= 0 || GetDeviceCaps(reference, VERTRES) <= 0)
    return ScreenDevice();
  DeviceDesc d;
  d.Width = GetDeviceCaps(reference, HORZRES);
  d.Height = GetDeviceCaps(reference, VERTRES);
  // The dpi is held at 1 or more, so the millimetre derivations below never divide by zero.
  d.DpiX = std::max(GetDeviceCaps(reference, LOGPIXELSX), 1);
  d.DpiY = std::max(GetDeviceCaps(reference, LOGPIXELSY), 1);
  d.WidthMM = GetDeviceCaps(reference, HORZSIZE);
  d.HeightMM = GetDeviceCaps(reference, VERTSIZE);
  // A device reporting no physical size gets one derived from pixels and dpi, rounded: 1920 px at
  // 96 dpi gives 1920*25.4/96 = 508 mm. The max keeps the result at 1 mm or more.
  if (d.WidthMM <= 0) d.WidthMM = std::max(1, static_cast<int>(d.Width * 25.4 / d.DpiX + 0.5));
  if (d.HeightMM <= 0) d.HeightMM = std::max(1, static_cast<int>(d.Height * 25.4 / d.DpiY + 0.5));
  d.PhysicalWidth = GetDeviceCaps(reference, PHYSICALWIDTH);
  d.PhysicalHeight = GetDeviceCaps(reference, PHYSICALHEIGHT);
  d.PhysicalOffsetX = GetDeviceCaps(reference, PHYSICALOFFSETX);
  d.PhysicalOffsetY = GetDeviceCaps(reference, PHYSICALOFFSETY);
  d.Technology = GetDeviceCaps(reference, TECHNOLOGY);
  return d;
}

// The description as stored: up to and including the double terminator.
std::u16string DescriptionOf(const WCHAR* description) {
  // A null description is stored as nothing at all, so the recorded header carries no description.
  std::u16string out;
  if (!description) return out;
  constexpr std::size_t kMaxUnits = 4096;
  // Copies units up to and including the first pair of consecutive zeros, so "App\0Pic\0\0" is
  // kept whole. A single zero at index 0 does not end the scan. After 4096 units without that pair
  // the copy stops, and two zeros are appended, so the stored form always ends in a double
  // terminator.
  for (std::size_t i = 0; i < kMaxUnits; ++i) {
    out.push_back(description[i]);
    if (description[i] == 0 && i > 0 && description[i - 1] == 0) return out;
  }
  out.append(2, u'\0');
  return out;
}

// Writes all the bytes, then calls Commit. Any Exception from the stream propagates, and the
// callers turn it into a null handle.
void WriteFileAtomically(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
  TSafeFileStream file(fileName);
  file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  file.Commit();
}

// An 8-byte aligned copy of a record for a callback; create-wide-font
// records are widened to 332 bytes, zero filled.
const ENHMETARECORD* CallbackCopy(const RecordRef& ref, std::vector<std::uint64_t>& buffer) {
  // The uint64 buffer gives the copy 8-byte alignment, and its size is rounded up to whole 8-byte
  // words with the padding zeroed. A create-wide-font record shorter than kEmrExtCreateFontSize,
  // such as one of 104 bytes (kEmrCreateFontMinSize), is copied into a zeroed buffer of the full
  // size. Its nSize field at offset 4 is rewritten so that callbacks see the widened size. The
  // buffer is reused for each record, so the returned pointer stays valid only until the next
  // call.
  std::size_t size = ref.Size;
  const bool font = ref.Type == EMR_EXTCREATEFONTINDIRECTW && size < kEmrExtCreateFontSize;
  if (font) size = kEmrExtCreateFontSize;
  buffer.assign((size + 7) / 8, 0);
  std::memcpy(buffer.data(), ref.Data, ref.Size);
  if (font) {
    const auto widened = static_cast<std::uint32_t>(kEmrExtCreateFontSize);
    std::memcpy(reinterpret_cast<std::uint8_t*>(buffer.data()) + 4, &widened, 4);
  }
  return reinterpret_cast<const ENHMETARECORD*>(buffer.data());
}

// Walks the records of validated bytes; `visit` returns false to stop.
template <class Visit>
bool ForEachRecord(const std::vector<std::uint8_t>& bytes, Visit visit) {
  std::size_t offset = 0;
  while (offset + 8 <= bytes.size()) {
    RecordRef ref{bytes.data() + offset, LoadRecord<std::uint32_t>(bytes.data() + offset),
                  LoadRecord<std::uint32_t>(bytes.data() + offset + 4)};
    // The size checks keep the walk inside the vector: a size below 8 would never advance, and a
    // larger one would read past the end.
    if (ref.Size < 8 || ref.Size > bytes.size() - offset) return true;  // never for validated bytes
    // The walk returns false only when the visitor asks to stop.
    if (!visit(ref)) return false;
    // The end-of-file record is handed to the visitor before the walk stops, so callbacks see it.
    if (ref.Type == EMR_EOF) return true;
    offset += ref.Size;
  }
  return true;
}

// With a DC the records are both played and enumerated, which needs a destination rectangle.
// Without a DC they are only enumerated, with a table of null handles.
BOOL Enumerate(HDC dc, HENHMETAFILE metafile, const RecordCallback& callback, const RECT* dest) {
  const Bytes bytes = Lookup(metafile);
  if (!bytes || !callback) return FALSE;
  if (dc && !dest) return FALSE;
  std::unique_ptr<Playback> playback;
  std::vector<HGDIOBJ> readTable;
  HANDLETABLE* table = nullptr;
  // nHandles is a 16-bit header field. It is held at 1 or more, so the table always has entry 0.
  int handles = std::max<int>(LoadRecord<WORD>(bytes->data() + offsetof(ENHMETAHEADER, nHandles)), 1);
  if (dc) {
    // The playback builds its own handle table and count, and these replace the header's count for
    // the callback.
    playback = std::make_unique<Playback>(dc, *bytes, *dest);
    if (playback->Empty()) return FALSE;  // the picture has no place: nothing was drawn
    table = playback->Table();
    handles = static_cast<int>(playback->Handles());
  } else {
    // Without a DC the callback gets a HANDLETABLE view of a vector of null handles, sized from
    // the header.
    readTable.assign(static_cast<std::size_t>(handles), nullptr);
    table = reinterpret_cast<HANDLETABLE*>(readTable.data());
  }
  // One buffer serves every record, so each CallbackCopy overwrites the copy made for the record
  // before it.
  std::vector<std::uint64_t> buffer;
  const bool completed = ForEachRecord(*bytes, [&](const RecordRef& ref) {
    return callback(dc, table, CallbackCopy(ref, buffer), handles) != 0;
  });
  // TRUE when the walk reached the end-of-file record, FALSE when a callback returned 0.
  return completed ? TRUE : FALSE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Validation
// ---------------------------------------------------------------------------

void ValidateEnhMetaFile(std::span<const std::uint8_t> data) {
  // The size limit is checked before anything is read, then the minimum size for a header record.
  if (data.size() > kMaxMetafileBytes) Fail("larger than the 1 GiB limit");
  if (data.size() < kEmfHeaderBaseSize) Fail("data too short for a header (" + std::to_string(data.size()) + " bytes)");
  const std::uint8_t* p = data.data();
  // The data must start with a header record carrying the signature.
  if (LoadRecord<std::uint32_t>(p) != EMR_HEADER) Fail("the first record is not a header");
  const std::uint32_t headerSize = LoadRecord<std::uint32_t>(p + 4);
  if (LoadRecord<std::uint32_t>(p + offsetof(ENHMETAHEADER, dSignature)) != ENHMETA_SIGNATURE)
    Fail("wrong signature (not \" EMF\")");
  // The header record must hold at least the base fields, keep 4-byte alignment and lie inside the
  // data.
  if (headerSize < kEmfHeaderBaseSize || headerSize % 4 != 0 || headerSize > data.size())
    Fail("header record size " + std::to_string(headerSize) + " is not valid");
  const std::uint32_t nBytes = LoadRecord<std::uint32_t>(p + offsetof(ENHMETAHEADER, nBytes));
  // The header's byte count must equal the data size exactly, so cut-off data and data with
  // trailing bytes are both rejected.
  if (nBytes != data.size())
    Fail("the header's byte count (" + std::to_string(nBytes) + ") disagrees with the data (" +
         std::to_string(data.size()) + " bytes)");
  const std::uint32_t nDescription = LoadRecord<std::uint32_t>(p + offsetof(ENHMETAHEADER, nDescription));
  const std::uint32_t offDescription = LoadRecord<std::uint32_t>(p + offsetof(ENHMETAHEADER, offDescription));
  // The description count is in UTF-16 units and must fit between the end of the base fields and
  // the end of the header record. The product is widened to 64 bits so a huge count cannot wrap.
  // headerSize - offDescription cannot underflow, because offDescription > headerSize is tested
  // first. Example: headerSize 108 with offDescription 108 leaves no room, so any nonzero count
  // fails.
  if (nDescription != 0 && (offDescription < kEmfHeaderBaseSize || offDescription > headerSize ||
                            std::uint64_t{nDescription} * 2 > headerSize - offDescription))
    Fail("the description lies outside the header");
  // The object table size passed to CheckRecordLayout; the 16-bit field is held at 1 or more, so
  // an object number of 0 is never in range.
  const std::uint32_t handles = std::max<std::uint32_t>(LoadRecord<WORD>(p + offsetof(ENHMETAHEADER, nHandles)), 1);

  std::size_t offset = 0;
  std::uint64_t count = 0;
  // The current SaveDC nesting, kept only to enforce kMaxSaveDepth.
  std::int64_t depth = 0;
  bool sawEof = false;
  // Faults told only once the walk is over, so that a broken layout further
  // on is the one named: the first record of no known type, and the first
  // record of a fixed layout that is longer than it.
  std::string unknown;
  std::string oversized;
  // Walks every record from the header on, so each record passes CheckRecordLayout before the
  // bytes are accepted.
  while (offset < data.size()) {
    const std::size_t left = data.size() - offset;
    const std::string where = "record " + std::to_string(count + 1);
    // Fewer than 8 bytes cannot hold a type and a size.
    if (left < 8) Fail(where + " is cut off at the end of the data");
    const std::uint32_t type = LoadRecord<std::uint32_t>(p + offset);
    const std::uint32_t size = LoadRecord<std::uint32_t>(p + offset + 4);
    if (size < 8 || size % 4 != 0) Fail(where + " (" + RecordName(type) + ") has size " + std::to_string(size) + ", not a multiple of 4 of at least 8");
    if (size > left) Fail(where + " (" + RecordName(type) + ") runs past the end of the data");
    // Only the first record, when count is still 0, may be a header.
    if (count > 0 && type == EMR_HEADER) Fail(where + " is a second header");
    if (const char* fault = CheckRecordLayout(p + offset, size, handles))
      Fail(where + " (" + RecordName(type) + ") " + fault);
    // Only the first unknown type is kept; it is reported after the walk, so layout faults further
    // on take precedence.
    if (!IsKnownRecordType(type) && unknown.empty()) unknown = where + " (" + RecordName(type) + ") is of no known record type";
    if (const std::size_t fixed = FixedRecordSize(type); fixed != 0 && size > fixed && oversized.empty())
      oversized = where + " (" + RecordName(type) + ") is " + std::to_string(size) + " bytes long where its kind has " +
                  std::to_string(fixed);
    // Each SaveDC deepens the nesting, and going past kMaxSaveDepth fails at once.
    if (type == EMR_SAVEDC && ++depth > kMaxSaveDepth) Fail("more than " + std::to_string(kMaxSaveDepth) + " nested SaveDC records");
    if (type == EMR_RESTOREDC) {
      const std::int32_t n = LoadRecord<std::int32_t>(p + offset + 8);
      // A negative n restores relative to the current depth, floored at 0: depth 3 with n -1 gives
      // 2. A positive n names saved state n, leaving n-1 saves, clamped to 0..depth: depth 3 with
      // n 1 gives 0. n 0 also gives 0.
      depth = n < 0 ? std::max<std::int64_t>(depth + n, 0) : std::clamp<std::int64_t>(n - 1, 0, depth);
    }
    ++count;
    offset += size;
    // The end-of-file record ends the walk. The check below then requires it to be the last bytes
    // of the data.
    if (type == EMR_EOF) {
      sawEof = true;
      break;
    }
  }
  if (!sawEof) Fail("no end-of-file record");
  if (offset != data.size()) Fail("data follow the end-of-file record");
  // The header's record count is only a hint: writers get it wrong (often by
  // one), and the records themselves tell where the picture ends. But when a
  // record of a fixed layout is longer than that layout too, the records the
  // count misses are inside it: a damaged size swallowed them.
  const std::uint32_t nRecords = LoadRecord<std::uint32_t>(p + offsetof(ENHMETAHEADER, nRecords));
  // Unknown types are reported only after the structural checks above have all passed.
  if (!unknown.empty()) Fail(unknown);
  // Example: the header counts 50 records, 48 are found, and a polyline record runs longer than
  // its layout allows. The missing records are taken to lie inside it, and the file is rejected.
  if (nRecords > count && !oversized.empty())
    Fail(oversized + ", and the header counts " + std::to_string(nRecords) + " records where " +
         std::to_string(count) + " are found");
}

// Throws EInvalidGraphic for bad data. Otherwise it copies the bytes into a new shared vector, so
// the caller's span need not outlive the call.
HENHMETAFILE CreateEnhMetaFileFromBytes(std::span<const std::uint8_t> data) {
  ValidateEnhMetaFile(data);
  return Register(std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end()));
}

// The pointer is good only while the handle is live; an unknown or null handle gives nullptr.
const std::vector<std::uint8_t>* EnhMetaFileBytes(HENHMETAFILE metafile) {
  // The registry keeps the bytes alive until the handle is deleted.
  const Bytes bytes = Lookup(metafile);
  return bytes.get();
}

BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RecordCallback& callback, const RECT* dest) {
  return Enumerate(dc, metafile, callback, dest);
}

}  // namespace emf

// ---------------------------------------------------------------------------
// Recording
// ---------------------------------------------------------------------------

HDC CreateEnhMetaFileW(HDC reference, const WCHAR* fileName, const RECT* frame, const WCHAR* description) {
  // Collects everything the recorder needs: the reference device, the optional frame, the stored
  // description and the optional file name.
  emf::RecordingSetup setup;
  setup.Device = emf::ReferenceDevice(reference);
  if (frame) setup.Frame = *frame;
  setup.Description = emf::DescriptionOf(description);
  if (fileName) setup.FileName = fileName;
  DeviceDesc desc = setup.Device;
  // The DC gets no drawing surface; it carries the reference device's description for the
  // recorder.
  desc.Surface = SurfaceKind::None;
  HDC dc = CreateDeviceDC(desc);
  if (!dc) return nullptr;
  // raw keeps the recorder's address, because the unique_ptr itself is moved into the DC below.
  auto recorder = std::make_unique<emf::EmfRecorder>(std::move(setup));
  emf::EmfRecorder* raw = recorder.get();
  // If the DC does not take the recorder, the DC is deleted and no handle results.
  if (!SetDCRecorder(dc, std::move(recorder))) {
    DeleteDC(dc);
    return nullptr;
  }
  // Attach runs only after the DC has taken the recorder.
  raw->Attach(dc);
  return dc;
}

HENHMETAFILE CloseEnhMetaFile(HDC dc) {
  // Only DCs made by CreateEnhMetaFileW carry an EmfRecorder; other DCs give nullptr and are left
  // as they are.
  auto* recorder = dynamic_cast<emf::EmfRecorder*>(GetDCRecorder(dc));
  if (!recorder) return nullptr;
  // Finish and FileName are read before the recorder is detached and the DC deleted; the pointer
  // is not used after that.
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(recorder->Finish());
  const std::u16string fileName = recorder->FileName();
  SetDCRecorder(dc, nullptr);
  DeleteDC(dc);
  // If the file write throws, no handle is registered and nullptr is returned, but the DC is
  // already gone in either case.
  if (!fileName.empty()) {
    try {
      emf::WriteFileAtomically(StringToUtf8(fileName), *bytes);
    } catch (const Exception&) {
      return nullptr;
    }
  }
  return emf::Register(std::move(bytes));
}

// ---------------------------------------------------------------------------
// Handles and files
// ---------------------------------------------------------------------------

HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE source, const WCHAR* fileName) {
  // An unknown source handle gives nullptr before any file is touched.
  emf::Bytes bytes = emf::Lookup(source);
  if (!bytes) return nullptr;
  if (fileName) {
    try {
      emf::WriteFileAtomically(emf::Utf8Name(fileName), *bytes);
    } catch (const Exception&) {
      return nullptr;
    }
  }
  // The new handle has its own registry entry, so deleting either handle leaves the other one
  // working.
  return emf::Register(std::move(bytes));  // the bytes never change: copies share them
}

// Erasing under the lock returns 0 for an unknown or already deleted handle, so a second delete
// gives FALSE.
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  if (!metafile) return FALSE;
  emf::Registry& r = emf::TheRegistry();
  std::lock_guard guard(r.Lock);
  return r.Live.erase(metafile) ? TRUE : FALSE;
}

// With a null header pointer the call returns the size a full header needs. Otherwise it copies
// min(size, sizeof) bytes and returns that count.
UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header) {
  const emf::Bytes bytes = emf::Lookup(metafile);
  if (!bytes) return 0;
  if (!header) return sizeof(ENHMETAHEADER);
  // Only the fields the header holds: the others read 0, not the description.
  const ENHMETAHEADER h = emf::ReadEmfHeader(bytes->data());
  const UINT copied = std::min<UINT>(size, sizeof h);
  std::memcpy(header, &h, copied);
  return copied;
}

// A null data pointer asks for the size. A buffer smaller than the file gets nothing copied, and
// the call returns 0.
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* data) {
  const emf::Bytes bytes = emf::Lookup(metafile);
  if (!bytes) return 0;
  if (!data) return static_cast<UINT>(bytes->size());
  if (size < bytes->size()) return 0;
  std::memcpy(data, bytes->data(), bytes->size());
  return static_cast<UINT>(bytes->size());
}

// size counts bytes. Only validation faults (EInvalidGraphic) are caught and turned into nullptr.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  if (!data) return nullptr;
  try {
    return emf::CreateEnhMetaFileFromBytes(std::span<const std::uint8_t>(data, size));
  } catch (const EInvalidGraphic&) {
    return nullptr;
  }
}

// Every Exception, from opening, reading or validation, gives nullptr.
HENHMETAFILE GetEnhMetaFileW(const WCHAR* fileName) {
  if (!fileName) return nullptr;
  try {
    TFileStream file(emf::Utf8Name(fileName), fmOpenRead);
    const std::int64_t size = file.GetSize();
    // Empty files and files above the limit are refused before any buffer is allocated for them.
    if (size <= 0 || static_cast<std::uint64_t>(size) > emf::kMaxMetafileBytes) return nullptr;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.ReadBuffer(bytes.data(), size);
    return emf::CreateEnhMetaFileFromBytes(bytes);
  } catch (const Exception&) {
    return nullptr;
  }
}

// Counts are in UTF-16 units. A null buffer asks for the count. The copy takes min(size, n) units,
// so a short buffer receives a cut description without its terminators.
UINT GetEnhMetaFileDescriptionW(HENHMETAFILE metafile, UINT size, WCHAR* buffer) {
  const emf::Bytes bytes = emf::Lookup(metafile);
  if (!bytes) return 0;
  const auto n = LoadLE<std::uint32_t>(bytes->data() + offsetof(ENHMETAHEADER, nDescription));
  const auto off = LoadLE<std::uint32_t>(bytes->data() + offsetof(ENHMETAHEADER, offDescription));
  // The offset is read before this check but used only when n is nonzero; validation has already
  // placed a nonzero description inside the header.
  if (n == 0) return 0;
  if (!buffer) return n;
  const UINT copied = std::min<UINT>(size, n);
  std::memcpy(buffer, bytes->data() + off, std::size_t{copied} * sizeof(WCHAR));
  return copied;
}

// The number of live handles, read under the lock.
std::size_t EnhMetaFileCount() {
  emf::Registry& r = emf::TheRegistry();
  std::lock_guard guard(r.Lock);
  return r.Live.size();
}

// ---------------------------------------------------------------------------
// Playback and enumeration
// ---------------------------------------------------------------------------

BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* dest) {
  // Playback needs both a DC and a destination rectangle. The callback always returns 1, so the
  // walk goes to the end even when a single record fails to play.
  if (!dc || !dest) return FALSE;
  return emf::Enumerate(
      dc, metafile,
      [](HDC d, HANDLETABLE* table, const ENHMETARECORD* record, int handles) {
        PlayEnhMetaFileRecord(d, table, record, static_cast<UINT>(handles));
        return 1;
      },
      dest);
}

// Without a procedure there is nothing to call, so the call fails before any lookup.
BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC proc, void* data, const RECT* dest) {
  if (!proc) return FALSE;
  return emf::Enumerate(
      dc, metafile,
      [proc, data](HDC d, HANDLETABLE* table, const ENHMETARECORD* record, int handles) {
        // The callback's return value decides whether the walk goes on; 0 stops it.
        return proc(d, table, record, handles, data);
      },
      dest);
}

BOOL PlayEnhMetaFileRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, UINT handles) {
  // Each record's layout is checked against the caller's handle count before anything is played.
  if (!dc || !table || !record) return FALSE;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record);
  const std::uint32_t size = record->nSize;
  if (emf::CheckRecordLayout(bytes, size, handles) != nullptr) return FALSE;
  // When the table belongs to a playback already running on this DC, that playback plays the
  // record, so its objects and state carry over. Otherwise a temporary playback works on the
  // caller's table for this one record.
  if (emf::Playback* playback = emf::Playback::Find(dc, table)) return playback->Play(bytes, size) ? TRUE : FALSE;
  emf::Playback loose(dc, table, handles);
  return loose.Play(bytes, size) ? TRUE : FALSE;
}

}  // namespace vx::plat
