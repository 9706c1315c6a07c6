// An interrupted save leaves no temporary file: Ctrl+C, a kill or a closed
// terminal while cfgtool writes would otherwise leave a partial
// "Tobrelfin.cf~" that every later save steps around.
#pragma once

// Installs handlers for SIGINT, SIGTERM, SIGHUP and SIGXFSZ (on Windows, the console's
// Ctrl+C, Ctrl+Break and close) that remove SaveTemporaryPath, then end the
// process as the signal would have, so its exit status still tells why.
// Called once, at the start of main.
void RemoveSaveTemporaryOnInterrupt();
