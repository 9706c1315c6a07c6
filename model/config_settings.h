// The settings a configuration keeps beside its control sets: how the set
// follows the program in front and the note shown when the set changes.
// Stored in a block of their own after the process map
// (storage/config_settings_block.h).
#pragma once

#include <cstddef>
#include <cstdint>

// What a choice by the program in front does when no process-map row
// matches (and when the program cannot be told: no foreground window, or
// a process that cannot be opened).
enum class NoMatchRule : std::uint8_t {
  DefaultSet = 0,  // the default set, as always before
  KeepActive = 1,  // the active set stays
};
constexpr int NoMatchRuleCount = 2;

// How long a note stays before it fades, in milliseconds; the fade takes
// NoteFadeMs more.
constexpr std::uint32_t DefaultNoteDurationMs = 1500;
constexpr std::uint32_t MinNoteDurationMs = 500;
constexpr std::uint32_t MaxNoteDurationMs = 10000;
constexpr std::uint32_t NoteFadeMs = 600;

class ConfigSettings {
 public:
  // Every default is what the plug-in did before it had settings, so that
  // an upgrade changes nothing.
  bool FollowForeground = false;
  NoMatchRule WhenNothingMatches = NoMatchRule::DefaultSet;
  bool NoteOnSetChange = false;
  std::uint32_t NoteDurationMs = DefaultNoteDurationMs;
  // The records of a newer build that this one does not know, byte for
  // byte as read (tag, length and value each), written back after the
  // known ones. Owned; null when there are none.
  std::uint8_t* UnknownRecords = nullptr;
  std::uint32_t UnknownSize = 0;

  ConfigSettings() = default;
  ~ConfigSettings();
  ConfigSettings(const ConfigSettings&) = delete;
  ConfigSettings& operator=(const ConfigSettings&) = delete;

  // Every setting back to its default; the unknown records go.
  void Reset();
  // True when nothing differs from a file without settings: then no block
  // is written, and the file is what older builds wrote.
  bool AtDefaults() const;
  // Appends one more unknown record's bytes. False, with no change, when
  // memory runs out.
  bool KeepUnknown(const std::uint8_t* record, std::size_t size);
  // Deep copy. False, with this unchanged, when memory runs out.
  bool CopyFrom(const ConfigSettings& other);
  void Swap(ConfigSettings& other);

  static bool IsNoteDurationAllowed(std::uint32_t milliseconds) {
    return milliseconds >= MinNoteDurationMs && milliseconds <= MaxNoteDurationMs;
  }
};
