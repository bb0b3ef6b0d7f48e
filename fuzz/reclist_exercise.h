// The record list's exercise: bytes are read as a record list image
// (Persist(pstLoad): record size, count, capacity, records); a list that
// reads is edited by commands taken from the bytes that follow, then written
// and read back, which must give the same records. Bad images may only raise
// the list error or a stream read error, and leave the list as it was.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "foundation/reclist.h"
#include "fuzz/exercise_common.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"

namespace vx::fuzz {

namespace reclist_detail {

using vx::TRecordList;
using namespace vx::plat;

// The list's records as bytes.
inline std::vector<std::uint8_t> Records(const TRecordList& list) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(list.Count()) * list.RecSize());
  for (std::int32_t i = 0; i < list.Count(); ++i)
    std::memcpy(bytes.data() + static_cast<std::size_t>(i) * list.RecSize(), list.Get(i), list.RecSize());
  return bytes;
}

// The most record bytes an edit asks for: records may be 64 KiB each, and
// the edits are to test the list, not the machine's memory.
inline constexpr std::int32_t kEditBytes = 64 * 1024;

// Edits the list with commands read from the stream until it runs dry:
// a command byte, then a 16-bit argument or two.
inline void Edit(TRecordList& list, TStream& commands) {
  std::vector<std::uint8_t> record(list.RecSize(), 0);
  const std::int32_t most = std::max<std::int32_t>(1, kEditBytes / list.RecSize());
  const auto small = [most](std::int16_t v) { return std::min<std::int32_t>(v & 0x3FF, most); };
  while (commands.Remaining() >= 5) {
    const auto op = commands.ReadValue<std::uint8_t>();
    const auto a = commands.ReadValue<std::int16_t>();
    const auto b = commands.ReadValue<std::int16_t>();
    std::memset(record.data(), op, record.size());
    try {
      switch (op % 10) {
        case 0:
          if (list.Count() < most) list.Add(record.data());
          break;
        case 1:
          if (list.Count() < most) list.Insert(a, record.data());
          break;
        case 2: list.Delete(a); break;
        case 3: list.Exchange(a, b); break;
        case 4: list.Move(a, b); break;
        case 5: list.SetCount(small(a)); break;
        case 6: list.SetCapacity(small(a)); break;
        case 7:  // a record of the list itself
          if (list.Count() < most) list.Add(list.Count() ? list.Get(list.Count() - 1) : record.data());
          break;
        case 8: Expect(list.IndexOf(record.data()) < list.Count(), "IndexOf answers an index of the list"); break;
        case 9: list.Clear(); break;
      }
    } catch (const EListError&) {
    }
    Expect(list.Count() >= 0 && list.Count() <= list.Capacity(), "the count stays within the capacity");
  }
}

}  // namespace reclist_detail

inline void ExerciseRecordList(std::span<const std::uint8_t> data) {
  using namespace reclist_detail;
  TMemoryStream stream;
  FillStream(stream, data);
  std::unique_ptr<TRecordList> list;
  try {
    list = std::make_unique<TRecordList>(stream);
  } catch (const EListError&) {
    return;
  } catch (const EReadError&) {
    return;
  }
  // A second image read into the same list: a bad one leaves it as it was.
  const std::vector<std::uint8_t> before = Records(*list);
  const std::uint16_t recSize = list->RecSize();
  const std::int64_t at = stream.GetPosition();
  try {
    list->Persist(&stream, vx::pstLoad);
  } catch (const EListError&) {
    Expect(Records(*list) == before && list->RecSize() == recSize, "a refused image leaves the list as it was");
    stream.SetPosition(at);
  } catch (const EReadError&) {
    Expect(Records(*list) == before && list->RecSize() == recSize, "a refused image leaves the list as it was");
    stream.SetPosition(at);
  }
  Edit(*list, stream);

  TMemoryStream saved;
  list->Persist(&saved, vx::pstSave);
  saved.SetPosition(0);
  TRecordList again(saved);
  Expect(again.RecSize() == list->RecSize() && Records(again) == Records(*list),
         "a saved list reads back with the same records");
  Expect(saved.Remaining() == 0, "reading a saved list takes all of its image");
}

}  // namespace vx::fuzz
