// The host interface of Tobrelfin.dll: six functions the host finds by name,
// and two for tools.
//
// Every argument and every result is 32 bits wide and every export uses the C
// calling convention; TOBRELFIN_EXPORT_CALL is the one place that says so.
// The C functions carry internal names (the runtime has its own HandleKey);
// resources/Tobrelfin.def exports them under the names the host looks for.
#pragma once

#include <cstdint>

#define TOBRELFIN_EXPORT_CALL __cdecl

extern "C" {
std::uint32_t TOBRELFIN_EXPORT_CALL PluginHandleKey(std::uint32_t ignored, std::uint32_t button, std::uint32_t event);
// The main dialog's end code, or -1 when the dialog cannot be created.
std::int32_t TOBRELFIN_EXPORT_CALL PluginConfigure(std::uint32_t owner);
std::uint32_t TOBRELFIN_EXPORT_CALL PluginWhatKeysDoYouWant();
// Exported twice, as AreYouInFocus and as UseWhenNotInFocus.
std::uint32_t TOBRELFIN_EXPORT_CALL PluginInFocus();
std::uint32_t TOBRELFIN_EXPORT_CALL PluginEnumerateProgrammableFunction();
// Not for the host, which never looks it up: tools (remote-host) call it
// after HandleKey. Writes why the last button event did what it did, as
// lines ended by "\n", into `buffer` (`size` bytes, terminator included,
// cut to fit) and returns the whole explanation's length in bytes.
std::uint32_t TOBRELFIN_EXPORT_CALL PluginExplainLastEvent(char* buffer, std::uint32_t size);
// Not for the host either: writes what `button` does in the active set, as
// lines ended by "\n" (the set, then "Pushed: ...", "Held: ...", "Released:
// ..." for the events that run an action), into `buffer` (`size` bytes,
// terminator included, cut to fit) and returns the whole text's length in
// bytes; 0 for a button that does not exist.
std::uint32_t TOBRELFIN_EXPORT_CALL PluginDescribeButton(std::uint32_t button, char* buffer, std::uint32_t size);
}

// How a host (or a test standing in for one) calls the exports it found.
using HandleKeyFunction = std::uint32_t(TOBRELFIN_EXPORT_CALL*)(std::uint32_t, std::uint32_t, std::uint32_t);
using ConfigureFunction = std::int32_t(TOBRELFIN_EXPORT_CALL*)(std::uint32_t);
using QueryFunction = std::uint32_t(TOBRELFIN_EXPORT_CALL*)();
using ExplainFunction = std::uint32_t(TOBRELFIN_EXPORT_CALL*)(char*, std::uint32_t);
using DescribeButtonFunction = std::uint32_t(TOBRELFIN_EXPORT_CALL*)(std::uint32_t, char*, std::uint32_t);

constexpr std::uint32_t WantedKeys = 0x1FFFFD;  // bit 1 clear, bits 21 to 31 clear
