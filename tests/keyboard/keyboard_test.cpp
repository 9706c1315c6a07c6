/*
 * Runs SynthesizeKeys and BuildKeyInput against a fake desktop and compares the key records they
 * produce with expected ones. A table case gives the stroke, modifiers, key and pretended key
 * states; the test loads those states into the fake, makes one call and reads back what was sent.
 * The fake is state shared by all the tests, so it has to be reset before each case, and the key
 * states set after the reset. Expected records are listed in sending order, because order is part
 * of what is checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/keyboard.h"
#include "tests/support/fake_desktop.h"

namespace {

constexpr std::uint8_t Shift = 0x10, Control = 0x11, Alt = 0x12, KeyA = 0x41;
// Only bit 15 is set, which makes the value negative as a 16-bit integer. The -1 used in some
// cases has that bit set as well, along with all the others.
constexpr std::int16_t Held = static_cast<std::int16_t>(0x8000);

struct Record {
  std::uint8_t key;
  bool up;
  bool operator==(const Record& other) const { return key == other.key && up == other.up; }
};
// Lets a failed comparison print its records readably. The cast to int is needed because a
// std::uint8_t would be written as a character, and std::dec puts the stream back so that later
// numbers are not in hex.
std::ostream& operator<<(std::ostream& out, const Record& r) {
  return out << std::hex << "0x" << int(r.key) << (r.up ? " up" : " down") << std::dec;
}

Record Down(std::uint8_t key) { return {key, false}; }
Record Up(std::uint8_t key) { return {key, true}; }

// The stroke comes in as a plain number and is cast, so that the table can also pass values such
// as 3 and 255 and pin down how they are handled.
Action KeyboardAction(std::uint8_t stroke, std::uint8_t modifiers, std::uint8_t key) {
  Action action;
  action.Reset(ActionType::UseKeyboard);
  action.Flags = ActionEnabled;
  action.Keys.VirtualKey = key;
  action.Keys.Modifiers = modifiers;
  action.Keys.Stroke = static_cast<KeyStroke>(stroke);
  return action;
}

struct KeyState {
  std::uint8_t key;
  std::int16_t state;
};

// Keys not listed in states keep what the fake has after its reset, which the expected records
// treat as not held.
struct Case {
  const char* name;
  std::uint8_t stroke;
  std::uint8_t modifiers;
  std::uint8_t key;
  std::vector<KeyState> states;  // what GetAsyncKeyState answers
  std::vector<Record> sent;      // empty: no SendInput call at all
};

constexpr std::uint8_t S = ModifierShift, Ct = ModifierControl, A = ModifierAlt;

}  // namespace

// Press sends modifiers down as Shift, Control, Alt, then the key down and up, then the modifiers
// up in reverse; all three make eight records. A held modifier drops out of both halves, so
// holding Control leaves six, and a held key drops everything. The other strokes send one
// transition per key, modifiers first, whatever is held.
TEST(SynthesizeKeys, RecordsForEveryStrokeModifiersAndHeldKeys) {
  const Case cases[] = {
      {"press, no modifiers", 0, 0, KeyA, {}, {Down(KeyA), Up(KeyA)}},
      {"press, Shift", 0, S, KeyA, {}, {Down(Shift), Down(KeyA), Up(KeyA), Up(Shift)}},
      {"press, Control", 0, Ct, KeyA, {}, {Down(Control), Down(KeyA), Up(KeyA), Up(Control)}},
      {"press, Alt", 0, A, 0x73, {}, {Down(Alt), Down(0x73), Up(0x73), Up(Alt)}},
      {"press, Alt and Shift go in fixed order",
       0,
       A | S,
       KeyA,
       {},
       {Down(Shift), Down(Alt), Down(KeyA), Up(KeyA), Up(Alt), Up(Shift)}},
      {"press, all three",
       0,
       S | Ct | A,
       KeyA,
       {},
       {Down(Shift), Down(Control), Down(Alt), Down(KeyA), Up(KeyA), Up(Alt), Up(Control), Up(Shift)}},
      {"other modifier bits add nothing", 0, 0xF8, KeyA, {}, {Down(KeyA), Up(KeyA)}},
      {"every modifier bit",
       0,
       0xFF,
       KeyA,
       {},
       {Down(Shift), Down(Control), Down(Alt), Down(KeyA), Up(KeyA), Up(Alt), Up(Control), Up(Shift)}},
      {"press leaves out a held modifier and its key-up",
       0,
       S | Ct | A,
       KeyA,
       {{Control, Held}},
       {Down(Shift), Down(Alt), Down(KeyA), Up(KeyA), Up(Alt), Up(Shift)}},
      {"press with every modifier held sends the key alone",
       0,
       S | Ct | A,
       KeyA,
       {{Shift, Held}, {Control, Held}, {Alt, -1}},
       {Down(KeyA), Up(KeyA)}},
      {"press of a held key sends nothing at all", 0, S | Ct, KeyA, {{KeyA, Held}}, {}},
      {"press of a held key alone sends nothing", 0, 0, KeyA, {{KeyA, -1}}, {}},
      // Only bit 15 means "down now"; bit 0 (pressed since the last query) and
      // the bits the system never sets do not.
      {"pressed-since-last-query is not held",
       0,
       S,
       KeyA,
       {{Shift, 0x0001}, {KeyA, 0x7FFF}},
       {Down(Shift), Down(KeyA), Up(KeyA), Up(Shift)}},
      {"hold down", 1, 0, KeyA, {}, {Down(KeyA)}},
      {"hold down, Shift first", 1, S, KeyA, {}, {Down(Shift), Down(KeyA)}},
      {"hold down, all three, no mirror", 1, S | Ct | A, KeyA, {}, {Down(Shift), Down(Control), Down(Alt), Down(KeyA)}},
      {"hold down ignores held keys", 1, S, KeyA, {{Shift, Held}, {KeyA, Held}}, {Down(Shift), Down(KeyA)}},
      {"let up", 2, 0, KeyA, {}, {Up(KeyA)}},
      {"let up, Shift first", 2, S, KeyA, {}, {Up(Shift), Up(KeyA)}},
      {"let up, all three, same order", 2, S | Ct | A, KeyA, {}, {Up(Shift), Up(Control), Up(Alt), Up(KeyA)}},
      {"let up of held keys", 2, Ct, KeyA, {{Control, Held}, {KeyA, Held}}, {Up(Control), Up(KeyA)}},
      {"stroke 3 presses down", 3, S, KeyA, {}, {Down(Shift), Down(KeyA)}},
      {"stroke 255 presses down, unqueried", 255, A, KeyA, {{KeyA, Held}}, {Down(Alt), Down(KeyA)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDesktop::Reset();
    for (const KeyState& k : c.states) FakeDesktop::Get().KeyStates[k.key] = k.state;

    SynthesizeKeys(KeyboardAction(c.stroke, c.modifiers, c.key));

    const FakeDesktop::State& desktop = FakeDesktop::Get();
    // An empty expectation means no call at all, not a call with zero records; continuing here
    // also avoids reading Sent[0] when nothing was sent.
    if (c.sent.empty()) {
      EXPECT_EQ(desktop.SendCalls, 0u);
      continue;
    }
    // This has to be fatal, as the loop below reads Sent[0]. It ends the whole test, so the cases
    // after a failing one do not run.
    ASSERT_EQ(desktop.SendCalls, 1u) << "one SendInput call per action";
    std::vector<Record> sent;
    for (std::uint32_t i = 0; i < desktop.Sent[0].Count; ++i)
      sent.push_back({desktop.Sent[0].Records[i].VirtualKey, desktop.Sent[0].Records[i].KeyUp});
    EXPECT_EQ(sent, c.sent);
    if (c.stroke != 0) {
      EXPECT_EQ(desktop.KeyStateQueries, 0u) << "only Press looks at the key state";
    }
  }
}

TEST(SynthesizeKeys, OtherActionTypesSendNothing) {
  FakeDesktop::Reset();
  // Everything but the type is set as for a valid key press with Shift, so the type alone must be
  // what stops the sending.
  Action action = KeyboardAction(0, S, KeyA);
  action.Type = ActionType::UseMouse;
  SynthesizeKeys(action);
  EXPECT_EQ(FakeDesktop::Get().SendCalls, 0u);
}

// Only stroke 0 depends on the key state: Held yields no record, while state 1, which lacks bit
// 15, still does. Stroke 2 gives a key-up, and 1 and 9 give a key-down even for a held key.
TEST(BuildKeyInput, SaysWhetherItProducedARecord) {
  struct BuildCase {
    std::uint8_t stroke;
    std::int16_t state;
    bool produced;
    bool up;
  } cases[] = {
      {0, 0, true, false}, {0, Held, false, false}, {0, 1, true, false},    {1, Held, true, false},
      {2, 0, true, true},  {2, Held, true, true},   {9, Held, true, false},
  };
  for (const BuildCase& c : cases) {
    FakeDesktop::Reset();
    FakeDesktop::Get().KeyStates[0x5A] = c.state;
    // Starts with key 0, so finding 0x5A afterwards proves that the call filled it in. When no
    // record is produced, its contents are not checked.
    Desktop::KeyInput record{0, false};
    EXPECT_EQ(BuildKeyInput(record, static_cast<KeyStroke>(c.stroke), 0x5A), c.produced) << int(c.stroke);
    if (c.produced) {
      EXPECT_EQ(record.VirtualKey, 0x5A);
      EXPECT_EQ(record.KeyUp, c.up) << int(c.stroke);
    }
  }
}
