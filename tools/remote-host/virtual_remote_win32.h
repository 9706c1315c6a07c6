// The virtual remote: a window of the 60 buttons, pressed with the mouse,
// that sends their events to the plug-in as the host does and logs what the
// plug-in answered and what reached the window.
#pragma once

struct PluginLibrary;
struct HostOptions;

constexpr char VirtualRemoteTitle[] = "Tobrelfin virtual remote";

// Opens the virtual remote and runs until the user closes it. Returns
// remote-host's exit status (host_exit_status.h): RemoteHostOk,
// RemoteHostBadInput when the recording cannot be written, RemoteHostNoDisplay
// when the window cannot be created.
int RunVirtualRemote(const PluginLibrary& plugin, const HostOptions& options);
