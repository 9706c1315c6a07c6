// Loading and saving the configuration file, beside reading and writing the
// same bytes with stdio: Load of a 300 x 300 file against one fread of it,
// Save against fwrite, fflush and fsync of the same bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_harness.h"
#include "model/control_set_list.h"

namespace {

constexpr int Sets = 300;
constexpr int SequencesPerSet = 300;

std::string folder;
std::string loadPath, savePath, plainPath;
std::vector<std::uint8_t> bytes;  // the file as saved
ControlSetList list;

// Every kind of action without strings, as a large configuration holds them:
// the Pushed entry of every button types a key, the sequences cycle through
// keys, set switches, window messages and mouse records.
void FillAction(Action& action, int i) {
  switch (i % 4) {
    case 0:
      action.Reset(ActionType::UseKeyboard);
      action.Keys = {static_cast<std::uint8_t>(0x41 + i % 26), ModifierControl, KeyStroke::Press};
      break;
    case 1:
      action.Reset(ActionType::ControlSetAction);
      action.Set.SetIndex = i % Sets;
      action.Set.Mode = ControlSetMode::Activate;
      break;
    case 2:
      action.Reset(ActionType::WindowMessage);
      action.Window = {WindowTarget::FocusWindow, 0x0111, static_cast<std::uint32_t>(i), 0};
      break;
    default:
      action.Reset(ActionType::UseMouse);
      for (std::uint16_t& value : action.Mouse.MouseData) value = static_cast<std::uint16_t>(i);
      break;
  }
  action.Flags |= ActionEnabled;
}

void BuildConfiguration(ControlSetList& out) {
  out.Clear();
  for (int s = 0; s < Sets; ++s) {
    ControlSet* set = out.AddNamed(("Set " + std::to_string(s)).c_str());
    for (int b = 0; b < ButtonCount; ++b) {
      Action& action = set->Keys.GetEntry(static_cast<std::uint8_t>(b), EventPushed)->Action;
      action.Reset(ActionType::UseKeyboard);
      action.Keys = {static_cast<std::uint8_t>(0x30 + b % 10), 0, KeyStroke::Press};
      action.Flags |= ActionEnabled;
    }
    for (int i = 0; i < SequencesPerSet; ++i) {
      Sequence* sequence = set->Sequences.Append();
      const ButtonCode buttons[2] = {static_cast<ButtonCode>(i % 50), static_cast<ButtonCode>(50 + i / 50)};
      sequence->SetButtons(buttons, 2);
      FillAction(sequence->Action, i + s);
    }
  }
}

bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& into) {
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) return false;
  into.resize(64 * 1024 * 1024);
  into.resize(std::fread(into.data(), 1, into.size(), stream));
  std::fclose(stream);
  return true;
}

void MakeFiles() {
  if (!folder.empty()) return;
  char pattern[] = "/tmp/tobrelfin-file-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    Bench::Check(false, "cannot make a folder for the files");
    return;
  }
  folder = pattern;
  loadPath = folder + "/load.cfg";
  savePath = folder + "/save.cfg";
  plainPath = folder + "/plain.bin";
  ControlSetList built;
  BuildConfiguration(built);
  Bench::Check(built.Save(loadPath.c_str()), "cannot save the configuration");
  Bench::Check(ReadWhole(loadPath, bytes), "cannot read the configuration back");
}

void RemoveFiles() {
  for (const std::string& path : {loadPath, savePath, plainPath}) std::remove(path.c_str());
  rmdir(folder.c_str());
}
const int removeAtExit = std::atexit(RemoveFiles);

void SetUpLoad() {
  MakeFiles();
  list.Clear();
}
void SetUpSave() {
  MakeFiles();
  Bench::Check(list.Load(loadPath.c_str()), "cannot load the configuration");
}
void Release() { list.Clear(); }

void MeasuredLoopLoad(std::uint64_t iterations) {
  for (std::uint64_t i = 0; i < iterations; ++i) Bench::Check(list.Load(loadPath.c_str()), "Load failed");
  Bench::Check(list.Count == Sets, "Load did not read every set");
}

// The floor for Load: one open, one fread of the whole file, one close.
void MeasuredLoopFread(std::uint64_t iterations) {
  std::vector<std::uint8_t> buffer(bytes.size() + 1);
  for (std::uint64_t i = 0; i < iterations; ++i) {
    std::FILE* stream = std::fopen(loadPath.c_str(), "rb");
    const std::size_t read = stream != nullptr ? std::fread(buffer.data(), 1, buffer.size(), stream) : 0;
    if (stream != nullptr) std::fclose(stream);
    Bench::Check(read == bytes.size(), "fread read less than the file");
  }
}

void MeasuredLoopSave(std::uint64_t iterations) {
  for (std::uint64_t i = 0; i < iterations; ++i) Bench::Check(list.Save(savePath.c_str()), "Save failed");
}

// The floor for Save: the same bytes written, flushed and synced to disk.
void MeasuredLoopFwriteFsync(std::uint64_t iterations) {
  for (std::uint64_t i = 0; i < iterations; ++i) {
    std::FILE* stream = std::fopen(plainPath.c_str(), "wb");
    bool written = stream != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    written = written && std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
    if (stream != nullptr) written = std::fclose(stream) == 0 && written;
    Bench::Check(written, "fwrite or fsync failed");
  }
}

// What start-up does after loading: the working copy of the list.
void MeasuredLoopCopy(std::uint64_t iterations) {
  ControlSetList copy;
  for (std::uint64_t i = 0; i < iterations; ++i) Bench::Check(copy.CopyFrom(list), "CopyFrom failed");
}

const int cases[] = {
    Bench::Register({"BM_Load_300x300", SetUpLoad, MeasuredLoopLoad, Release, 1, nullptr}),
    Bench::Register({"BM_Fread_SameFile", SetUpLoad, MeasuredLoopFread, Release, 1, nullptr}),
    Bench::Register({"BM_Save_300x300", SetUpSave, MeasuredLoopSave, Release, 1, nullptr}),
    Bench::Register({"BM_FwriteFsync_SameBytes", SetUpSave, MeasuredLoopFwriteFsync, Release, 1, nullptr}),
    Bench::Register({"BM_CopyList_300x300", SetUpSave, MeasuredLoopCopy, Release, 1, nullptr}),
};

const int comparisons[] = {
    Bench::Compare("Load / fread of the same 300 x 300 file", "BM_Load_300x300", "BM_Fread_SameFile"),
    Bench::Compare("Save / fwrite + fsync of the same bytes", "BM_Save_300x300", "BM_FwriteFsync_SameBytes"),
};

}  // namespace
