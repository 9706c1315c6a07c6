// The exit statuses of remote-host, as docs/remote-host.md lists them.
#pragma once

constexpr int RemoteHostOk = 0;          // the events ran; --help, --version, --buttons; the remote closed
constexpr int RemoteHostFailed = 1;      // remote-host itself failed unexpectedly
constexpr int RemoteHostBadInput = 2;    // a wrong command line or script, or a recording refused or not written
constexpr int RemoteHostNoPlugin = 3;    // the plug-in cannot be loaded or lacks one of the six exports
constexpr int RemoteHostNoDisplay = 4;   // no window could be made: no display
constexpr int RemoteHostWindowLost = 5;  // the test window was destroyed during the run
