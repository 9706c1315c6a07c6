// Text at the edges of the Windows tools: the command line arrives as wide
// characters and becomes UTF-8, every path inside the tools is UTF-8 (the
// storage calls take it so), and output reaches a Windows console as UTF-8
// too, while a pipe or a file (as under Wine) gets the UTF-8 bytes unchanged.
#pragma once

#include <string>
#include <vector>

// The program's arguments, argv[0] included, as UTF-8.
std::vector<std::string> Utf8CommandLine();

// A UTF-8 text as wide characters; bytes that are not UTF-8 are read in the
// ANSI code page.
std::wstring WideText(const std::string& text);
std::string Utf8Text(const wchar_t* text);

// When standard output or standard error is a Windows console, makes it show
// UTF-8 until the program ends.
void UseUtf8Console();
