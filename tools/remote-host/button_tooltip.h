// The tooltip of a button of the virtual remote: its long name and, where
// the plug-in tells it (Tobrelfin.dll's DescribeButton export), what the
// button does in the active set, in the words of the dialogs and of
// cfgtool's sheet. Portable, so that odd answers are tried without Windows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/buttons.h"

// A tooltip shows at most this many characters.
constexpr std::size_t TooltipCharacters = 1023;

// `described` holds the lines the plug-in gave: the active set, then one
// line for each event that runs an action; empty for a plug-in that does
// not describe its buttons, which leaves the long name alone. Lines are
// ended by "\r\n"; a text too long for a tooltip is cut, each event's line
// first, with "...".
std::string ButtonTooltip(ButtonCode button, const std::vector<std::string>& described);
