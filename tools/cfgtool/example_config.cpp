#include "tools/cfgtool/example_config.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "model/control_set_list.h"
#include "model/entry_timing.h"
#include "model/owned_string.h"

namespace {

// Messages the example posts; WM_APP (0x8000) plus 1 to 4.
constexpr std::uint32_t ExampleKeyMapMessage = 0x8001;    // Number 2 of "Default"
constexpr std::uint32_t ExampleSequenceMessage = 0x8002;  // the sequence A, B, C
constexpr std::uint32_t ExampleFocusMessage = 0x8003;     // Number 2 of "Browser"
constexpr std::uint32_t ExampleHoldMessage = 0x8004;      // Number 4 of "Default", held

// The file the example's program start leaves in the AppData folder, and
// the cmd.exe parameters that write it. cmd.exe is on every Windows; it
// expands %AppData% itself, so its trace lands beside the configuration.
// run_demo.sh and the remote-host test look for it by this name.
constexpr char ExampleTraceFile[] = "Tobrelfin-example.txt";
constexpr char TraceCommandStart[] = "/c echo Started by Tobrelfin at %TIME%> \"%AppData%\\";
constexpr char TraceCommandEnd[] = "\"";

// Virtual keys the example types.
constexpr std::uint8_t KeyH = 0x48;
constexpr std::uint8_t KeyT = 0x54;
constexpr std::uint8_t KeyF5 = 0x74;
constexpr std::uint8_t KeyTab = 0x09;
constexpr std::uint8_t KeyPageUp = 0x21;
constexpr std::uint8_t KeyPageDown = 0x22;
constexpr std::uint8_t KeyBrowserBack = 0xA6;
constexpr std::uint8_t KeyBrowserForward = 0xA7;
constexpr std::uint8_t KeyVolumeMute = 0xAD;
constexpr std::uint8_t KeyVolumeDown = 0xAE;
constexpr std::uint8_t KeyVolumeUp = 0xAF;
constexpr std::uint8_t KeyNextTrack = 0xB0;
constexpr std::uint8_t KeyPreviousTrack = 0xB1;
constexpr std::uint8_t KeyStopMedia = 0xB2;
constexpr std::uint8_t KeyPlayPause = 0xB3;

// Button codes the example maps.
constexpr ButtonCode Number1 = 1, Number2 = 2, Number3 = 3, Number4 = 4, Hand = 10, ChannelUp = 23, ChannelDown = 24,
                     VolumeUp = 25, VolumeDown = 26, Mute = 27, Up = 30, Down = 31, Left = 32, Right = 33, Ok = 34,
                     FastForward = 35, Rewind = 36, Play = 37, Stop = 39, ButtonA = 42, ButtonB = 43, ButtonC = 44,
                     Web = 49, Power = 52;

constexpr std::int32_t DefaultIndex = 0, MediaIndex = 1, BrowserIndex = 2;

void Enable(Action& action, ActionType type) {
  action.Reset(type);
  action.Flags |= ActionEnabled;
}

void SetKeys(Action& action, std::uint8_t key, std::uint8_t modifiers = 0, KeyStroke stroke = KeyStroke::Press) {
  Enable(action, ActionType::UseKeyboard);
  action.Keys.VirtualKey = key;
  action.Keys.Modifiers = modifiers;
  action.Keys.Stroke = stroke;
}

void SetControlSet(Action& action, std::int32_t index, ControlSetMode mode) {
  Enable(action, ActionType::ControlSetAction);
  action.Set.SetIndex = index;
  action.Set.Mode = mode;
}

void SetMessage(Action& action, WindowTarget target, std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) {
  Enable(action, ActionType::WindowMessage);
  action.Window.Target = target;
  action.Window.Message = message;
  action.Window.WParam = wParam;
  action.Window.LParam = lParam;
}

bool SetProgram(Action& action, const char* program, const char* parameters, std::int16_t showCommand) {
  Enable(action, ActionType::RunProgram);
  action.Run.ShowCommand = showCommand;
  return DuplicateString(program, &action.Run.Program) && DuplicateString(parameters, &action.Run.Parameters);
}

Action& Pushed(ControlSet& set, ButtonCode button) { return set.Keys.GetEntry(button, EventPushed)->Action; }

// A new sequence of `buttons`; its action is filled in by the caller.
Action* AddSequence(ControlSet& set, std::initializer_list<ButtonCode> buttons) {
  Sequence* sequence = set.Sequences.Append();
  if (sequence == nullptr || !sequence->SetButtons(buttons.begin(), static_cast<std::uint32_t>(buttons.size())))
    return nullptr;
  return &sequence->Action;
}

bool FillDefault(ControlSet& set) {
  SetKeys(Pushed(set, Number1), KeyH, ModifierShift);
  SetMessage(Pushed(set, Number2), WindowTarget::FocusWindow, ExampleKeyMapMessage, 2, 42);
  char trace[sizeof TraceCommandStart + sizeof ExampleTraceFile + sizeof TraceCommandEnd];
  std::strcpy(trace, TraceCommandStart);
  std::strcat(trace, ExampleTraceFile);
  std::strcat(trace, TraceCommandEnd);
  if (!SetProgram(Pushed(set, Number3), "cmd.exe", trace, 0)) return false;
  // Tap or hold: a tap types T at the release; held, the button posts its
  // message once, at the 2nd Held (after about 0.75 s), and types nothing.
  SetKeys(Pushed(set, Number4), KeyT);
  Pushed(set, Number4).Flags |= RunAtReleaseUnlessHeld;
  Action& held = set.Keys.GetEntry(Number4, EventHeld)->Action;
  SetMessage(held, WindowTarget::FocusWindow, ExampleHoldMessage, 4, 0);
  held.Flags = WithHeldToLetPass(held.Flags | RunOncePerPress, 1);
  SetControlSet(Pushed(set, Play), MediaIndex, ControlSetMode::Activate);
  SetControlSet(Pushed(set, Web), BrowserIndex, ControlSetMode::Activate);
  SetControlSet(Pushed(set, Hand), DefaultIndex, ControlSetMode::ActivateByFocus);
  SetControlSet(Pushed(set, Power), DefaultIndex, ControlSetMode::Activate);
  // A mouse action does nothing, but it is carried and consumes the event.
  Enable(Pushed(set, Ok), ActionType::UseMouse);

  Action* sequence = AddSequence(set, {ButtonA, ButtonB, ButtonC});
  if (sequence == nullptr) return false;
  SetMessage(*sequence, WindowTarget::FocusWindow, ExampleSequenceMessage, 3, 0);
  return true;
}

bool FillMedia(ControlSet& set) {
  set.Sequences.Timeout = 2000;
  set.Sequences.Suppress = SuppressMode::OnComplete;
  SetKeys(Pushed(set, Play), KeyPlayPause);
  SetKeys(Pushed(set, Stop), KeyStopMedia);
  SetKeys(Pushed(set, VolumeUp), KeyVolumeUp);
  SetKeys(Pushed(set, VolumeDown), KeyVolumeDown);
  SetKeys(Pushed(set, Mute), KeyVolumeMute);
  // Number 1 borrows the browser's meaning; Number 2 does nothing here,
  // which hides the message the default set would post.
  SetControlSet(Pushed(set, Number1), BrowserIndex, ControlSetMode::DeferTo);
  Enable(Pushed(set, Number2), ActionType::NoAction);

  Action* next = AddSequence(set, {FastForward, FastForward});
  if (next == nullptr) return false;
  SetKeys(*next, KeyNextTrack);
  Action* previous = AddSequence(set, {Rewind, Rewind});
  if (previous == nullptr) return false;
  SetKeys(*previous, KeyPreviousTrack);
  return true;
}

void FillBrowser(ControlSet& set) {
  set.Sequences.Suppress = SuppressMode::Never;
  SetKeys(Pushed(set, Number1), KeyF5);
  SetMessage(Pushed(set, Number2), WindowTarget::LastActivationWindow, ExampleFocusMessage, 0, -1);
  SetKeys(Pushed(set, Left), KeyBrowserBack);
  SetKeys(Pushed(set, Right), KeyBrowserForward);
  SetKeys(Pushed(set, Up), KeyPageUp);
  SetKeys(Pushed(set, Down), KeyPageDown);
  SetKeys(set.Keys.GetEntry(Down, EventHeld)->Action, KeyPageDown);
  SetKeys(Pushed(set, ChannelUp), KeyTab, ModifierControl);
  SetKeys(Pushed(set, ChannelDown), KeyTab, ModifierControl | ModifierShift);
}

}  // namespace

bool BuildExampleConfiguration(ControlSetList& list) {
  ControlSet* defaultSet = list.AddNamed("Default");
  ControlSet* media = list.AddNamed("Media");
  ControlSet* browser = list.AddNamed("Browser");
  if (defaultSet == nullptr || media == nullptr || browser == nullptr) return false;
  if (!FillDefault(*defaultSet) || !FillMedia(*media)) return false;
  FillBrowser(*browser);
  // Entries end a process image path; the first that matches wins. The last
  // one lets the test window of remote-host choose "Browser" by focus.
  return list.Processes.Add("\\firefox.exe", BrowserIndex) != nullptr &&
         list.Processes.Add("\\vlc.exe", MediaIndex) != nullptr &&
         list.Processes.Add("remote-host.exe", BrowserIndex) != nullptr;
}
