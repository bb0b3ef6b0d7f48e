// The persistence primitives of drawing objects (fields, strings, fonts,
// pens, brushes, pictures, link records) and the paste identity table.
#include "store/persistence.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/vxprocs.h"
#include "platform/core/byte_order.h"
#include "platform/core/exceptions.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/font.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/pen.h"
#include "platform/graphics/picture.h"
#include "store/file_header.h"

namespace vx::persist {

using vx::plat::EReadError;
using vx::plat::String;
using vx::plat::TStream;

namespace {

// Picks the ANSI reader for files of host versions before UnicodeHostVersion and the UTF-16 reader
// otherwise; the callers decide which, each by its own rule.
String ReadRecordString(TStream& Stream, bool Ansi) {
  return Ansi ? LoadStringAnsi(Stream) : LoadString_w(Stream);
}

}  // namespace

// Returns the stream when there is one. A missing stream raises EWriteError in the write modes and
// EReadError in every other mode. Callers test the mode first, so the connect modes never get
// here.
TStream& RequireStream(TStream* Stream, TPstMode Mode) {
  if (Stream) return *Stream;
  if (IsWriteMode(Mode)) throw vx::plat::EWriteError("Stream write error: no stream to write the drawing data to");
  throw EReadError("Stream read error: no stream to read the drawing data from");
}

// Compares against what the stream still holds. With 10 bytes left, a font record raises "a font
// record needs 16 bytes, but the stream holds only 10". Bytes is 64-bit, so a stored Int32 length
// up to INT32_MAX compares without overflow.
void RequireBytes(TStream& Stream, std::int64_t Bytes, const char* What) {
  if (Bytes > Stream.Remaining())
    throw EReadError("Stream read error: " + std::string(What) + " needs " + std::to_string(Bytes) +
                     " bytes, but the stream holds only " + std::to_string(Stream.Remaining()));
}

// A Size of zero or below does nothing in any mode and needs no stream. The bytes travel exactly
// as they lie in memory, with no byte-order conversion.
void RegisterData(TStream* Stream, void* Data, std::int32_t Size, TPstMode Mode) {
  if (Size <= 0) return;
  if (IsWriteMode(Mode)) {
    RequireStream(Stream, Mode).WriteBuffer(Data, Size);
  } else if (IsReadMode(Mode)) {
    TStream& s = RequireStream(Stream, Mode);
    RequireBytes(s, Size, "a data block");
    s.ReadBuffer(Data, Size);
  }
}

// Writing always uses SaveString. Only pstLoad reads the ANSI form of files before
// UnicodeHostVersion; pstPaste always reads UTF-16.
void RegisterString(TStream* Stream, String& S, TPstMode Mode) {
  if (IsWriteMode(Mode)) {
    SaveString(RequireStream(Stream, Mode), S);
  } else if (IsReadMode(Mode)) {
    const bool ansi = Mode == pstLoad && bdsFileVersionBefore(UnicodeHostVersion);
    S = ReadRecordString(RequireStream(Stream, Mode), ansi);
  }
}

// The stored count leaves out the terminator, but the write includes it: a 3-character text writes
// the count 3 and then 8 bytes.
void RegisterPChar(TStream* Stream, char16_t*& P, TPstMode Mode) {
  if (IsWriteMode(Mode)) {
    TStream& s = RequireStream(Stream, Mode);
    const std::int32_t n = P ? static_cast<std::int32_t>(std::char_traits<char16_t>::length(P)) : 0;
    s.WriteValue<std::int32_t>(n);
    // An empty text is written like none: a reader of a zero count reads no
    // characters, so a lone terminator would be left in the stream.
    if (n > 0) s.WriteBuffer(P, (static_cast<std::int64_t>(n) + 1) * 2);
    return;
  }
  if (!IsReadMode(Mode)) return;
  TStream& s = RequireStream(Stream, Mode);
  const std::int32_t n = s.ReadValue<std::int32_t>();
  // A count of 0 or below reads nothing more and keeps the old block in P.
  if (n < 1) return;
  // Unlike RegisterString, the file version decides here in paste mode too.
  const bool ansi = bdsFileVersionBefore(UnicodeHostVersion);
  const std::int64_t units = static_cast<std::int64_t>(n) + 1;
  // The terminator is included in the check: n = 3 needs 4 bytes as ANSI and 8 as UTF-16. The
  // check comes before the allocation, so a huge count fails without allocating.
  RequireBytes(s, ansi ? units : units * 2, "a text");
  std::unique_ptr<char16_t[]> block(new char16_t[static_cast<std::size_t>(units)]);
  if (ansi) {
    StreamReadAnsiString(s, block.get(), n);
  } else {
    s.ReadBuffer(block.get(), units * 2);
    block[static_cast<std::size_t>(n)] = 0;  // whatever the stored terminator was
  }
  // The old block is released only after the new one is complete, so a read that raises leaves P
  // as it was.
  delete[] P;
  P = block.release();
}

// The 16-byte record is little-endian: colour at 0, height at 4, pitch at 8, style bits at 9,
// charset at 10, and zero in bytes 11 to 15. The name follows as a separate string.
void RegisterFont(TStream* Stream, vx::plat::TFont& F, TPstMode Mode) {
  if (IsWriteMode(Mode)) {
    TStream& s = RequireStream(Stream, Mode);
    std::array<std::uint8_t, 16> rec{};
    vx::plat::StoreLE<std::uint32_t>(&rec[0], static_cast<std::uint32_t>(F.GetColor()));
    vx::plat::StoreLE<std::uint32_t>(&rec[4], static_cast<std::uint32_t>(F.GetHeight()));
    rec[8] = static_cast<std::uint8_t>(F.GetPitch());
    rec[9] = static_cast<std::uint8_t>(F.GetStyle().Bits());
    rec[10] = F.GetCharset();
    s.WriteBuffer(rec.data(), static_cast<std::int64_t>(rec.size()));
    SaveString(s, F.GetName());
    return;
  }
  if (!IsReadMode(Mode)) return;
  TStream& s = RequireStream(Stream, Mode);
  RequireBytes(s, 16, "a font record");
  std::array<std::uint8_t, 16> rec{};
  s.ReadBuffer(rec.data(), static_cast<std::int64_t>(rec.size()));
  // The pitch is checked and the name is read before any setter runs, so a bad record or a short
  // name leaves F untouched.
  if (rec[8] > vx::plat::fpFixed)
    throw EReadError("Invalid drawing data: font pitch " + std::to_string(rec[8]) + " is not 0, 1 or 2");
  const String name = ReadRecordString(s, bdsFileVersionBefore(UnicodeHostVersion));
  F.SetName(name);
  F.SetCharset(rec[10]);
  F.SetColor(static_cast<vx::plat::TColor>(vx::plat::LoadLE<std::uint32_t>(&rec[0])));
  F.SetHeight(static_cast<std::int32_t>(vx::plat::LoadLE<std::uint32_t>(&rec[4])));
  F.SetPitch(static_cast<vx::plat::TFontPitch>(rec[8]));
  F.SetStyle(vx::plat::TFontStyles::FromBits(rec[9]));
}

// The 12-byte record holds the colour at 0, the mode at 4 and the style at 5, zero in bytes 6 and
// 7, and the width at 8, all little-endian.
void RegisterPen(TStream* Stream, vx::plat::TPen& P, TPstMode Mode) {
  if (IsWriteMode(Mode)) {
    std::array<std::uint8_t, 12> rec{};
    vx::plat::StoreLE<std::uint32_t>(&rec[0], static_cast<std::uint32_t>(P.GetColor()));
    rec[4] = static_cast<std::uint8_t>(P.GetMode());
    rec[5] = static_cast<std::uint8_t>(P.GetStyle());
    vx::plat::StoreLE<std::uint32_t>(&rec[8], static_cast<std::uint32_t>(P.GetWidth()));
    RequireStream(Stream, Mode).WriteBuffer(rec.data(), static_cast<std::int64_t>(rec.size()));
    return;
  }
  if (!IsReadMode(Mode)) return;
  TStream& s = RequireStream(Stream, Mode);
  RequireBytes(s, 12, "a pen record");
  std::array<std::uint8_t, 12> rec{};
  s.ReadBuffer(rec.data(), static_cast<std::int64_t>(rec.size()));
  // Both ordinals are checked before any setter runs, so a rejected record leaves P unchanged.
  if (rec[4] > vx::plat::pmNotXor)
    throw EReadError("Invalid drawing data: pen mode " + std::to_string(rec[4]) + " is not 0 to 15");
  if (rec[5] > vx::plat::psAlternate)
    throw EReadError("Invalid drawing data: pen style " + std::to_string(rec[5]) + " is not 0 to 8");
  P.SetColor(static_cast<vx::plat::TColor>(vx::plat::LoadLE<std::uint32_t>(&rec[0])));
  P.SetMode(static_cast<vx::plat::TPenMode>(rec[4]));
  P.SetStyle(static_cast<vx::plat::TPenStyle>(rec[5]));
  P.SetWidth(static_cast<std::int32_t>(vx::plat::LoadLE<std::uint32_t>(&rec[8])));
}

// The 8-byte record holds the colour at 0 and the style at 4; bytes 5 to 7 are zero.
void RegisterBrush(TStream* Stream, vx::plat::TBrush& B, TPstMode Mode) {
  if (IsWriteMode(Mode)) {
    std::array<std::uint8_t, 8> rec{};
    vx::plat::StoreLE<std::uint32_t>(&rec[0], static_cast<std::uint32_t>(B.GetColor()));
    rec[4] = static_cast<std::uint8_t>(B.GetStyle());
    RequireStream(Stream, Mode).WriteBuffer(rec.data(), static_cast<std::int64_t>(rec.size()));
    return;
  }
  if (!IsReadMode(Mode)) return;
  TStream& s = RequireStream(Stream, Mode);
  RequireBytes(s, 8, "a brush record");
  std::array<std::uint8_t, 8> rec{};
  s.ReadBuffer(rec.data(), static_cast<std::int64_t>(rec.size()));
  if (rec[4] > vx::plat::bsDiagCross)
    throw EReadError("Invalid drawing data: brush style " + std::to_string(rec[4]) + " is not 0 to 7");
  B.SetColor(static_cast<vx::plat::TColor>(vx::plat::LoadLE<std::uint32_t>(&rec[0])));
  B.SetStyle(static_cast<vx::plat::TBrushStyle>(rec[4]));
}

namespace {

// These values are written as a UInt16 ahead of each picture, so they belong to the file layout.
enum TPictureKind : std::uint16_t { pkBitmap = 1, pkIcon = 2, pkMetafile = 3 };

// Metafile and icon are tested by class; every other graphic is tagged as a bitmap.
TPictureKind KindOf(const vx::plat::TGraphic& G) {
  if (G.Is<vx::plat::TMetafile>()) return pkMetafile;
  if (G.Is<vx::plat::TIcon>()) return pkIcon;
  return pkBitmap;
}

// Bitmaps and icons get no length prefix, so the reader depends on their own loaders to take
// exactly their bytes. Only metafiles are framed by a length.
void WritePicture(TStream& s, vx::plat::TPicture& Pic) {
  vx::plat::TGraphic* graphic = Pic.GetGraphic();
  if (!graphic || graphic->GetEmpty())
    throw vx::plat::EInvalidGraphic("Cannot save an empty picture into a drawing");
  const TPictureKind kind = KindOf(*graphic);
  s.WriteValue<std::uint16_t>(kind);
  if (kind != pkMetafile) {
    graphic->SaveToStream(s);
    return;
  }
  // The length is known only once the image is written: patch it afterwards.
  const std::int64_t lengthAt = s.GetPosition();
  // Placeholder that is overwritten once the image size is known; it needs a seekable stream.
  s.WriteValue<std::int32_t>(0);
  graphic->SaveToStream(s);
  const std::int64_t end = s.GetPosition();
  // The 4 bytes of the placeholder are left out. If the placeholder sits at 100 and the image ends
  // at 1304, the length is 1304 - 100 - 4 = 1200.
  const std::int64_t length = end - lengthAt - 4;
  if (length > INT32_MAX) throw vx::plat::EWriteError("Stream write error: the metafile is too large for a drawing");
  // Seeks back to the placeholder, overwrites it, and then returns to the end so later fields
  // follow the image.
  s.SetPosition(lengthAt);
  s.WriteValue<std::int32_t>(static_cast<std::int32_t>(length));
  s.SetPosition(end);
}

// Returns a graphic the caller owns. An unknown kind, a bad length or a failing loader raises
// before anything is returned.
std::unique_ptr<vx::plat::TGraphic> ReadPictureGraphic(TStream& s, std::uint16_t kind) {
  switch (kind) {
    case pkBitmap: {
      auto bitmap = std::make_unique<vx::plat::TBitmap>();
      bitmap->LoadFromStream(s);
      return bitmap;
    }
    case pkIcon: {
      auto icon = std::make_unique<vx::plat::TIcon>();
      icon->LoadFromStream(s);
      return icon;
    }
    case pkMetafile: {
      RequireBytes(s, 4, "a metafile length");
      const std::int32_t length = s.ReadValue<std::int32_t>();
      if (length < 0)
        throw vx::plat::EInvalidGraphic("Invalid picture in drawing: negative metafile length " +
                                        std::to_string(length));
      // Checked before SetSize, so a damaged length cannot allocate more than the stream holds.
      RequireBytes(s, length, "a metafile picture");
      // The metafile loads from a buffer of exactly length bytes, so its loader cannot run into
      // the fields that follow.
      vx::plat::TMemoryStream buffer;
      buffer.SetSize(length);
      // A zero length skips the read; the metafile loader then sees an empty stream.
      if (length > 0) s.ReadBuffer(buffer.Memory(), length);
      buffer.SetPosition(0);
      auto metafile = std::make_unique<vx::plat::TMetafile>();
      metafile->LoadFromStream(buffer);
      return metafile;
    }
    default:
      throw vx::plat::EInvalidGraphic("Invalid picture in drawing: unknown picture kind " + std::to_string(kind) +
                                      " (1 bitmap, 2 icon, 3 metafile)");
  }
}

}  // namespace

void RegisterPicture(TStream* Stream, vx::plat::TPicture& Pic, TPstMode Mode) {
  if (IsWriteMode(Mode)) {
    WritePicture(RequireStream(Stream, Mode), Pic);
    return;
  }
  if (!IsReadMode(Mode)) return;
  TStream& s = RequireStream(Stream, Mode);
  // The kind is read only after the 2 bytes are known to be there; each kind's own bytes are
  // checked or consumed inside ReadPictureGraphic.
  RequireBytes(s, 2, "a picture record");
  const auto kind = s.ReadValue<std::uint16_t>();
  // The picture changes only once the whole image has been read.
  std::unique_ptr<vx::plat::TGraphic> graphic = ReadPictureGraphic(s, kind);
  Pic.SetGraphic(graphic.get());
}

// A null target writes eight zero bytes, which IsNilLink reads as no link. Bytes 4 to 7 are always
// written as zero, even when there is a target.
void WriteLinkRecord(TStream& Stream, const TContype* Target) {
  std::array<std::uint8_t, 8> rec{};
  if (Target) {
    vx::plat::StoreLE<std::int16_t>(&rec[0], Target->ConType);
    vx::plat::StoreLE<std::uint16_t>(&rec[2], Target->ConID);
  }
  Stream.WriteBuffer(rec.data(), static_cast<std::int64_t>(rec.size()));
}

// The reserved bytes 4 to 7 come back as the Int32 third field, whatever they hold.
TContype ReadLinkRecord(TStream& Stream) {
  RequireBytes(Stream, 8, "a link record");
  std::array<std::uint8_t, 8> rec{};
  Stream.ReadBuffer(rec.data(), static_cast<std::int64_t>(rec.size()));
  return TContype{vx::plat::LoadLE<std::int16_t>(&rec[0]), vx::plat::LoadLE<std::uint16_t>(&rec[2]),
                  vx::plat::LoadLE<std::int32_t>(&rec[4])};
}

// A linear scan in which the first match wins, so a later duplicate of the same pair is never
// found. Tables whose records are shorter than 6 bytes are treated as absent, because the three
// fields span 6 bytes.
bool FindPasteRecord(std::int16_t ClassNr, std::uint16_t StoredID, TPasteRecord& Found) {
  if (!PasteTable || PasteTable->RecSize() < 6) return false;
  for (std::int32_t i = 0; i < PasteTable->Count(); ++i) {
    const auto* rec = static_cast<const std::uint8_t*>(PasteTable->Get(i));
    const TPasteRecord r{vx::plat::LoadLE<std::int16_t>(rec), vx::plat::LoadLE<std::uint16_t>(rec + 2),
                         vx::plat::LoadLE<std::uint16_t>(rec + 4)};
    if (r.ClassNr == ClassNr && r.StoredID == StoredID) {
      Found = r;
      return true;
    }
  }
  return false;
}

void AddPasteRecord(const TPasteRecord& Record) {
  if (!PasteTable) return;
  // The buffer is the table's record size (at least 6 bytes), and every byte past the three fields
  // is zero.
  std::vector<std::uint8_t> rec(std::max<std::size_t>(PasteTable->RecSize(), 6), 0);
  vx::plat::StoreLE<std::int16_t>(&rec[0], Record.ClassNr);
  vx::plat::StoreLE<std::uint16_t>(&rec[2], Record.StoredID);
  vx::plat::StoreLE<std::uint16_t>(&rec[4], Record.NewID);
  // Nothing checks for duplicates; FindPasteRecord returns the earliest record of a pair.
  PasteTable->Add(rec.data());
}

}  // namespace vx::persist
