// How wide the characters of the sheet's font are, in thousandths of an em:
// runs of consecutive characters of one width, in order. Written by
// make_sheet_font_widths.py; characters outside every run are estimated by
// sheet_text.cpp.
#pragma once

#include <cstdint>

struct SheetWidthRun {
  char32_t First;
  char32_t Last;
  std::uint16_t Width;
};

struct SheetWidthTable {
  const SheetWidthRun* Runs;
  int Count;
};

// Liberation Sans, regular and bold (its Latin letters only).
extern const SheetWidthTable RegularWidths;
extern const SheetWidthTable BoldWidths;
// DejaVu Sans, with a tenth more, for what Liberation Sans lacks.
extern const SheetWidthTable FallbackWidths;
