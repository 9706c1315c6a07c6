/*
 * Turns an Action into one line of English inside a buffer the caller owns.
 * ComposeActionDescription wraps that buffer in a TextBuilder, switches on the action's type and
 * hands both to a helper that appends the pieces in reading order. QuotedInDescription runs
 * separately, without a buffer, and returns the name those helpers put between quotation marks.
 * The two share FileNamePart, so the program name returned is the one written.
 */
#include "text/action_description.h"

#include <cstdint>
#include <cstring>

#include "text/key_names.h"
#include "text/name_tables.h"

namespace {
// Appends to a fixed buffer, silently cutting what does not fit; the text
// is terminated after every step.
class TextBuilder {
 public:
  // One character is kept back for the terminator: a size of 8 gives room for 7. Size 0 also gives
  // room 0, and the buffer is then never touched.
  TextBuilder(char* text, std::size_t size) : text_(text), room_(size == 0 ? 0 : size - 1) {
    if (size > 0) text_[0] = '\0';
  }

  TextBuilder& Add(const char* piece) {
    // The full test also covers size 0, where even writing the terminator below would land outside
    // the buffer.
    if (piece == nullptr || length_ == room_) return *this;
    std::size_t n = std::strlen(piece);
    // length_ never exceeds room_, so the subtraction cannot wrap. With room 7 and length 5, a
    // piece of 4 characters is cut to 2.
    if (n > room_ - length_) n = room_ - length_;
    std::memcpy(text_ + length_, piece, n);
    length_ += n;
    text_[length_] = '\0';
    return *this;
  }

  TextBuilder& AddUnsigned(std::uint32_t value) {
    // Ten digits for the largest value, 4294967295, and the terminator.
    char digits[11];
    char* p = digits + sizeof(digits);
    *--p = '\0';
    // Digits come out lowest first, so they are stored from the back. Testing after the step makes
    // 0 print as "0".
    do {
      *--p = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    return Add(p);
  }

  TextBuilder& AddSigned(std::int32_t value) {
    if (value >= 0) return AddUnsigned(static_cast<std::uint32_t>(value));
    // For -5 the cast gives 4294967291, and subtracting that from 0 wraps round to 5.
    Add("-");
    // Negating in unsigned arithmetic keeps the most negative value exact.
    return AddUnsigned(0u - static_cast<std::uint32_t>(value));
  }

 private:
  char* text_;
  std::size_t room_;  // characters that fit before the terminator
  // Characters written so far, at most room_; also the index of the terminator.
  std::size_t length_ = 0;
};

// What follows the last backslash; only the backslash separates.
const char* FileNamePart(const char* path) {
  // The path must not be null; both callers test that first. A path ending in a backslash yields
  // an empty name.
  const char* slash = std::strrchr(path, '\\');
  return slash != nullptr ? slash + 1 : path;
}

void DescribeRunProgram(const RunProgramFields& run, TextBuilder& text) {
  text.Add(" Execute \"");
  if (run.Program != nullptr) text.Add(FileNamePart(run.Program));
  text.Add("\".");
}

void DescribeKeyboard(const UseKeyboardFields& keys, TextBuilder& text) {
  text.Add(" ");
  const int stroke = static_cast<int>(keys.Stroke);
  if (stroke < KeyStrokeCount) {
    text.Add(KeyStrokeNames[stroke]);
  } else {
    // Only a damaged file holds such a stroke; show the stored value.
    text.Add("Key stroke ").AddUnsigned(static_cast<std::uint32_t>(stroke));
  }
  text.Add(" ");
  // The order is fixed, whatever the bits: Shift and Alt with H read "Shift+Alt+H".
  if (keys.Modifiers & ModifierShift) text.Add("Shift+");
  if (keys.Modifiers & ModifierControl) text.Add("Ctrl+");
  if (keys.Modifiers & ModifierAlt) text.Add("Alt+");
  char keyName[KeyNameBufferSize];
  GetKeyName(keyName, KeyNameBufferSize, keys.VirtualKey);
  text.Add(keyName).Add(".");
}

void DescribeControlSet(const ControlSetFields& fields, const ControlSetList& sets, TextBuilder& text) {
  // Tested before the lookup because this mode names no set, so its index must not lead to
  // "Invalid control set."
  if (fields.Mode == ControlSetMode::ActivateByFocus) {
    text.Add(" Activate control set based on window focus.");
    return;
  }
  const ControlSet* set = sets.GetItem(fields.SetIndex);
  if (set == nullptr) {
    text.Add(" Invalid control set.");
    return;
  }
  const char* name = set->Name != nullptr ? set->Name : "";
  switch (fields.Mode) {
    case ControlSetMode::Activate:
      text.Add(" Activate control set \"").Add(name).Add("\".");
      return;
    case ControlSetMode::DeferTo:
      text.Add(" Defer action to control set \"").Add(name).Add("\".");
      return;
    case ControlSetMode::ActivateByFocus:  // said above, whatever the set
      return;
  }
  // Only a damaged file holds another mode.
  text.Add(" Invalid control set mode.");
}

void DescribeWindowMessage(const WindowMessageFields& message, TextBuilder& text) {
  // Message 273 with parameters 5 and -1 reads "SendMessage(Window,273,5,-1)". Unlike the other
  // descriptions it has no leading blank, so readers must test for the blank before skipping it.
  text.Add("SendMessage(Window,").AddUnsigned(message.Message).Add(",").AddUnsigned(message.WParam).Add(",");
  text.AddSigned(message.LParam).Add(")");
}
}  // namespace

void ComposeActionDescription(const Action& action, const ControlSetList& sets, char* text, std::size_t size) {
  if (text == nullptr) return;
  TextBuilder builder(text, size);
  // There is no default label: a type outside these cases leaves the switch and is described as "
  // Error".
  switch (action.Type) {
    case ActionType::NoAction:
      builder.Add(" This button event will be do nothing.");
      return;
    case ActionType::RunProgram:
      DescribeRunProgram(action.Run, builder);
      return;
    case ActionType::UseKeyboard:
      DescribeKeyboard(action.Keys, builder);
      return;
    case ActionType::UseMouse:
      builder.Add(" Mouse action.");
      return;
    case ActionType::ControlSetAction:
      DescribeControlSet(action.Set, sets, builder);
      return;
    case ActionType::WindowMessage:
      DescribeWindowMessage(action.Window, builder);
      return;
  }
  builder.Add(" Error");
}

const char* QuotedInDescription(const Action& action, const ControlSetList& sets) {
  if (action.Type == ActionType::RunProgram)
    return action.Run.Program != nullptr ? FileNamePart(action.Run.Program) : nullptr;
  if (action.Type != ActionType::ControlSetAction) return nullptr;
  // These are the two modes for which DescribeControlSet writes a quoted name; a new mode that
  // quotes one has to be added here too.
  if (action.Set.Mode != ControlSetMode::Activate && action.Set.Mode != ControlSetMode::DeferTo) return nullptr;
  const ControlSet* set = sets.GetItem(action.Set.SetIndex);
  return set != nullptr ? set->Name : nullptr;
}
