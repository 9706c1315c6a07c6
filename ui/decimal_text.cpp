/*
 * Reads decimal text from the user into 32-bit numbers, refusing what does not fit instead of
 * clamping it. Both readers share one scan that works in 64 bits and differ only in limits and
 * sign; on failure *value is left unwritten.
 */
#include "ui/decimal_text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the digits between the blanks into *magnitude, stopping with false
// at anything else or as soon as the magnitude passes `limit`. An empty
// text is 0.
bool ReadMagnitude(const char* text, bool allowSign, std::uint64_t limitPositive, std::uint64_t limitNegative,
                   std::uint64_t* magnitude, bool* negative) {
  while (IsBlank(*text)) ++text;
  *negative = false;
  *magnitude = 0;
  // Text that is empty or only blanks counts as 0, so null, which the callers turn into "", does
  // too.
  if (*text == '\0') return true;
  if (allowSign && (*text == '-' || *text == '+')) {
    *negative = *text == '-';
    ++text;
  }
  const std::uint64_t limit = *negative ? limitNegative : limitPositive;
  bool digits = false;
  for (; *text >= '0' && *text <= '9'; ++text) {
    *magnitude = *magnitude * 10 + static_cast<std::uint64_t>(*text - '0');
    // Checked after each digit, so the magnitude never exceeds ten times the limit plus 9 and
    // cannot overflow 64 bits, however long the text.
    if (*magnitude > limit) return false;
    digits = true;
  }
  while (IsBlank(*text)) ++text;
  // Needs at least one digit and nothing after the blanks: "-" and "12 3" are refused, " 12 " is
  // read as 12.
  return digits && *text == '\0';
}

}  // namespace

bool ReadUnsigned32(const char* text, std::uint32_t* value) {
  std::uint64_t magnitude;
  bool negative;
  if (text == nullptr) text = "";
  if (!ReadMagnitude(text, false, 0xFFFFFFFFu, 0, &magnitude, &negative)) return false;
  *value = static_cast<std::uint32_t>(magnitude);
  return true;
}

bool ReadSigned32(const char* text, std::int32_t* value) {
  std::uint64_t magnitude;
  bool negative;
  if (text == nullptr) text = "";
  // The negative limit is one larger, so "-2147483648" is accepted and "2147483648" refused;
  // negating in 64 bits keeps that lowest value from overflowing.
  if (!ReadMagnitude(text, true, 2147483647u, 2147483648u, &magnitude, &negative)) return false;
  *value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
  return true;
}
