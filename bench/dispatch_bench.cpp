// HandleKey on the fake desktop: time, instructions and heap allocations per
// button event, beside a baseline of one table lookup and one indirect call,
// and beside LIRC's lirc_code2char on the same mappings written as an lircrc.
#include <lirc/lirc_client.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_harness.h"
#include "model/entry_timing.h"
#include "runtime/dispatch.h"
#include "runtime/plugin_state.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/test_allocator.h"

namespace {

constexpr std::uint8_t HitButton = 5;
constexpr std::uint64_t Batch = 1000;

std::uint64_t Allocations() { return CountingAllocator::Total(); }

void ResetSets() {
  LiveSets.Clear();
  LiveSets.Processes.Clear();
  LiveSets.Settings.Reset();
  FollowedWindow = 0;
  DefaultSet = nullptr;
  ActiveSet = nullptr;
  FakeDesktop::Reset();
}

// The default set and an active one, as start-up leaves them.
void MakeSets() {
  ResetSets();
  LiveSets.AddNamed("Default");
  LiveSets.AddNamed("Active");
  DefaultSet = LiveSets.GetItem(0);
  ActivateControlSet(1);
}

void EnableNoAction(ControlSet& set, std::uint8_t button, std::uint8_t event) {
  Action& action = set.Keys.GetEntry(button, event)->Action;
  action.Reset(ActionType::NoAction);
  action.Flags |= ActionEnabled;
}

// Every event of these loops must be consumed.
template <std::uint32_t Event>
void PushSameButton(std::uint64_t iterations) {
  std::uint64_t consumed = 0;
  for (std::uint64_t i = 0; i < iterations; ++i) {
    std::uint32_t button = HitButton;
    benchmark::DoNotOptimize(button);
    consumed += HandleKey(0, button, Event);
  }
  Bench::Check(consumed == iterations, "an event was not consumed");
}

void MeasuredLoopHeldHit(std::uint64_t n) { PushSameButton<EventHeld>(n); }
void MeasuredLoopPushed(std::uint64_t n) { PushSameButton<EventPushed>(n); }

const int keyMapHit = Bench::Register({"BM_KeyMapHitInActiveSet",
                                       [] {
                                         MakeSets();
                                         EnableNoAction(*ActiveSet, HitButton, EventHeld);
                                       },
                                       MeasuredLoopHeldHit, ResetSets, Batch, Allocations});

const int miss = Bench::Register({"BM_MissFallsThroughToDefaultSet",
                                  [] {
                                    MakeSets();
                                    EnableNoAction(*DefaultSet, HitButton, EventHeld);
                                  },
                                  MeasuredLoopHeldHit, ResetSets, Batch, Allocations});

// A push that the active set's key map consumes, with the set following the
// program in front or not. Following, the steady path (the same window in
// front as at the last push) adds one foreground-window call and a
// comparison; the first push opens the process, the others do not.
void MakeFollowingSets(bool follow) {
  MakeSets();
  EnableNoAction(*ActiveSet, HitButton, EventPushed);
  LiveSets.Settings.FollowForeground = follow;
  LiveSets.Settings.WhenNothingMatches = NoMatchRule::KeepActive;
  FakeDesktop::State& desktop = FakeDesktop::Get();
  desktop.Foreground = 0x100;
  desktop.WindowProcesses[0x100] = 42;
  desktop.Processes[42] = {true, true, "\\Device\\HarddiskVolume2\\notepad.exe"};
  HandleKey(0, HitButton, EventPushed);  // the window is seen once before the loop
}

const int pushedHit = Bench::Register(
    {"BM_PushedKeyMapHit", [] { MakeFollowingSets(false); }, MeasuredLoopPushed, ResetSets, Batch, Allocations});
const int pushedFollowing =
    Bench::Register({"BM_PushedKeyMapHit_FollowingTheSameWindow", [] { MakeFollowingSets(true); }, MeasuredLoopPushed,
                     ResetSets, Batch, Allocations});

// The entry of HitButton's `event` posts a message to the window in front,
// as a mapping that does something does (the fake desktop counts the post),
// with the timing bits given (model/entry_timing.h).
void PostOn(ControlSet& set, std::uint8_t event, std::uint8_t timing) {
  FakeDesktop::Get().Foreground = 0x100;
  Action& action = set.Keys.GetEntry(HitButton, event)->Action;
  action.Reset(ActionType::WindowMessage);
  action.Window.Message = 0x8001;
  action.Flags = static_cast<std::uint8_t>(ActionEnabled | timing);
}

// A key-map hit whose action posts.
const int keyMapHitPosting = Bench::Register({"BM_KeyMapHitPosting",
                                              [] {
                                                MakeSets();
                                                PostOn(*ActiveSet, EventHeld, 0);
                                              },
                                              MeasuredLoopHeldHit, ResetSets, Batch, Allocations});

// Entries that run by their press's timing. A tap: the push holds the
// Pushed entry, the release runs it; one iteration is both events. A long
// press: a push and three Held of an entry that runs once per press from
// the 2nd Held (the first waits, the second runs, the third finds it ran);
// one iteration is the four events. Every entry posts.

void MeasuredLoopTap(std::uint64_t iterations) {
  std::uint64_t consumed = 0;
  for (std::uint64_t i = 0; i < iterations; ++i) {
    std::uint32_t button = HitButton;
    benchmark::DoNotOptimize(button);
    consumed += HandleKey(0, button, EventPushed);
    consumed += HandleKey(0, button, EventReleased);
  }
  Bench::Check(consumed == 2 * iterations, "a tap's event was not consumed");
}

void MeasuredLoopLongPress(std::uint64_t iterations) {
  std::uint64_t consumed = 0;
  for (std::uint64_t i = 0; i < iterations; ++i) {
    std::uint32_t button = HitButton;
    benchmark::DoNotOptimize(button);
    consumed += HandleKey(0, button, EventPushed);
    for (int held = 0; held < 3; ++held) consumed += HandleKey(0, button, EventHeld);
  }
  Bench::Check(consumed == 4 * iterations, "a long press's event was not consumed");
}

const int tap = Bench::Register({"BM_TapPushThenRelease",
                                 [] {
                                   MakeSets();
                                   PostOn(*ActiveSet, EventPushed, RunAtReleaseUnlessHeld);
                                 },
                                 MeasuredLoopTap, ResetSets, Batch, Allocations});

const int longPress = Bench::Register({"BM_LongPressPushThenThreeHeld",
                                       [] {
                                         MakeSets();
                                         PostOn(*ActiveSet, EventPushed, RunAtReleaseUnlessHeld);
                                         PostOn(*ActiveSet, EventHeld, RunOncePerPress | WithHeldToLetPass(0, 1));
                                       },
                                       MeasuredLoopLongPress, ResetSets, Batch, Allocations});

// An enabled sequence of two buttons at the end of the set's, doing nothing.
void AddSequence(ControlSet& set, ButtonCode first, ButtonCode second) {
  Sequence* sequence = set.Sequences.Append();
  const ButtonCode buttons[2] = {first, second};
  sequence->SetButtons(buttons, 2);
  sequence->Action.Flags |= ActionEnabled;
}

// 300 enabled two-button sequences in each set; the pushed button begins six
// of them and ends none, so every push keeps six attempts in progress and
// both sets are fed. Suppress is off, so the key map then consumes the push.
void AddSequences(ControlSet& set) {
  set.Sequences.Suppress = SuppressMode::Never;
  for (int i = 0; i < 300; ++i) AddSequence(set, static_cast<ButtonCode>(i % 50), static_cast<ButtonCode>(50 + i % 10));
}

const int bothSets = Bench::Register({"BM_PushedThrough300SequencesInBothSets",
                                      [] {
                                        MakeSets();
                                        AddSequences(*ActiveSet);
                                        AddSequences(*DefaultSet);
                                        LiveSets.IndexForMatching();  // as start-up and every commit do
                                        EnableNoAction(*ActiveSet, HitButton, EventPushed);
                                      },
                                      MeasuredLoopPushed, ResetSets, Batch, Allocations});

// The floor for a key-map hit: index a table by button and event and call
// through a pointer.
using Handler = bool (*)(const Action&);
__attribute__((noinline)) bool Consume(const Action& action) { return action.Type == ActionType::NoAction; }
Handler handlers[KeyMapSize];
Action actions[KeyMapSize];

void MeasuredLoopBaseline(std::uint64_t iterations) {
  Handler* table = handlers;
  benchmark::DoNotOptimize(table);
  std::uint64_t consumed = 0;
  for (std::uint64_t i = 0; i < iterations; ++i) {
    std::uint32_t button = HitButton, event = EventHeld;
    benchmark::DoNotOptimize(button);
    benchmark::DoNotOptimize(event);
    const std::uint32_t index = (button & 0xFF) * EventCount + (event & 0xFF);
    consumed += table[index](actions[index]);
  }
  Bench::Check(consumed == iterations, "the baseline did not consume");
}

const int baseline = Bench::Register({"BM_BaselineTableLookupAndIndirectCall",
                                      [] {
                                        for (Handler& handler : handlers) handler = Consume;
                                      },
                                      MeasuredLoopBaseline, [] {}, Batch, Allocations});

// --- The same mappings for Tobrelfin and for LIRC ---------------------------
//
// 60 single-button mappings (the Pushed entry of every button) and 300
// two-button sequences, button i % 50 then button 50 + i / 50: every one of
// buttons 0 to 49 begins six sequences, buttons 50 to 55 end fifty each.
// Tobrelfin holds them in one control set, the default and active one;
// LIRC in one lircrc, one begin/end block per mapping.

constexpr int SingleMappings = 60;
constexpr int SequenceMappings = 300;

ButtonCode SequenceButton(int i, int position) { return static_cast<ButtonCode>(position == 0 ? i % 50 : 50 + i / 50); }

// A fixed stream of pushes over all 60 buttons, often finishing a sequence.
constexpr int StreamLength = 1024;
ButtonCode stream[StreamLength];
void MakeStream() {
  std::uint32_t x = 12345;
  for (ButtonCode& button : stream) {
    x = x * 1103515245u + 12345u;
    button = static_cast<ButtonCode>((x >> 16) % 60);
  }
}

void MakeEquivalentSet() {
  ResetSets();
  ControlSet* set = LiveSets.AddNamed("Default");
  DefaultSet = set;
  ActivateControlSet(0);
  for (int b = 0; b < SingleMappings; ++b) EnableNoAction(*set, static_cast<std::uint8_t>(b), EventPushed);
  set->Sequences.Suppress = SuppressMode::Never;  // LIRC runs both, too
  for (int i = 0; i < SequenceMappings; ++i) AddSequence(*set, SequenceButton(i, 0), SequenceButton(i, 1));
  LiveSets.IndexForMatching();
  MakeStream();
}

void MeasuredLoopEquivalentSameButton(std::uint64_t n) { PushSameButton<EventPushed>(n); }

void MeasuredLoopEquivalentStream(std::uint64_t iterations) {
  std::uint64_t consumed = 0;
  for (std::uint64_t i = 0; i < iterations; ++i) consumed += HandleKey(0, stream[i % StreamLength], EventPushed);
  Bench::Check(consumed == iterations, "an event was not consumed");
}

const int equivalentSame = Bench::Register({"BM_HandleKey_LircMappings_SameButton", MakeEquivalentSet,
                                            MeasuredLoopEquivalentSameButton, ResetSets, Batch, Allocations});
const int equivalentStream = Bench::Register({"BM_HandleKey_LircMappings_Stream", MakeEquivalentSet,
                                              MeasuredLoopEquivalentStream, ResetSets, Batch, Allocations});

lirc_config* lircConfig = nullptr;
char lircCodes[SingleMappings][64];  // what lircd would send for each button

std::string LircButton(int b) {
  char name[8];
  std::snprintf(name, sizeof name, "B%02d", b);
  return name;
}

void MakeLircConfig() {
  char path[] = "/tmp/tobrelfin-lircrc-XXXXXX";
  const int fd = mkstemp(path);
  std::FILE* rc = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (rc == nullptr) {
    Bench::Check(false, "cannot write the lircrc");
    return;
  }
  for (int b = 0; b < SingleMappings; ++b)
    std::fprintf(rc, "begin\n  prog = tobrelfin\n  button = %s\n  config = key %d\nend\n", LircButton(b).c_str(), b);
  for (int i = 0; i < SequenceMappings; ++i)
    std::fprintf(rc, "begin\n  prog = tobrelfin\n  button = %s\n  button = %s\n  config = sequence %d\nend\n",
                 LircButton(SequenceButton(i, 0)).c_str(), LircButton(SequenceButton(i, 1)).c_str(), i);
  std::fclose(rc);
  // Without lircd this fails, but names the program the entries are for.
  lirc_init("tobrelfin", 0);
  if (lirc_readconfig_only(path, &lircConfig, nullptr) != 0) lircConfig = nullptr;
  std::remove(path);
  Bench::Check(lircConfig != nullptr, "lirc_readconfig_only failed");
  for (int b = 0; b < SingleMappings; ++b)
    std::snprintf(lircCodes[b], sizeof lircCodes[b], "%016x 00 %s tobrelfin-remote\n", b, LircButton(b).c_str());
  MakeStream();
}

void FreeLircConfig() {
  if (lircConfig != nullptr) lirc_freeconfig(lircConfig);
  lircConfig = nullptr;
  lirc_deinit();
}

// One event: every string its mappings give, as a LIRC client reads them.
inline std::uint64_t LircEvent(int button) {
  std::uint64_t strings = 0;
  char* string = nullptr;
  while (lirc_code2char(lircConfig, lircCodes[button], &string) == 0 && string != nullptr) ++strings;
  return strings;
}

void MeasuredLoopLircSameButton(std::uint64_t iterations) {
  std::uint64_t strings = 0;
  for (std::uint64_t i = 0; i < iterations && lircConfig != nullptr; ++i) strings += LircEvent(HitButton);
  Bench::Check(strings >= iterations, "lirc_code2char gave no string");
}

void MeasuredLoopLircStream(std::uint64_t iterations) {
  std::uint64_t strings = 0;
  for (std::uint64_t i = 0; i < iterations && lircConfig != nullptr; ++i)
    strings += LircEvent(stream[i % StreamLength]);
  Bench::Check(strings >= iterations, "lirc_code2char gave no string");
}

const int lircSame = Bench::Register(
    {"BM_Lirc_Code2Char_SameButton", MakeLircConfig, MeasuredLoopLircSameButton, FreeLircConfig, Batch, nullptr});
const int lircStream = Bench::Register(
    {"BM_Lirc_Code2Char_Stream", MakeLircConfig, MeasuredLoopLircStream, FreeLircConfig, Batch, nullptr});

const int comparisons[] = {
    Bench::Compare("LIRC / Tobrelfin, same mappings, one button pushed again", "BM_Lirc_Code2Char_SameButton",
                   "BM_HandleKey_LircMappings_SameButton"),
    Bench::Compare("LIRC / Tobrelfin, same mappings, stream of pushes", "BM_Lirc_Code2Char_Stream",
                   "BM_HandleKey_LircMappings_Stream"),
    Bench::Compare("LIRC (300 sequences) / Tobrelfin (300 + 300 sequences)", "BM_Lirc_Code2Char_SameButton",
                   "BM_PushedThrough300SequencesInBothSets"),
    Bench::Compare("key-map hit / table lookup and indirect call", "BM_KeyMapHitInActiveSet",
                   "BM_BaselineTableLookupAndIndirectCall"),
    Bench::Compare("push following the program in front / not following", "BM_PushedKeyMapHit_FollowingTheSameWindow",
                   "BM_PushedKeyMapHit"),
};

}  // namespace
