// `cfgtool example FILE [--force]`: writes the example configuration.
#pragma once

#include <cstdio>

struct CfgToolCall;

// Says why a safe save of `path` (errno `reason`) wrote nothing: a folder is
// never replaced, an existing file only with --force, else the system's reason.
void ReportSaveFailure(std::FILE* err, const char* path, bool force, int reason);

int RunExampleCommand(const CfgToolCall& call);
