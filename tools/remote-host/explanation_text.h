// A plug-in's account of its last button event (the ExplainLastEvent
// export of Tobrelfin.dll) as lines for remote-host to print. Portable, so
// that a plug-in that answers oddly is tried without Windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Calls the export: writes into `buffer` (`size` bytes, terminator included)
// and returns the whole text's length.
using ExplainCall = std::function<std::uint32_t(char* buffer, std::uint32_t size)>;

// No explanation is read beyond this: a plug-in that claims more is cut.
constexpr std::uint32_t MaxExplanationBytes = 64u * 1024u;

// The text's lines without their line ends ("\n" or "\r\n"); asks a second
// time with room enough when the first buffer was too small. A text cut at
// MaxExplanationBytes ends with a line that says so.
std::vector<std::string> ExplanationLines(const ExplainCall& explain);
