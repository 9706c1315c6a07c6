// Control-set records: the name, the 180 key-map records, the sequence map.
#include "model/control_set.h"
#include "model/owned_string.h"
#include "storage/config_records.h"
#include "storage/config_stream.h"

namespace {
// The smallest sequence record: a length of 0 and a bare action.
constexpr std::uint64_t MinSequenceRecord = 4 + 2;
// Sequences up to this many buttons are read in one step, while the longest
// such record lies ahead.
constexpr std::uint32_t ShortSequence = 16;
constexpr std::size_t ShortRecordAhead = 4 + ShortSequence + LongestFixedAction;
// And key-map records without strings.
constexpr std::size_t KeyRecordAhead = 2 + LongestFixedAction;
// How many sequence records ahead a save asks the memory for.
constexpr std::uint32_t PrefetchDistance = 16;
}  // namespace

#if defined(__GNUC__)
#define TOBRELFIN_PREFETCH(address) __builtin_prefetch(address)
#else
#define TOBRELFIN_PREFETCH(address) static_cast<void>(address)
#endif

namespace {
// Reads key-map records without strings from record `record` on, while the
// longest such record lies ahead. Returns the first record not read.
int ReadFixedKeyRecords(KeyMap& map, ConfigReader& file, int record) {
  const std::uint8_t* const start = file.Peek(0);
  if (start == nullptr) return record;
  const std::uint8_t* const last = start + file.Remaining();
  const std::uint8_t* at = start;
  for (; record < KeyMapSize && static_cast<std::size_t>(last - at) >= KeyRecordAhead; ++record) {
    const std::size_t size = FixedActionSize(at[3]);
    if (size == 0) break;
    if (KeyMapEntry* entry = map.GetEntry(at[0], at[1])) {
      entry->Action.Destroy();  // an earlier record may have named it too
      DecodeFixedAction(entry->Action, at + 2);
      entry->Button = at[0];
      entry->Event = at[1];
    }
    at += 2 + size;
  }
  file.Skip(static_cast<std::size_t>(at - start));
  return record;
}
}  // namespace

bool KeyMap::Read(ConfigReader& file, std::uint8_t version) {
  // Entries that no record names keep naming their own position, so that
  // writing the map back cannot pour them all onto button 0, Released.
  Reset();
  for (int record = 0; record < KeyMapSize && file.Good(); ++record) {
    // Away from the end of the file, records without strings go straight
    // from the bytes into their entries, as many in a row as there are; the
    // reading below gives the same, one at a time, and also handles strings
    // and a record the end cuts.
    record = ReadFixedKeyRecords(*this, file, record);
    if (record == KeyMapSize) break;
    std::uint8_t button = 0;
    std::uint8_t event = 0;
    file.ReadU8(button);
    file.ReadU8(event);
    ::Action action;
    ReadAction(action, file, version);
    if (!file.Good()) {
      // A record cut short is never stored.
      action.Destroy();
      if (file.AtEnd()) file.NoteEnd("its key map, record %d", record);
      break;
    }
    KeyMapEntry* entry = GetEntry(button, event);
    if (entry == nullptr) {
      // Names no entry: read to stay aligned, then dropped.
      action.Destroy();
      continue;
    }
    entry->Action.Destroy();
    entry->Action = action;  // takes the strings over
    entry->Button = button;
    entry->Event = event;
  }
  return !file.HasError();
}

bool KeyMap::Write(ConfigWriter& file) const {
  for (const KeyMapEntry& entry : Entries) {
    // A record without strings in one step.
    if (const std::size_t size = FixedActionSize(static_cast<std::uint8_t>(entry.Action.Type))) {
      std::uint8_t* at = file.Append(2 + size);
      if (at == nullptr) break;
      at[0] = entry.Button;
      at[1] = entry.Event;
      EncodeFixedAction(entry.Action, at + 2);
      continue;
    }
    file.WriteU8(entry.Button);
    file.WriteU8(entry.Event);
    WriteAction(entry.Action, file);
  }
  return !file.Failed();
}

namespace {
// The sequence count a map's header announces, and where it stands.
struct SequenceCount {
  std::uint32_t Count = 0;
  std::size_t Offset = 0;
};

// The sequence map's header: the timeout (from version 2 on), the suppress
// mode (from version 3 on), then the sequence count; the map of an older file
// takes the defaults of its day. False when the file ends inside it.
bool ReadSequenceMapHeader(SequenceMap& map, ConfigReader& file, std::uint8_t version, SequenceCount& count) {
  const auto cut = [&file] {
    if (file.AtEnd()) file.NoteEnd("its sequence map header");
    return false;
  };
  if (version < 2) {
    map.Timeout = DefaultSequenceTimeout;
  } else if (!file.ReadU32(map.Timeout) || !file.Good()) {
    return cut();
  }
  if (version < 3) {
    map.Suppress = SuppressMode::OnPartial;
  } else {
    std::uint8_t suppress = static_cast<std::uint8_t>(map.Suppress);
    file.ReadU8(suppress);
    if (!file.Good()) return cut();
    map.Suppress = static_cast<SuppressMode>(suppress);
  }
  count.Offset = file.Offset();
  file.ReadU32(count.Count);
  if (!file.Good()) return cut();
  return true;
}
}  // namespace

// The header, then `count` sequence records: a length, that many button
// codes, and an action record.
bool SequenceMap::Read(ConfigReader& file, std::uint8_t version) {
  SequenceCount header;
  if (!ReadSequenceMapHeader(*this, file, version, header)) return false;
  const std::uint32_t count = header.Count;
  const std::size_t countOffset = header.Offset;

  Clear();
  LastTick = 0;
  // A file cut short keeps the sequences it began; a count that no file
  // could hold is damage, and the set keeps none of what would follow it.
  if (file.NoFileHolds(count, MinSequenceRecord)) {
    file.Fail(countOffset, "its sequence count (%lu) is more than a file can hold", static_cast<unsigned long>(count));
    return false;
  }
  // A count the rest of the file cannot hold means the file was cut: room is
  // made for what it can hold, and the reading below stops at its end.
  // Room for exactly the sequences read, not twice as many as an append
  // would make: a large file has many maps, and appending is for editing.
  if (!Reserve(static_cast<std::int64_t>(file.ReservationFor(count, MinSequenceRecord)), false)) {
    file.Fail(countOffset, "memory ran out for its %lu sequences", static_cast<unsigned long>(count));
    return false;
  }
  if (count == 0) return true;

  // The shared storage of the buttons and flags grows in blocks of room for
  // all the sequences, guessed as two buttons each, but never beyond what
  // the rest of the file can hold.
  const std::uint64_t guess = 3 * static_cast<std::uint64_t>(count);
  const std::uint64_t most = 2 * static_cast<std::uint64_t>(file.Remaining()) + 1;
  const std::size_t reserve = static_cast<std::size_t>(guess < most ? guess : most);
  while (file.Good()) {
    // Away from the end of the file, short sequences whose actions have no
    // strings go straight from the bytes into their empty slots, as many in
    // a row as there are; the reading below gives the same, one at a time,
    // and also handles the rest.
    if (!ReadShortRun(file, count, reserve) || Count == count) break;
    if (!ReadOneSequence(file, version, count, reserve)) break;
  }
  if (file.HasError()) {
    // A set that failed here keeps no sequences.
    Clear();
    return false;
  }
  if (file.AtEnd())
    file.NoteEnd("sequence %lu of %lu", static_cast<unsigned long>(Count - 1), static_cast<unsigned long>(count));
  return true;
}

bool SequenceMap::ReadOneSequence(ConfigReader& file, std::uint8_t version, std::uint32_t count, std::size_t reserve) {
  if (file.Remaining() == 0) {
    // A sequence of which the file holds no byte is not made up.
    file.MeetEnd();
    file.NoteEnd("before sequence %lu of %lu", static_cast<unsigned long>(Count), static_cast<unsigned long>(count));
    return false;
  }
  if (Count == Capacity && !Reserve(static_cast<std::int64_t>(Count) + 1, true)) {
    file.Fail(file.Offset(), "memory ran out for sequence %lu", static_cast<unsigned long>(Count));
    return false;
  }
  // The sequence counts as present from here on, even if the file ends
  // inside it.
  Sequence& sequence = Items[Count];
  sequence = Sequence{};
  ++Count;
  const std::size_t lengthOffset = file.Offset();
  std::uint32_t length = 0;
  file.ReadU32(length);
  if (file.NoFileHolds(length, 1)) {
    file.Fail(lengthOffset, "the length of sequence %lu (%lu) is more than a file can hold",
              static_cast<unsigned long>(Count - 1), static_cast<unsigned long>(length));
    return false;
  }
  // Buttons cut off by the end of the file are not kept: the sequence stays
  // without buttons, as when its length itself is cut.
  const std::uint8_t* buttons = length > 0 ? file.ReadSpan(length) : nullptr;
  if (buttons != nullptr && !SetPooledButtons(Pool, sequence, buttons, length, reserve)) {
    file.Fail(lengthOffset, "memory ran out for sequence %lu", static_cast<unsigned long>(Count - 1));
    return false;
  }
  ReadAction(sequence.Action, file, version);
  return true;
}

bool SequenceMap::ReadShortRun(ConfigReader& file, std::uint32_t count, std::size_t reserve) {
  // The cursor, the count and the items are kept in locals: every byte
  // stored below could otherwise be taken to change them.
  const std::uint8_t* const start = file.Peek(0);
  if (start == nullptr) return true;
  const std::uint8_t* const last = start + file.Remaining();
  const std::uint8_t* at = start;
  Sequence* const items = Items;
  const std::uint32_t room = Capacity < count ? Capacity : count;
  std::uint32_t read = Count;
  bool stored = true;
  while (read < room && static_cast<std::size_t>(last - at) >= ShortRecordAhead) {
    const std::uint32_t length = LoadU32(at);
    if (length > ShortSequence) break;
    const std::size_t actionSize = FixedActionSize(at[4 + length + 1]);
    if (actionSize == 0) break;
    Sequence& sequence = items[read];
    if (length > 0 && !SetPooledButtons(Pool, sequence, at + 4, length, reserve)) {
      stored = false;
      break;
    }
    DecodeFixedAction(sequence.Action, at + 4 + length);
    ++read;
    at += 4 + length + actionSize;
  }
  Count = read;
  file.Skip(static_cast<std::size_t>(at - start));
  if (!stored) file.Fail(file.Offset(), "memory ran out for sequence %lu", static_cast<unsigned long>(read));
  return stored;
}

bool SequenceMap::Write(ConfigWriter& file) const {
  file.WriteU32(Timeout);
  file.WriteU8(static_cast<std::uint8_t>(Suppress));
  file.WriteU32(Count);
  for (std::uint32_t i = 0; i < Count; ++i) {
    const Sequence& sequence = Items[i];
    // A large configuration is far larger than the caches: ask for the
    // records a few steps ahead while this one is written.
    if (i + PrefetchDistance < Count) TOBRELFIN_PREFETCH(&Items[i + PrefetchDistance]);
    const std::size_t size = FixedActionSize(static_cast<std::uint8_t>(sequence.Action.Type));
    if (size > 0 && sequence.Length <= ShortSequence && (sequence.Length == 0 || sequence.Buttons != nullptr)) {
      // A short sequence whose action has no strings, in one step.
      std::uint8_t* at = file.Append(4 + sequence.Length + size);
      if (at == nullptr) break;
      StoreU32(at, sequence.Length);
      for (std::uint32_t b = 0; b < sequence.Length; ++b) at[4 + b] = sequence.Buttons[b];
      EncodeFixedAction(sequence.Action, at + 4 + sequence.Length);
      continue;
    }
    file.WriteU32(sequence.Length);
    if (sequence.Length > 0) file.Write(sequence.Buttons, sequence.Length);
    WriteAction(sequence.Action, file);
  }
  return !file.Failed();
}

bool ControlSet::Read(ConfigReader& file, std::uint8_t version) {
  ReleaseString(Name);
  Name = ReadString(file);
  if (file.HasError()) return false;
  if (file.AtEnd()) {
    file.NoteEnd("its name");
    return false;
  }
  if (!Keys.Read(file, version)) return false;
  return Sequences.Read(file, version);
}

bool ControlSet::Write(ConfigWriter& file) const {
  WriteString(Name, file);
  if (!Keys.Write(file)) return false;
  return Sequences.Write(file);
}
