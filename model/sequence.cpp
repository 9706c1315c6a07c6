/*
 * Replaces, copies and releases the buttons and progress flags of one sequence. New storage is
 * obtained before the old is given up, so a failed allocation changes nothing. Before buttons are
 * replaced or released, the sequence leaves its matching index, and arrays marked Pooled are left
 * for the map to free.
 */
#include <cstring>
#include <new>

#include "model/sequence_map.h"

namespace {
// Allocates the buttons and cleared progress flags of a sequence of `count`
// buttons. False when memory runs out; nothing is then allocated.
bool AllocateSequenceStorage(std::uint32_t count, ButtonCode** buttons, std::uint8_t** progress) {
  *buttons = nullptr;
  *progress = nullptr;
  if (count == 0) return true;
  *buttons = new (std::nothrow) ButtonCode[count];
  if (*buttons == nullptr) return false;
  // The last button completes the sequence without a flag of its own: three buttons need two
  // flags, one button none.
  if (count >= 2) {
    *progress = new (std::nothrow) std::uint8_t[count - 1]();
    if (*progress == nullptr) {
      delete[] * buttons;
      *buttons = nullptr;
      return false;
    }
  }
  return true;
}
}  // namespace

// The epoch is shared, so this retires the indexes of all maps; clearing Indexed first keeps later
// changes from retiring them again.
void Sequence::LeaveIndex() {
  if (!Indexed) return;
  Indexed = false;
  RetireSequenceIndexes();
}

bool Sequence::SetButtons(const ButtonCode* codes, std::uint32_t count) {
  ButtonCode* buttons;
  std::uint8_t* progress;
  if (!AllocateSequenceStorage(count, &buttons, &progress)) return false;
  // Copied before the old array is freed, so `codes` may point into this sequence's own buttons.
  if (count > 0) std::memcpy(buttons, codes, count);
  LeaveIndex();
  if (!Pooled) {
    delete[] Buttons;
    delete[] Progress;
  }
  Pooled = false;
  Length = count;
  Buttons = buttons;
  Progress = progress;
  return true;
}

bool Sequence::CopyFrom(const Sequence& source) {
  if (&source == this) return true;
  ButtonCode* buttons;
  std::uint8_t* progress;
  if (!AllocateSequenceStorage(source.Length, &buttons, &progress)) return false;
  ::Action action;
  if (!action.CopyFrom(source.Action)) {
    delete[] buttons;
    delete[] progress;
    return false;
  }
  if (buttons != nullptr && source.Buttons != nullptr) std::memcpy(buttons, source.Buttons, source.Length);
  if (progress != nullptr && source.Progress != nullptr) std::memcpy(progress, source.Progress, source.Length - 1);
  // Must precede the assignments below, since it empties every field they fill.
  Destroy();
  Length = source.Length;
  Buttons = buttons;
  Progress = progress;
  Action = action;  // takes the copied strings over
  return true;
}

void Sequence::Destroy() {
  LeaveIndex();
  if (!Pooled) {
    delete[] Buttons;
    delete[] Progress;
  }
  Pooled = false;
  Buttons = nullptr;
  Progress = nullptr;
  Length = 0;
  Action.Destroy();
}
