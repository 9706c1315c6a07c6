// `cfgtool export` and `cfgtool import`: the configuration file as TOML text
// and back.
#pragma once

struct CfgToolCall;

// `export FILE [OUT] [--force]`: the text of FILE on standard output, or in
// the new file OUT (an existing OUT only with --force). Returns a cfgtool exit
// status: 0; 1 when FILE did not load completely (what could be read is
// still exported, marked as such) or not at all; 2 for wrong arguments; 3
// when OUT exists or cannot be written.
int RunExportCommand(const CfgToolCall& call);

// `import TEXT FILE [--force]`: FILE written from the text with the plug-in's
// safe save (an existing FILE only with --force). TEXT "-" is standard input.
// Returns 0; 1 for a text with a mistake, reported as TEXT:LINE:COLUMN: what
// is wrong, with nothing written; 2 for wrong arguments; 3 when FILE exists or
// cannot be written.
int RunImportCommand(const CfgToolCall& call);
