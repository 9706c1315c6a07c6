/*
 * Holds the plain settings beside one owned buffer of bytes that this code carries without
 * interpreting. KeepUnknown fills a larger buffer before it frees the old one, and CopyFrom fills
 * a temporary and takes it over with Swap, so a failed allocation leaves the object as it was.
 * Reset also frees the buffer, so the destructor needs nothing more.
 */
#include "model/config_settings.h"

#include <cstring>
#include <new>
#include <utility>

ConfigSettings::~ConfigSettings() { Reset(); }

void ConfigSettings::Reset() {
  FollowForeground = false;
  WhenNothingMatches = NoMatchRule::DefaultSet;
  NoteOnSetChange = false;
  NoteDurationMs = DefaultNoteDurationMs;
  delete[] UnknownRecords;
  UnknownRecords = nullptr;
  UnknownSize = 0;
}

// Kept unknown records alone make this false, even with the four settings at their defaults.
bool ConfigSettings::AtDefaults() const {
  return !FollowForeground && WhenNothingMatches == NoMatchRule::DefaultSet && !NoteOnSetChange &&
         NoteDurationMs == DefaultNoteDurationMs && UnknownSize == 0;
}

bool ConfigSettings::KeepUnknown(const std::uint8_t* record, std::size_t size) {
  if (size == 0) return true;
  // Subtracting from the limit avoids a sum that could wrap: with 4294967290 bytes kept, 5 more
  // fit and 6 are refused.
  if (size > 0xFFFFFFFFu - UnknownSize) return false;
  auto* grown = new (std::nothrow) std::uint8_t[UnknownSize + size];
  if (grown == nullptr) return false;
  if (UnknownSize > 0) std::memcpy(grown, UnknownRecords, UnknownSize);
  std::memcpy(grown + UnknownSize, record, size);
  delete[] UnknownRecords;
  UnknownRecords = grown;
  UnknownSize += static_cast<std::uint32_t>(size);
  return true;
}

bool ConfigSettings::CopyFrom(const ConfigSettings& other) {
  if (&other == this) return true;
  ConfigSettings copy;
  if (!copy.KeepUnknown(other.UnknownRecords, other.UnknownSize)) return false;
  copy.FollowForeground = other.FollowForeground;
  copy.WhenNothingMatches = other.WhenNothingMatches;
  copy.NoteOnSetChange = other.NoteOnSetChange;
  copy.NoteDurationMs = other.NoteDurationMs;
  // The old buffer leaves in `copy`, whose destructor frees it.
  Swap(copy);
  return true;
}

void ConfigSettings::Swap(ConfigSettings& other) {
  std::swap(FollowForeground, other.FollowForeground);
  std::swap(WhenNothingMatches, other.WhenNothingMatches);
  std::swap(NoteOnSetChange, other.NoteOnSetChange);
  std::swap(NoteDurationMs, other.NoteDurationMs);
  std::swap(UnknownRecords, other.UnknownRecords);
  std::swap(UnknownSize, other.UnknownSize);
}
