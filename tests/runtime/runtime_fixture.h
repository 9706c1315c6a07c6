// The process-wide plug-in state is shared by every test of the binary: the
// fixture empties it, and the fake desktop, before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "model/action.h"
#include "model/control_set_list.h"
#include "runtime/plugin_state.h"
#include "runtime/press_record.h"
#include "tests/support/action_builders.h"
#include "tests/support/fake_desktop.h"

inline void ResetPlugin() {
  LetGoOfEverything();  // no key held down, no tap pending from the test before
  LiveSets.Clear();
  LiveSets.Processes.Clear();
  LiveSets.Settings.Reset();
  EditSets.Clear();
  EditSets.Processes.Clear();
  EditSets.Settings.Reset();
  DefaultSet = nullptr;
  ActiveSet = nullptr;
  EditedSet = nullptr;
  LastActivationWindow = 0;
  LearningWindow = 0;
  FollowedWindow = 0;
  FollowedProcessId = 0;
  FollowedPath[0] = '\0';
  ConfigPath[0] = '\0';
  ModuleInstance = 0;
  ConfigKeptAsidePending = false;
  ConfigState = ConfigFileState::Read;
  ConfigReadError = 0;
  ConfigSetsRead = 0;
  FakeDesktop::Reset();
  ForgetPress();  // it points into the sets just cleared
}

inline void Enable(Action& action) { action.Flags |= ActionEnabled; }

// A WindowMessage to the focus window; tests tell actions apart by `message`.
inline void MakePost(Action& action, std::uint32_t message) {
  action.Reset(ActionType::WindowMessage);
  action.Window.Target = WindowTarget::FocusWindow;
  action.Window.Message = message;
}

// The messages posted so far, in order.
inline std::vector<std::uint32_t> PostedMessages() {
  std::vector<std::uint32_t> messages;
  const FakeDesktop::State& desktop = FakeDesktop::Get();
  for (std::uint32_t i = 0; i < desktop.PostCalls && i < FakeDesktop::MaxRecorded; ++i)
    messages.push_back(desktop.Posted[i].Message);
  return messages;
}

class RuntimeTest : public ::testing::Test {
 protected:
  static constexpr Desktop::Window FocusWindow = 0x100;

  void SetUp() override {
    ResetPlugin();
    FakeDesktop::Get().Foreground = FocusWindow;
  }
  void TearDown() override { ResetPlugin(); }

  // LiveSets as start-up leaves it, with the sets named, and `active` current.
  void UseSets(std::initializer_list<const char*> names, std::int32_t active = 0) {
    for (const char* name : names) ASSERT_NE(LiveSets.AddNamed(name), nullptr);
    DefaultSet = LiveSets.GetItem(0);
    ActivateControlSet(active);
  }

  ControlSet& Set(std::int32_t index) { return *LiveSets.GetItem(index); }
  KeyMapEntry& Entry(std::int32_t set, std::uint8_t button, std::uint8_t event) {
    return Set(set).Keys.Entries[button * EventCount + event];
  }
  Sequence& AddSequence(std::int32_t set, const std::vector<ButtonCode>& codes) {
    Sequence* sequence = Set(set).Sequences.Append();
    EXPECT_NE(sequence, nullptr);
    EXPECT_TRUE(sequence->SetButtons(codes.data(), static_cast<std::uint32_t>(codes.size())));
    return *sequence;
  }
  Sequence& AddSequence(std::int32_t set, std::initializer_list<ButtonCode> buttons) {
    return AddSequence(set, std::vector<ButtonCode>(buttons));
  }
};
