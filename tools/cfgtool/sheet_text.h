// The texts of cfgtool's sheet: UTF-8 pieces, those from the configuration
// marked, measured in the sheet's font without a browser, wrapped into lines
// and shortened with "..." to fit their box, and written as markup that
// shows exactly these characters and nothing else.
#pragma once

#include <string>
#include <vector>

struct SheetRun {
  std::string Text;  // UTF-8
  // A name or path from the configuration: drawn in a direction of its own
  // (a bidirectional isolate), so that right-to-left letters or direction
  // marks in it never reorder the words around it.
  bool FromFile;
};
using SheetText = std::vector<SheetRun>;

struct SheetFont {
  double Size;  // in the sheet's units
  bool Bold;
};

// The width the text takes at most in `font`: from the widths of Liberation
// Sans (Arial's), of DejaVu Sans for what that lacks, and an estimate for the
// rest, with a little room to spare, so that the text fits in any of them.
double MeasureText(const std::string& utf8, const SheetFont& font);
double MeasureText(const SheetText& text, const SheetFont& font);

// `text` in at most `maxLines` lines, the first at most `width` wide, the
// others `indent` less: broken after blanks (and after , ( \ / + - where a
// word must be split; never inside a character and its combining marks).
// Where not all of it fits, the last line ends with "..."; `*cut`, when
// given, says so. Blanks at the start or end of a line are dropped.
std::vector<SheetText> FitText(const SheetText& text, double width, int maxLines, const SheetFont& font,
                               bool* cut = nullptr, double indent = 0);
// One line: FitText with maxLines 1.
SheetText FitLine(const SheetText& text, double width, const SheetFont& font, bool* cut = nullptr);

// The plug-in's code-page bytes as UTF-8 (text_encoding.h), with U+FFFD in
// place of bytes that do not convert and of control characters, a blank for
// a tab, and without the explicit direction controls (embeddings, overrides
// and isolates, U+202A to U+202E and U+2066 to U+2069): they would upset the
// sheet's own isolates, and let a name show its letters in another order
// than they are stored ("exe.evil" as "live.exe"). Right-to-left letters
// keep their own direction. Null reads as the empty text.
std::string SheetString(const char* bytes);
std::string SheetString(const char* bytes, std::size_t length);
// The same cleaning of text that is UTF-8 already (a file name from the
// command line); what is not UTF-8 becomes U+FFFD.
std::string CleanText(const std::string& utf8);

// Appends `utf8` as text content or attribute value: & < > " ' escaped, and
// U+FFFD for what markup cannot hold (control characters other than the line
// feed, noncharacters, bytes that are not UTF-8).
void AppendMarkup(std::string& out, const std::string& utf8);
// Appends the runs, each run from the file between U+2068 (first strong
// isolate) and U+2069 (pop directional isolate).
void AppendMarkup(std::string& out, const SheetText& text);
// The runs' characters, joined.
std::string PlainText(const SheetText& text);
