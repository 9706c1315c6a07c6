// `cfgtool sheet`: the configuration drawn as the remote, what every button
// does in each control set, as one HTML page to look at and print.
#pragma once

#include <string>

struct CfgToolCall;

// `sheet FILE [OUT] [--set NAME] [--force]`: the sheet of every set of FILE,
// or of the set NAME (its name, letter case of A to Z ignored, or failing
// that its index), written into OUT, by default beside FILE with the
// extension .html ("-": standard output); an existing OUT only with --force.
// Returns a cfgtool exit status: 0; 1 when FILE cannot be read, did not load
// completely (what could be read is still drawn, marked as such) or has no
// such set; 2 for wrong arguments; 3 when OUT exists or cannot be written.
int RunSheetCommand(const CfgToolCall& call);

// Where the sheet of `path` goes by default: the same name with .html in
// place of its extension (Tobrelfin.cfg gives Tobrelfin.html), or added
// where it has none.
std::string DefaultSheetPath(const std::string& path);
