// The text form of a button sequence: short button names joined by commas.
// Letter case is ignored on reading and blanks (spaces only) may stand
// anywhere, even inside a name.
#pragma once

#include "model/buttons.h"
#include "model/sequence_map.h"

constexpr ButtonCode NoButton = 255;

// The canonical text of the sequence's buttons: short names joined by ","
// with no blanks; codes of 60 or more are left out. Returns a new string
// that the caller owns and releases with ReleaseString, or null when memory
// runs out.
char* FormatSequence(const Sequence& sequence);

// The button whose short name equals `name`, letter case ignored, or NoButton.
ButtonCode ButtonFromShortName(const char* name);

// Replaces the sequence's buttons with those the text names (its action is
// left alone). Returns null on success. On failure the sequence is unchanged
// and the result points into `text`: at the start of the first name that is
// not a short name, right after the comma before it (so blanks after that
// comma belong to the reported rest), or at the start of the text.
// When memory runs out the parse fails too: the result is the start of the
// text and `*outOfMemory`, when given, is set; it is cleared otherwise.
// A null text reads as the empty text.
const char* ParseSequence(Sequence& sequence, const char* text, bool* outOfMemory = nullptr);
