// The configuration file's byte streams: a bounded reading cursor over the
// whole file held in memory, and a writer that collects the bytes to save.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__)
#define TOBRELFIN_PRINTF(format_index, first_argument) __attribute__((format(printf, format_index, first_argument)))
#else
#define TOBRELFIN_PRINTF(format_index, first_argument)
#endif

// Little-endian fields straight from bytes known to be there.
inline std::uint16_t LoadU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }
inline std::uint32_t LoadU32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

inline void StoreU16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void StoreU32(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
  at[2] = static_cast<std::uint8_t>(value >> 16);
  at[3] = static_cast<std::uint8_t>(value >> 24);
}

// Reads little-endian fields from a block of bytes. It behaves like a stdio
// stream at its end: a read that would run past the last byte reads nothing,
// leaves the caller's preset value, and sets the sticky end flag (reading
// exactly up to the last byte does not). A read past the end also uses up the
// remaining bytes, as fread would.
//
// A count or length larger than the rest of the file is a file cut short: the
// read of what it announces meets the end like any other. One that no file
// could hold (NoFileHolds) is damage, which the record's reader fails. Only what cannot be
// honoured at all (memory running out) sets the sticky error flag through
// Fail; after that nothing more is read. The first problem met is kept, with its
// byte offset, so that callers can say what went wrong.
class ConfigReader {
 public:
  ConfigReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  ConfigReader(const ConfigReader&) = delete;
  ConfigReader& operator=(const ConfigReader&) = delete;

  // Reads are inline: a large file is some hundred thousand small fields,
  // and a call for each would cost more than the reading itself.
  bool Read(void* out, std::size_t size) {
    const std::uint8_t* span = ReadSpan(size);
    if (span == nullptr) return false;
    if (size > 0) std::memcpy(out, span, size);
    return true;
  }
  // The next `size` bytes in place, or null (as Read fails); valid as long
  // as the block is.
  const std::uint8_t* ReadSpan(std::size_t size) {
    if (error_ || end_ || size > size_ - position_) return MeetEndWith(size);
    const std::uint8_t* span = data_ + position_;
    position_ += size;
    return span;
  }
  bool ReadU8(std::uint8_t& value) {
    const std::uint8_t* at = ReadSpan(1);
    if (at == nullptr) return false;
    value = at[0];
    return true;
  }
  bool ReadU16(std::uint16_t& value) {
    const std::uint8_t* at = ReadSpan(2);
    if (at == nullptr) return false;
    value = LoadU16(at);
    return true;
  }
  bool ReadI16(std::int16_t& value) {
    std::uint16_t raw;
    if (!ReadU16(raw)) return false;
    value = static_cast<std::int16_t>(raw);
    return true;
  }
  bool ReadU32(std::uint32_t& value) {
    const std::uint8_t* at = ReadSpan(4);
    if (at == nullptr) return false;
    value = LoadU32(at);
    return true;
  }
  bool ReadI32(std::int32_t& value) {
    std::uint32_t raw;
    if (!ReadU32(raw)) return false;
    value = static_cast<std::int32_t>(raw);
    return true;
  }

  // The next `size` bytes without reading them, or null when fewer remain
  // or reading has stopped. Skip(size) then reads them.
  const std::uint8_t* Peek(std::size_t size) const {
    return !error_ && !end_ && size <= size_ - position_ ? data_ + position_ : nullptr;
  }
  void Skip(std::size_t size) { position_ += size; }

  // Whether a whole string record (its length and characters) starts here.
  bool StringAhead() const;
  // Meets the end of the file here, as a read running past it would.
  void MeetEnd() { ReadSpan(Remaining() + 1); }

  bool AtEnd() const { return end_; }
  bool HasError() const { return error_; }
  bool Good() const { return !end_ && !error_; }
  std::size_t Offset() const { return position_; }
  std::size_t Remaining() const { return size_ - position_; }
  // How many of `count` records of at least `recordSize` bytes each to make
  // room for up front: no more than the rest of the file can begin. Bounds a
  // reservation only; reading goes on as far as the file does.
  std::uint64_t ReservationFor(std::uint64_t count, std::uint64_t recordSize) const;
  // Whether `count` records of at least `recordSize` bytes each could not
  // follow here in any file the reader takes (MaxConfigFileSize): such a
  // count or length is damage, not a file cut short.
  bool NoFileHolds(std::uint64_t count, std::uint64_t recordSize) const;

  // Sets the error flag and, if nothing was noted before, keeps the message
  // (printf style) and the offset of the offending field.
  void Fail(std::size_t offset, const char* format, ...) TOBRELFIN_PRINTF(3, 4);
  // Keeps, if nothing was noted before, where the end of the file was met
  // (e.g. "its key map, record 12"); the offset is that of the read that ran
  // past the end. Does not change the flags.
  void NoteEnd(const char* format, ...) TOBRELFIN_PRINTF(2, 3);
  // Keeps a remark that is no failure (first one wins like the others).
  void Remark(std::size_t offset, const char* format, ...) TOBRELFIN_PRINTF(3, 4);

  enum class ProblemKind : std::uint8_t { None, End, Error, Remark };
  ProblemKind Problem() const { return problem_; }
  const char* ProblemText() const { return text_; }
  std::size_t ProblemOffset() const { return problemOffset_; }

 private:
  // ReadSpan past the end, or after a problem: null, and the end is met.
  const std::uint8_t* MeetEndWith(std::size_t size);
  void Note(ProblemKind kind, std::size_t offset, const char* format, va_list arguments);

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  std::size_t endOffset_ = 0;  // where the read that met the end started
  bool end_ = false;
  bool error_ = false;
  ProblemKind problem_ = ProblemKind::None;
  std::size_t problemOffset_ = 0;
  char text_[128] = {};
};

// Collects little-endian fields in a growing block. Once memory runs out
// every later write fails too, so checking Failed() at the end is enough.
class ConfigWriter {
 public:
  ConfigWriter() = default;
  ~ConfigWriter();
  ConfigWriter(const ConfigWriter&) = delete;
  ConfigWriter& operator=(const ConfigWriter&) = delete;

  // Inline, as the reads: a large configuration is some hundred thousand
  // small fields.
  bool Write(const void* data, std::size_t size) {
    std::uint8_t* at = Append(size);
    if (at == nullptr) return false;
    if (size > 0) std::memcpy(at, data, size);
    return true;
  }
  // Room for the next `size` bytes, which the caller fills; null when memory
  // has run out (then the save fails).
  std::uint8_t* Append(std::size_t size) {
    if (failed_ || size > capacity_ - size_) return AppendGrowing(size);
    std::uint8_t* at = data_ + size_;
    size_ += size;
    return at;
  }
  bool WriteU8(std::uint8_t value) {
    std::uint8_t* at = Append(1);
    if (at == nullptr) return false;
    at[0] = value;
    return true;
  }
  bool WriteU16(std::uint16_t value) {
    std::uint8_t* at = Append(2);
    if (at == nullptr) return false;
    StoreU16(at, value);
    return true;
  }
  bool WriteI16(std::int16_t value) { return WriteU16(static_cast<std::uint16_t>(value)); }
  bool WriteU32(std::uint32_t value) {
    std::uint8_t* at = Append(4);
    if (at == nullptr) return false;
    StoreU32(at, value);
    return true;
  }
  bool WriteI32(std::int32_t value) { return WriteU32(static_cast<std::uint32_t>(value)); }
  // Makes room for `size` bytes in all, so that a save of about known size
  // grows the block once. Running out of memory here fails nothing: the
  // writes that then find no room do.
  void Reserve(std::size_t size);

  // For a value the format cannot hold: the whole save fails.
  void Fail() { failed_ = true; }
  bool Failed() const { return failed_; }
  // Refuses to grow past `size` bytes: the write that would pass it fails
  // everything, as memory running out does, and TooLarge() tells which.
  // Set before the first write.
  void LimitTo(std::size_t size) { limit_ = size; }
  bool TooLarge() const { return tooLarge_; }
  const std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  std::uint8_t* AppendGrowing(std::size_t size);
  // Room for `size` bytes in all; false, with nothing changed, when memory
  // runs out or the size is beyond reason.
  bool Grow(std::size_t size);

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  // The block never grows past the limit, so that the inline Append above
  // cannot pass it either.
  std::size_t limit_ = static_cast<std::size_t>(-1);
  bool failed_ = false;
  bool tooLarge_ = false;
};
