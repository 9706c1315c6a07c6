// Builds configuration files byte by byte, independently of the writer, so
// that tests state the format itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

class FileBytes {
 public:
  std::vector<std::uint8_t> Data;

  FileBytes& U8(std::uint8_t value) {
    Data.push_back(value);
    return *this;
  }
  FileBytes& U16(std::uint16_t value) { return U8(value & 0xFF).U8(value >> 8); }
  FileBytes& U32(std::uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
  FileBytes& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
  FileBytes& Raw(const char* text) {
    Data.insert(Data.end(), text, text + std::strlen(text));
    return *this;
  }
  // A string record: the length, then the characters.
  FileBytes& Text(const char* text) { return I32(static_cast<std::int32_t>(std::strlen(text))).Raw(text); }
  FileBytes& Bytes(const FileBytes& other) {
    Data.insert(Data.end(), other.Data.begin(), other.Data.end());
    return *this;
  }

  // Action records: flags byte first, then the type byte.
  FileBytes& NoAction(std::uint8_t flags = 0) { return U8(flags).U8(0); }
  FileBytes& Keyboard(std::uint8_t flags, std::uint8_t key, std::uint8_t modifiers, std::uint8_t stroke) {
    return U8(flags).U8(2).U8(key).U8(modifiers).U8(stroke);
  }
  FileBytes& Program(std::uint8_t flags, const char* program, const char* parameters, const char* directory,
                     std::int16_t show) {
    return U8(flags).U8(1).Text(program).Text(parameters).Text(directory).U16(static_cast<std::uint16_t>(show));
  }

  // The 180 key-map records of a fresh set, in button-major order.
  FileBytes& FreshKeyMap() {
    for (int i = 0; i < 180; ++i) U8(static_cast<std::uint8_t>(i / 3)).U8(static_cast<std::uint8_t>(i % 3)).NoAction();
    return *this;
  }
  FileBytes& Header(std::uint8_t version, std::int32_t count, std::int32_t current) {
    return U8(version).I32(count).I32(current);
  }
  // The sequence-map header as the given version holds it.
  FileBytes& SequenceHeader(std::uint8_t version, std::uint32_t timeout, std::uint8_t suppress, std::uint32_t count) {
    if (version >= 2) U32(timeout);
    if (version >= 3) U8(suppress);
    return U32(count);
  }
  // A set with a fresh key map and no sequences.
  FileBytes& FreshSet(std::uint8_t version, const char* name) {
    return Text(name).FreshKeyMap().SequenceHeader(version, 5000, 2, 0);
  }

  std::size_t Size() const { return Data.size(); }
};
