// Loading and saving the configuration file, beside reading and writing the
// same bytes with stdio: Load of a 300 x 300 file against one fread of it,
// Save against fwrite, fflush and fsync of the same bytes.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_harness.h"
#include "bench/large_configuration.h"
#include "model/control_set_list.h"
#include "storage/config_load.h"
#include "storage/config_save.h"
#include "storage/config_stream.h"

namespace {

constexpr int Sets = 300;
constexpr int SequencesPerSet = 300;

std::string folder;
std::string loadPath, savePath, plainPath;
std::vector<std::uint8_t> bytes;  // the file as saved
ControlSetList list;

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
  // The C library hands freed memory back to the system whenever the top of
  // its heap is free, and each case would then pay for fresh pages in its
  // loop, or not, by the order of its frees. Keeping it makes every case
  // run on memory it has touched before, as a process that stays does.
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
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
  Bench::Check(BuildLargeConfiguration(built, Sets, SequencesPerSet), "cannot build the configuration");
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

// Save's work without the file: the bytes collected in memory.
void MeasuredLoopSerialize(std::uint64_t iterations) {
  for (std::uint64_t i = 0; i < iterations; ++i) {
    ConfigWriter out;
    Bench::Check(SerializeConfiguration(list, out) && out.Size() == bytes.size(), "SerializeConfiguration failed");
  }
}

// The floor the in-memory records set for Load: blocks of the sizes a
// loaded list holds (each set with its key map, its sequence records and
// their buttons) written once, then looked at once and released, as
// replacing a loaded list does. No file is read and nothing is decoded.
void MeasuredLoopRecordsOnly(std::uint64_t iterations) {
  const std::size_t setBytes = sizeof(ControlSet);
  const std::size_t sequenceBytes = SequencesPerSet * sizeof(Sequence);
  const std::size_t buttonBytes = SequencesPerSet * 3;
  std::vector<std::uint8_t*> blocks(3 * Sets);
  unsigned sum = 0;
  for (std::uint64_t i = 0; i < iterations; ++i) {
    for (int s = 0; s < Sets; ++s) {
      const std::size_t sizes[3] = {setBytes, sequenceBytes, buttonBytes};
      for (int k = 0; k < 3; ++k) {
        std::uint8_t* block = new std::uint8_t[sizes[k]];
        std::memset(block, s + k, sizes[k]);
        benchmark::DoNotOptimize(block);
        blocks[3 * s + k] = block;
      }
    }
    for (int s = 0; s < Sets; ++s) {
      for (std::size_t at = 0; at < setBytes; at += sizeof(KeyMapEntry)) sum += blocks[3 * s][at];
      for (std::size_t at = 0; at < sequenceBytes; at += sizeof(Sequence)) sum += blocks[3 * s + 1][at];
      for (int k = 0; k < 3; ++k) delete[] blocks[3 * s + k];
    }
  }
  benchmark::DoNotOptimize(sum);
}

// What start-up does after loading: the working copy of the list.
void MeasuredLoopCopy(std::uint64_t iterations) {
  ControlSetList copy;
  for (std::uint64_t i = 0; i < iterations; ++i) Bench::Check(copy.CopyFrom(list), "CopyFrom failed");
}

const int cases[] = {
    Bench::Register({"BM_Load_300x300", SetUpLoad, MeasuredLoopLoad, Release, 1, nullptr}),
    Bench::Register({"BM_Fread_SameFile", SetUpLoad, MeasuredLoopFread, Release, 1, nullptr}),
    Bench::Register({"BM_RecordsOnly_300x300", SetUpLoad, MeasuredLoopRecordsOnly, Release, 1, nullptr}),
    Bench::Register({"BM_Save_300x300", SetUpSave, MeasuredLoopSave, Release, 1, nullptr}),
    Bench::Register({"BM_FwriteFsync_SameBytes", SetUpSave, MeasuredLoopFwriteFsync, Release, 1, nullptr}),
    Bench::Register({"BM_Serialize_300x300", SetUpSave, MeasuredLoopSerialize, Release, 1, nullptr}),
    Bench::Register({"BM_CopyList_300x300", SetUpSave, MeasuredLoopCopy, Release, 1, nullptr}),
};

const int comparisons[] = {
    Bench::Compare("Load / fread of the same 300 x 300 file", "BM_Load_300x300", "BM_Fread_SameFile"),
    Bench::Compare("Save / fwrite + fsync of the same bytes", "BM_Save_300x300", "BM_FwriteFsync_SameBytes"),
    Bench::Compare("Records only (fill, release) / fread", "BM_RecordsOnly_300x300", "BM_Fread_SameFile"),
    Bench::Compare("Load / records only", "BM_Load_300x300", "BM_RecordsOnly_300x300"),
};

}  // namespace
