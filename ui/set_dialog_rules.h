// The rules of the control set and process map dialogs that need no window:
// adding a set by name, reading a timeout text, the delete question, drive
// letters in process paths, and rebuilding the process map from the rows of
// its table. (The suppress list's names and positions are in text/name_tables.h.)
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/control_set_list.h"
#include "model/sequence_map.h"

enum class AddSetOutcome { NoName, Added, NameInUse, OutOfMemory };

// Adds a set named `name` to `sets`: empty, or as a copy of `source` when it
// is given. An empty name is refused (NoName). A name already in use, in any
// letter case, adds nothing and is no error (NameInUse): the main dialog's
// list simply does not grow. OutOfMemory leaves `sets` as it was.
AddSetOutcome AddSetByName(ControlSetList& sets, const char* name, const ControlSet* source);

enum class TimeoutTextKind { Empty, Invalid, Number };

struct TimeoutText {
  TimeoutTextKind Kind;
  std::uint32_t Milliseconds;  // set for Number only
};

// Reads a timeout as a decimal number: leading white space is skipped, an
// optional '+', then digits; whatever follows the digits is ignored. A minus
// sign, no digits, or a number above 32 bits is Invalid.
TimeoutText ReadTimeoutText(const char* text);

// The note's time as the process map dialog takes it: a timeout text (as
// above) from MinNoteDurationMs to MaxNoteDurationMs; Invalid otherwise.
TimeoutText ReadNoteDurationText(const char* text);

// The question of the delete dialog composed into `buffer` of `size` bytes;
// a name too long is cut so that the closing quotation mark and question
// mark still fit. An absent name reads as an empty one.
void ComposeDeleteQuestion(char* buffer, std::size_t size, const char* name);
constexpr std::size_t DeleteQuestionSize = 1024;

// A process path as the process map holds it: the text after the first ':',
// or the whole path when there is none.
const char* PathWithoutDrive(const char* path);
bool HasColon(const char* text);

// One row of the process map table, as text.
struct ProcessRowText {
  const char* Path;
  const char* SetName;
};

// The process map of `sets` becomes exactly the rows, in order; a row whose
// set name names no set of `sets` becomes an entry for set 0. False, with the
// map unchanged, when memory runs out.
bool RebuildProcessMap(ControlSetList& sets, const ProcessRowText* rows, std::size_t count);
