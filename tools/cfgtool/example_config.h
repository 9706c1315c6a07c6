// A small configuration that shows every kind of action: what
// `cfgtool example` writes and what the remote-host demo replays.
#pragma once

class ControlSetList;

// Fills an empty list with the sets "Default", "Media" and "Browser", their
// key maps and sequences, and a process map. False when memory runs out.
bool BuildExampleConfiguration(ControlSetList& list);
