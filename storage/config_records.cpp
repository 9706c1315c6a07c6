#include "storage/config_records.h"

#include "model/action.h"
#include "model/owned_string.h"
#include "storage/config_stream.h"

#include <cstring>

char* ReadString(ConfigReader& file) {
  // Kept before the length is read, so that a memory failure is reported at the length field and
  // not behind the characters.
  const std::size_t offset = file.Offset();
  std::int32_t length = 0;
  file.ReadI32(length);
  // A negative length counts as absent too: no characters are skipped, and the next field starts
  // right after the length.
  if (length <= 0) return nullptr;
  // A length past the end is a cut file: nothing is allocated for it.
  const std::uint8_t* characters = file.ReadSpan(static_cast<std::size_t>(length));
  if (characters == nullptr) return nullptr;
  char* text = AllocateString(static_cast<unsigned long>(length));
  if (text == nullptr) {
    file.Fail(offset, "memory ran out for a string of %ld characters", static_cast<long>(length));
    return nullptr;
  }
  std::memcpy(text, characters, static_cast<std::size_t>(length));
  // The block must have room for length + 1 bytes, although AllocateString is given the length
  // alone.
  text[length] = '\0';
  return text;
}

bool WriteString(const char* text, ConfigWriter& file) {
  const std::size_t length = text != nullptr ? std::strlen(text) : 0;
  if (length > 0x7FFFFFFF) {  // the length field could not hold it
    file.Fail();
    return false;
  }
  // An absent string gets here as a null pointer with length 0, so Write must accept that pair.
  return file.WriteI32(static_cast<std::int32_t>(length)) && file.Write(text, length);
}

bool ReadAction(Action& action, ConfigReader& file, std::uint8_t) {
  action.Destroy();
  // Away from the end of the file a record without strings is decoded in
  // one step; the field-by-field reading below gives the same, and also
  // handles a record that the end of the file cuts.
  if (const std::uint8_t* at = file.Peek(LongestFixedAction)) {
    const std::size_t size = FixedActionSize(at[1]);
    if (size > 0) {
      DecodeFixedAction(action, at);
      file.Skip(size);
      return true;
    }
  }
  std::uint8_t type = 0;
  file.ReadU8(action.Flags);
  file.ReadU8(type);
  action.Type = static_cast<ActionType>(type);
  switch (action.Type) {
    case ActionType::RunProgram:
      action.Run.Program = ReadString(file);
      action.Run.Parameters = ReadString(file);
      action.Run.Directory = ReadString(file);
      file.ReadI16(action.Run.ShowCommand);
      break;
    case ActionType::UseKeyboard: {
      std::uint8_t stroke = 0;
      file.ReadU8(action.Keys.VirtualKey);
      file.ReadU8(action.Keys.Modifiers);
      file.ReadU8(stroke);
      action.Keys.Stroke = static_cast<KeyStroke>(stroke);
      break;
    }
    case ActionType::UseMouse:
      for (std::uint16_t& value : action.Mouse.MouseData) file.ReadU16(value);
      break;
    case ActionType::ControlSetAction: {
      std::uint8_t mode = 0;
      file.ReadI32(action.Set.SetIndex);
      file.ReadU8(mode);
      action.Set.Mode = static_cast<ControlSetMode>(mode);
      action.Set.DeferDepth = 0;
      break;
    }
    case ActionType::WindowMessage: {
      std::uint8_t target = 0;
      file.ReadU8(target);
      action.Window.Target = static_cast<WindowTarget>(target);
      file.ReadU32(action.Window.Message);
      file.ReadU32(action.Window.WParam);
      file.ReadI32(action.Window.LParam);
      break;
    }
    case ActionType::NoAction:
      break;
  }
  // The unknown types carry no payload, as NoAction.
  return !file.HasError();
}

bool WriteAction(const Action& action, ConfigWriter& file) {
  // A record without strings in one step; the fields one by one below.
  if (const std::size_t size = FixedActionSize(static_cast<std::uint8_t>(action.Type))) {
    std::uint8_t* at = file.Append(size);
    if (at != nullptr) EncodeFixedAction(action, at);
    return !file.Failed();
  }
  file.WriteU8(action.Flags);
  file.WriteU8(static_cast<std::uint8_t>(action.Type));
  switch (action.Type) {
    case ActionType::RunProgram:
      WriteString(action.Run.Program, file);
      WriteString(action.Run.Parameters, file);
      WriteString(action.Run.Directory, file);
      file.WriteI16(action.Run.ShowCommand);
      break;
    case ActionType::UseKeyboard:
      file.WriteU8(action.Keys.VirtualKey);
      file.WriteU8(action.Keys.Modifiers);
      file.WriteU8(static_cast<std::uint8_t>(action.Keys.Stroke));
      break;
    case ActionType::UseMouse:
      for (std::uint16_t value : action.Mouse.MouseData) file.WriteU16(value);
      break;
    case ActionType::ControlSetAction:
      file.WriteI32(action.Set.SetIndex);
      file.WriteU8(static_cast<std::uint8_t>(action.Set.Mode));
      break;
    case ActionType::WindowMessage:
      file.WriteU8(static_cast<std::uint8_t>(action.Window.Target));
      file.WriteU32(action.Window.Message);
      file.WriteU32(action.Window.WParam);
      file.WriteI32(action.Window.LParam);
      break;
    case ActionType::NoAction:
      break;
  }
  // The unknown types carry no payload, as NoAction.
  return !file.Failed();
}
