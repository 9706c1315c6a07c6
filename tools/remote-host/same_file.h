// Whether two paths name one file, decided as the system decides it: both
// made full paths first, letter case ignored on Windows, and two names of one
// existing file (a link, another spelling) found by the file itself. Paths
// are UTF-8. remote-host keeps its recording off the plug-in's configuration
// with it.
#pragma once

bool NameTheSameFile(const char* first, const char* second);
