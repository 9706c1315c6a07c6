/*
 * Handles the slow paths of a bounded byte reader and a growing byte writer. A read that does not
 * fit, or comes after reading has stopped, lands in MeetEndWith, and the caller can then add
 * context through NoteEnd. NoteEnd, Fail and Remark share one message slot, filled by Note. A
 * write that finds no room goes through AppendGrowing, which checks the limit before Grow enlarges
 * the block.
 */
#include "storage/config_stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "storage/config_load.h"

const std::uint8_t* ConfigReader::MeetEndWith(std::size_t size) {
  if (error_ || end_) return nullptr;
  if (size > Remaining()) {
    // Saved before the position jumps to the end, because NoteEnd reports where the failed read
    // began.
    endOffset_ = position_;
    position_ = size_;
    end_ = true;
  }
  return nullptr;
}

bool ConfigReader::StringAhead() const {
  if (Remaining() < 4) return false;
  const std::uint8_t* at = data_ + position_;
  const std::int32_t length =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                                (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24));
  // The sign is tested first: cast to unsigned, a length of -1 would look enormous.
  return length <= 0 || static_cast<std::uint64_t>(length) <= Remaining() - 4;
}

std::uint64_t ConfigReader::ReservationFor(std::uint64_t count, std::uint64_t recordSize) const {
  if (recordSize == 0) return count;
  // Every whole record takes recordSize bytes; one more may start and be cut.
  const std::uint64_t most = Remaining() / recordSize + 1;
  // With 100 bytes left and 12-byte records, most is 8 + 1 = 9, so a count of 1000 gives 9 and a
  // count of 5 stays 5.
  return count < most ? count : most;
}

bool ConfigReader::NoFileHolds(std::uint64_t count, std::uint64_t recordSize) const {
  const std::uint64_t room = position_ < MaxConfigFileSize ? MaxConfigFileSize - position_ : 0;
  // Divided, not multiplied: a count near 2^32 times a record must not wrap.
  return recordSize != 0 && count > room / recordSize;
}

void ConfigReader::Note(ProblemKind kind, std::size_t offset, const char* format, va_list arguments) {
  // The first problem wins; a remark gives way to a real problem.
  if (problem_ != ProblemKind::None && (problem_ != ProblemKind::Remark || kind == ProblemKind::Remark)) return;
  problem_ = kind;
  problemOffset_ = offset;
  std::vsnprintf(text_, sizeof text_, format, arguments);
}

void ConfigReader::Fail(std::size_t offset, const char* format, ...) {
  error_ = true;
  va_list arguments;
  va_start(arguments, format);
  Note(ProblemKind::Error, offset, format, arguments);
  va_end(arguments);
}

void ConfigReader::NoteEnd(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Note(ProblemKind::End, endOffset_, format, arguments);
  va_end(arguments);
}

void ConfigReader::Remark(std::size_t offset, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Note(ProblemKind::Remark, offset, format, arguments);
  va_end(arguments);
}

ConfigWriter::~ConfigWriter() { delete[] data_; }

std::uint8_t* ConfigWriter::AppendGrowing(std::size_t size) {
  if (failed_) return nullptr;
  // Subtracting keeps the test from wrapping, and passing it means size_ + size below cannot wrap
  // either.
  if (size > limit_ - size_) {
    failed_ = tooLarge_ = true;
    return nullptr;
  }
  if (!Grow(size_ + size)) {
    failed_ = true;
    return nullptr;
  }
  std::uint8_t* at = data_ + size_;
  size_ += size;
  return at;
}

void ConfigWriter::Reserve(std::size_t size) {
  if (!failed_) Grow(size < limit_ ? size : limit_);
}

bool ConfigWriter::Grow(std::size_t size) {
  if (size <= capacity_) return true;
  constexpr std::size_t limit = std::numeric_limits<std::size_t>::max() / 2;
  // Doubling starts only from a capacity below size, so with size at most half the range it cannot
  // overflow.
  if (size > limit) return false;
  std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
  while (capacity < size) capacity *= 2;
  // Both callers keep size within limit_, so the clamped block still fits: for size 9000 and limit
  // 10000, 4096 doubles to 16384 and is cut to 10000.
  if (capacity > limit_) capacity = limit_;
  std::uint8_t* grown = new (std::nothrow) std::uint8_t[capacity];
  if (grown == nullptr) return false;
  if (size_ > 0) std::memcpy(grown, data_, size_);
  delete[] data_;
  data_ = grown;
  capacity_ = capacity;
  return true;
}
