// The rules of the action editors without their windows: what each opens
// on, how list positions become stored values and back, and what OK leaves
// in the Action.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "model/action.h"
#include "model/entry_timing.h"
#include "tests/support/action_builders.h"
#include "ui/action_editor_choices.h"
#include "ui/decimal_text.h"

namespace {

// Flags with the enabled bit and carried bits set, to see that no editor touches them.
constexpr std::uint8_t SomeFlags = 0xA5;

}  // namespace

// An action of another type has no program to show, so the editor opens on defaults. EXPECT_STREQ
// tells a null pointer from an empty text, so these lines also require that the texts are never
// null here.
TEST(ProgramChoice, OpensOnTheActionOrOnEmptyTextsAndNormal) {
  OwnedAction other;
  other.Value.Reset(ActionType::UseKeyboard);
  ProgramChoice choice = ProgramChoiceOf(other.Value);
  EXPECT_STREQ(choice.Program, "");
  EXPECT_STREQ(choice.Parameters, "");
  EXPECT_STREQ(choice.Directory, "");
  EXPECT_EQ(choice.ShowPosition, 1);

  OwnedAction program;
  // The parameters are null in this action on purpose, while the show command 3 differs from the
  // default 1, so a value that was not taken from the action would be noticed.
  MakeProgramAction(program.Value, "notepad.exe", nullptr, "C:\\", 3);
  choice = ProgramChoiceOf(program.Value);
  EXPECT_STREQ(choice.Program, "notepad.exe");
  EXPECT_STREQ(choice.Parameters, "");  // absent shows as empty
  EXPECT_STREQ(choice.Directory, "C:\\");
  EXPECT_EQ(choice.ShowPosition, 3);
}

// Starts from an action that was never given a type. The store has to set the type and the fields
// but leave Flags alone, which the odd pattern 0xA5 would reveal.
TEST(ProgramChoice, StoringFromNoActionGivesThreePresentStrings) {
  OwnedAction action;
  action.Value.Flags = SomeFlags;
  StoreProgram(action.Value, Owned(""), Owned(""), Owned(""), 1);
  ASSERT_EQ(action.Value.Type, ActionType::RunProgram);
  EXPECT_EQ(Shown(action.Value.Run.Program), "");
  EXPECT_EQ(Shown(action.Value.Run.Parameters), "");
  EXPECT_EQ(Shown(action.Value.Run.Directory), "");
  EXPECT_EQ(action.Value.Run.ShowCommand, 1);
  EXPECT_EQ(action.Value.Flags, SomeFlags);
}

// The action already holds strings, so the store has to replace them and not just fill in empty
// fields. Show command 11 is kept as it is, while -1, the value for no selection, becomes 1.
TEST(ProgramChoice, StoringOverAProgramReplacesItsStrings) {
  OwnedAction action;
  MakeProgramAction(action.Value, "old.exe", "-x", "D:\\old", 0);
  StoreProgram(action.Value, Owned("new.exe"), Owned("a b"), Owned("C:\\new"), 11);
  EXPECT_EQ(Shown(action.Value.Run.Program), "new.exe");
  EXPECT_EQ(Shown(action.Value.Run.Parameters), "a b");
  EXPECT_EQ(Shown(action.Value.Run.Directory), "C:\\new");
  EXPECT_EQ(action.Value.Run.ShowCommand, 11);
  // A show command the list does not offer opens unselected; OK stores "Normal".
  StoreProgram(action.Value, Owned("x"), Owned(""), Owned(""), -1);
  EXPECT_EQ(action.Value.Run.ShowCommand, 1);
}

// The list starts at key code 1, so the position is the code minus one: 0x41 opens at 0x40 and 254
// at 253. Codes 0 and 255 are outside the list and give -1. The stroke's stored value is its
// position. Of the modifiers just the three lowest bits are shown: 0xF9 & 7 leaves 1, which is
// Shift.
TEST(KeyboardChoice, OpeningPositions) {
  const struct {
    std::uint8_t Key;
    std::uint8_t Stroke;
    std::uint8_t Modifiers;
    int KeyPosition;
    std::uint8_t ModifiersShown;
  } cases[] = {
      {0x41, 1, 0, 0x40, 0}, {1, 2, 7, 0, 7},
      {254, 0, 2, 253, 2},   {0, 0, 0, -1, 0},                      // never offered: no key selected
      {255, 0, 0, -1, 0},    {0x0D, 0, 0xF9, 0x0C, ModifierShift},  // unknown bits are not shown
  };
  for (const auto& c : cases) {
    OwnedAction action;
    action.Value.Reset(ActionType::UseKeyboard);
    action.Value.Keys.VirtualKey = c.Key;
    action.Value.Keys.Stroke = static_cast<KeyStroke>(c.Stroke);
    action.Value.Keys.Modifiers = c.Modifiers;
    const KeyboardChoice choice = KeyboardChoiceOf(action.Value);
    // The key is printed through int, because a std::uint8_t would be written to the message as a
    // character.
    EXPECT_EQ(choice.KeyPosition, c.KeyPosition) << "key " << int(c.Key);
    EXPECT_EQ(choice.StrokePosition, c.Stroke) << "key " << int(c.Key);
    EXPECT_EQ(choice.Modifiers, c.ModifiersShown) << "key " << int(c.Key);
  }
  OwnedAction program;
  MakeProgramAction(program.Value, "a", "b", "c", 1);
  // An action of another type opens on the first key, position 0. That differs from a keyboard
  // action with a code outside the list, which opens with nothing selected.
  const KeyboardChoice defaults = KeyboardChoiceOf(program.Value);
  EXPECT_EQ(defaults.KeyPosition, 0);
  EXPECT_EQ(defaults.StrokePosition, 0);
  EXPECT_EQ(defaults.Modifiers, 0);
}

TEST(KeyboardChoice, StoringOverAProgramKeepsOnlyTheKeyFields) {
  OwnedAction action;
  MakeProgramAction(action.Value, "old.exe", "-x", "D:\\old", 5);
  action.Value.Flags = SomeFlags;
  // The way back adds one to the position: 0x40 is stored as key 0x41, and stroke position 2 as
  // LetUp.
  StoreKeyboard(action.Value, {0x40, 2, ModifierControl | ModifierAlt});
  ASSERT_EQ(action.Value.Type, ActionType::UseKeyboard);
  EXPECT_EQ(action.Value.Keys.VirtualKey, 0x41);
  EXPECT_EQ(action.Value.Keys.Stroke, KeyStroke::LetUp);
  EXPECT_EQ(action.Value.Keys.Modifiers, ModifierControl | ModifierAlt);
  EXPECT_EQ(action.Value.Flags, SomeFlags);
  // The strings were released (the sanitizer would see a leak) and nothing of them is left.
  Action cleared;
  // A fresh action with the same type, flags and key fields is compared byte by byte with the
  // stored one. A pointer left over from the program would show up as a difference, even in bytes
  // the key fields do not use.
  cleared.Reset(ActionType::UseKeyboard);
  cleared.Flags = SomeFlags;
  cleared.Keys = action.Value.Keys;
  // The length is given explicitly, because the bytes contain zeros and a string built from the
  // pointer alone would end at the first one.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&action.Value), sizeof(Action)),
            std::string(reinterpret_cast<const char*>(&cleared), sizeof(Action)));

  // No selection is stored as key 0. That code is not in the list, so the editor opens with no key
  // selected again, as the table of opening positions shows.
  StoreKeyboard(action.Value, {-1, 0, 0});  // no key selected
  EXPECT_EQ(action.Value.Keys.VirtualKey, 0);
}

// The list leaves out the set being edited, so sets before it keep their index as position and
// sets after it move up by one. With set 2 edited, set 1 is at position 1 and set 3 at position 2.
// Set 2 itself has no position and gives -1.
TEST(ControlSetChoice, OpeningPositionsSkipTheEditedSet) {
  const struct {
    std::int32_t Edited;
    std::uint8_t Mode;
    std::int32_t SetIndex;
    int SetPosition;
  } cases[] = {
      {2, 0, 1, 1},                 // set 2 of four: set 1 is the second entry
      {2, 1, 3, 2},                 // set 3 is the third
      {2, 0, 0, 0}, {0, 2, 1, 0},   // by focus, as stored for "Default"
      {1, 1, 0, 0}, {2, 0, 2, -1},  // a reference to the edited set itself: nothing selected
  };
  for (const auto& c : cases) {
    OwnedAction action;
    MakeSetAction(action.Value, c.SetIndex, static_cast<ControlSetMode>(c.Mode));
    const ControlSetChoice choice = ControlSetChoiceOf(action.Value, c.Edited);
    EXPECT_EQ(choice.ModePosition, c.Mode);
    EXPECT_EQ(choice.SetPosition, c.SetPosition) << "edited " << c.Edited << " set " << c.SetIndex;
  }
  OwnedAction other;
  other.Value.Reset(ActionType::WindowMessage);
  // With set 0 edited, the default position 0 means set 1, the first set in the list. Below, the
  // set list is enabled for modes 0 and 1 and disabled for 2, by focus, where the choice would
  // have no effect.
  const ControlSetChoice defaults = ControlSetChoiceOf(other.Value, 0);
  EXPECT_EQ(defaults.ModePosition, 0);
  EXPECT_EQ(defaults.SetPosition, 0);
  EXPECT_TRUE(SetListEnabled(0));
  EXPECT_TRUE(SetListEnabled(1));
  EXPECT_FALSE(SetListEnabled(2));
}

// Reverses the mapping: positions below the edited set are the index itself, the others are one
// less than it. With set 2 edited, position 1 is set 1 and position 2 is set 3. Modes 0 and 1
// without a selected set are refused. By focus needs no selection and stores the first listed set:
// 1 when set 0 is edited, otherwise 0.
TEST(ControlSetChoice, StoringMapsThePositionBackOrRefuses) {
  const struct {
    std::int32_t Edited;
    int Mode;
    int SetPosition;
    bool Stored;
    std::int32_t SetIndex;
  } cases[] = {
      {2, 0, 2, true, 3},                                               // third entry of sets 0, 1, 3
      {2, 1, 1, true, 1},   {2, 1, 0, true, 0},  {0, 0, -1, false, 0},  // "Default" alone: nothing to choose
      {0, 1, -1, false, 0}, {0, 2, -1, true, 1},                        // by focus takes the first listed set
      {3, 2, 2, true, 0},                                               // by focus ignores the list
      {1, -1, 0, true, 0},  // a mode the list does not offer stores Activate
  };
  for (const auto& c : cases) {
    OwnedAction action;
    // Starting from a program makes a refusal visible: the type and the string must still be there
    // afterwards. A store that cleared the action before testing the selection would fail here.
    MakeProgramAction(action.Value, "old.exe", "", "", 1);
    action.Value.Flags = SomeFlags;
    const bool stored = StoreControlSet(action.Value, {c.Mode, c.SetPosition}, c.Edited);
    ASSERT_EQ(stored, c.Stored) << "edited " << c.Edited << " mode " << c.Mode << " position " << c.SetPosition;
    EXPECT_EQ(action.Value.Flags, SomeFlags);
    if (!stored) {
      EXPECT_EQ(action.Value.Type, ActionType::RunProgram);
      EXPECT_EQ(Shown(action.Value.Run.Program), "old.exe");
      continue;
    }
    ASSERT_EQ(action.Value.Type, ActionType::ControlSetAction);
    EXPECT_EQ(action.Value.Set.SetIndex, c.SetIndex) << "edited " << c.Edited << " position " << c.SetPosition;
    // Mode -1 means no selection and is stored as 0; the other modes in the table are stored
    // unchanged.
    EXPECT_EQ(static_cast<int>(action.Value.Set.Mode), c.Mode < 0 ? 0 : c.Mode);
    EXPECT_EQ(action.Value.Set.DeferDepth, 0);
  }
}

// The action is a control-set action already and has a count of 4. The store has to reset the
// count here too, and not only when it changes the type.
TEST(ControlSetChoice, StoringStartsADeferralCounterAtZero) {
  OwnedAction action;
  MakeSetAction(action.Value, 1, ControlSetMode::DeferTo);
  action.Value.Set.DeferDepth = 4;
  ASSERT_TRUE(StoreControlSet(action.Value, {1, 0}, 2));
  EXPECT_EQ(action.Value.Set.DeferDepth, 0);
}

TEST(WindowMessageChoice, OpensOnTheActionOrOnZeros) {
  OwnedAction message;
  message.Value.Reset(ActionType::WindowMessage);
  // 4000000000 is above the largest signed 32-bit value, 2147483647, and -7 is below zero.
  // Together they show that WParam is carried as unsigned and LParam as signed.
  message.Value.Window = {WindowTarget::LastActivationWindow, 0x111, 4000000000u, -7};
  WindowMessageChoice choice = WindowMessageChoiceOf(message.Value);
  EXPECT_EQ(choice.TargetPosition, 1);
  EXPECT_EQ(choice.Message, 0x111u);
  EXPECT_EQ(choice.WParam, 4000000000u);
  EXPECT_EQ(choice.LParam, -7);

  OwnedAction none;
  choice = WindowMessageChoiceOf(none.Value);
  EXPECT_EQ(choice.TargetPosition, 0);
  EXPECT_EQ(choice.Message, 0u);
  EXPECT_EQ(choice.WParam, 0u);
  EXPECT_EQ(choice.LParam, 0);

  none.Value.Flags = SomeFlags;
  // The choice is given as target position, message, wParam and lParam; position 1 has to come
  // back as LastActivationWindow, the reverse of the opening above.
  StoreWindowMessage(none.Value, {1, 16, 2, -3});
  ASSERT_EQ(none.Value.Type, ActionType::WindowMessage);
  EXPECT_EQ(none.Value.Window.Target, WindowTarget::LastActivationWindow);
  EXPECT_EQ(none.Value.Window.Message, 16u);
  EXPECT_EQ(none.Value.Window.WParam, 2u);
  EXPECT_EQ(none.Value.Window.LParam, -3);
  EXPECT_EQ(none.Value.Flags, SomeFlags);
}

// The first argument says whether the row belongs to the key map. A sequence's row gets no timing
// even for the Pushed event.
TEST(TimingChoice, OnlyPushedAndHeldKeyMapRowsOfferIt) {
  EXPECT_EQ(TimingRowOf(true, EventPushed), TimingRow::Pushed);
  EXPECT_EQ(TimingRowOf(true, EventHeld), TimingRow::Held);
  EXPECT_EQ(TimingRowOf(true, EventReleased), TimingRow::None);
  EXPECT_EQ(TimingRowOf(false, EventPushed), TimingRow::None) << "a sequence's row";
}

// For a Pushed row the run choice is bit 0x02, and the second position is ignored: 0xFF with {0,
// 3} becomes 0xFD. For a Held row the run choice is bit 0x04 and the start is held in bits 0x18:
// 0xE3 with {1, 2} gains 0x04 and 0x10 and becomes 0xF7. Positions of -1 or beyond the list store
// the first choice, and a row without timing keeps all its bits.
TEST(TimingChoice, OpensOnTheRowsBitsAndStoresThemKeepingEveryOtherBit) {
  struct Case {
    TimingRow Row;
    std::uint8_t Flags;  // before
    TimingChoice Opened;
    TimingChoice Stored;
    std::uint8_t After;
  } const cases[] = {
      {TimingRow::Pushed, 0xE1, {0, 0}, {1, -1}, 0xE3},
      {TimingRow::Pushed, 0xFF, {1, 0}, {0, 3}, 0xFD},
      {TimingRow::Pushed, 0x03, {1, 0}, {-1, 0}, 0x01},  // no selection: the first choice, at the push
      {TimingRow::Held, 0xE3, {0, 0}, {1, 2}, 0xF7},
      {TimingRow::Held, 0x1D, {1, 3}, {0, 0}, 0x01},
      {TimingRow::Held, 0x0C, {1, 1}, {-1, -1}, 0x00},
      {TimingRow::Held, 0x01, {0, 0}, {0, 9}, 0x01},  // a position beyond the list: the 1st Held
      {TimingRow::None, 0xFF, {0, 0}, {0, 0}, 0xFF},
      {TimingRow::None, 0x01, {0, 0}, {1, 3}, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << static_cast<int>(c.Row) << " flags " << int{c.Flags});
    OwnedAction action;
    MakeSetAction(action.Value, 1, ControlSetMode::Activate);
    action.Value.Flags = c.Flags;
    // The opening is read before the store, so one table line tests both directions from the same
    // flags.
    const TimingChoice opened = TimingChoiceOf(action.Value, c.Row);
    EXPECT_EQ(opened.RunPosition, c.Opened.RunPosition);
    EXPECT_EQ(opened.FromPosition, c.Opened.FromPosition);
    StoreTiming(action.Value, c.Row, c.Stored);
    EXPECT_EQ(action.Value.Flags, c.After);
  }
}

// The timing lives in Flags and not in the fields of a type, so turning a program into a key must
// not lose it.
TEST(TimingChoice, AnotherTypeChosenForTheRowKeepsItsTiming) {
  OwnedAction action;
  MakeProgramAction(action.Value, "a.exe", nullptr, nullptr, 1);
  action.Value.Flags = ActionEnabled | RunOncePerPress | WithHeldToLetPass(0, 1);
  EXPECT_EQ(TimingChoiceOf(action.Value, TimingRow::Held).FromPosition, 1);
  StoreKeyboard(action.Value, {0x47, 0, 0});
  // Storing what was just read has to change nothing, as when the editor is opened and closed with
  // OK untouched.
  StoreTiming(action.Value, TimingRow::Held, TimingChoiceOf(action.Value, TimingRow::Held));
  EXPECT_EQ(action.Value.Flags, ActionEnabled | RunOncePerPress | WithHeldToLetPass(0, 1));
}

// Empty or blank text reads as 0, and leading zeros do not count towards the size. 4294967296 is
// refused instead of wrapping round to 0, and so is a number too long even for 64 bits. A sign is
// refused in front of any number, even a plus.
TEST(DecimalText, UnsignedFieldsTakeZeroTo4294967295) {
  const struct {
    const char* Text;
    bool Read;
    std::uint32_t Value;
  } cases[] = {
      {"", true, 0},
      {"   ", true, 0},
      {"0", true, 0},
      {"273", true, 273},
      {" 42 ", true, 42},
      {"4294967295", true, 4294967295u},
      {"0000000000004294967295", true, 4294967295u},
      {"4294967296", false, 0},
      {"5000000000", false, 0},
      {"99999999999999999999999", false, 0},
      {"-1", false, 0},
      {"+1", false, 0},
      {"12a", false, 0},
      {"1 2", false, 0},
      {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    // 77 stands in no table line, so it shows that a refused text leaves the caller's value
    // untouched.
    std::uint32_t value = 77;
    EXPECT_EQ(ReadUnsigned32(c.Text, &value), c.Read) << '"' << c.Text << '"';
    EXPECT_EQ(value, c.Read ? c.Value : 77u) << '"' << c.Text << '"';
  }
}

// The range is uneven: -2147483648 is read but 2147483648 is refused. 4294967295 is refused too
// and not taken as -1. One sign directly before the digits is allowed; a sign alone, a doubled
// sign or a space after it is refused, although empty text reads as 0.
TEST(DecimalText, SignedFieldTakesTheInt32Range) {
  const struct {
    const char* Text;
    bool Read;
    std::int32_t Value;
  } cases[] = {
      {"", true, 0},
      {"-0", true, 0},
      {"2147483647", true, 2147483647},
      {"+2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {" -5 ", true, -5},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"4294967295", false, 0},
      {"-", false, 0},
      {"--1", false, 0},
      {"- 1", false, 0},
  };
  for (const auto& c : cases) {
    std::int32_t value = 77;
    EXPECT_EQ(ReadSigned32(c.Text, &value), c.Read) << '"' << c.Text << '"';
    EXPECT_EQ(value, c.Read ? c.Value : 77) << '"' << c.Text << '"';
  }
}
