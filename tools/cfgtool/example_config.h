// A small configuration that shows every kind of action: what
// `cfgtool example` writes and what the remote-host demo replays.
#pragma once

#include <cstdint>

class ControlSetList;

// Messages the example posts; WM_APP (0x8000) plus 1, 2 and 3.
constexpr std::uint32_t ExampleKeyMapMessage = 0x8001;    // Number 1 of "Default"
constexpr std::uint32_t ExampleSequenceMessage = 0x8002;  // the sequence A, B, C
constexpr std::uint32_t ExampleFocusMessage = 0x8003;     // Number 2 of "Browser"

// The file the example's program start leaves in the AppData folder.
constexpr char ExampleTraceFile[] = "Tobrelfin-example.txt";

// Fills an empty list with the sets "Default", "Media" and "Browser", their
// key maps and sequences, and a process map. False when memory runs out.
bool BuildExampleConfiguration(ControlSetList& list);
