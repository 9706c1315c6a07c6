// cfgtool's sheet: for each control set a picture of the remote, laid out as
// the virtual remote is, with what every button does, the set's sequences
// beside it and, on the first page, the process map. One self-contained
// HTML page (inline SVG and CSS, no script, nothing fetched), to look at on
// screen and to print, one set a page on A4 and on Letter.
#pragma once

#include <cstdint>
#include <string>

class ControlSetList;

struct SheetOptions {
  std::int32_t OnlySet = -1;  // the index of the one set to draw, or -1 for every set
  std::string FileName;       // UTF-8: the configuration's name, in the headings
  std::string Note;           // UTF-8: said on the first page (a file that did not load completely)
};

// Appends the whole page to `out`. The list must hold at least one set.
void AppendSheet(const ControlSetList& list, const SheetOptions& options, std::string& out);
