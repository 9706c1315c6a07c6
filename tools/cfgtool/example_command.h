// `cfgtool example FILE [--force]`: writes the example configuration.
#pragma once

struct CfgToolCall;

int RunExampleCommand(const CfgToolCall& call);
