// Reading a file while memory runs out at any one allocation: the load fails
// with a report that says so, the set it was reading keeps no sequences, and
// nothing leaks (LeakSanitizer); with no refusal the file loads whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/control_set_list.h"
#include "storage/config_load.h"
#include "tests/storage/config_bytes.h"
#include "tests/support/test_allocator.h"

namespace {
// Two sets. The first has a program in its key map and, among its
// sequences, runs read straight from the bytes broken by a program's
// sequence and by one too long for such a run; the second is plain.
FileBytes TwoSets() {
  FileBytes bytes;
  bytes.Header(3, 2, 1).Text("Default");
  for (int i = 0; i < 180; ++i) {
    bytes.U8(static_cast<std::uint8_t>(i / 3)).U8(static_cast<std::uint8_t>(i % 3));
    if (i == 4)
      bytes.Program(1, "run.exe", "-x", "C:\\", 1);
    else
      bytes.Keyboard(1, static_cast<std::uint8_t>(0x30 + i % 10), 0, 0);
  }
  bytes.SequenceHeader(3, 5000, 2, 7);
  for (int s = 0; s < 3; ++s) bytes.U32(2).U8(static_cast<std::uint8_t>(s)).U8(9).Keyboard(1, 0x41, 0, 0);
  bytes.U32(2).U8(7).U8(8).Program(1, "seq.exe", "", "", 1);
  bytes.U32(20);
  for (int b = 0; b < 20; ++b) bytes.U8(static_cast<std::uint8_t>(b));
  bytes.Keyboard(1, 0x42, 0, 0);
  for (int s = 0; s < 2; ++s) bytes.U32(1).U8(static_cast<std::uint8_t>(40 + s)).NoAction(1);
  bytes.Text("Music").FreshKeyMap().SequenceHeader(3, 5000, 2, 1).U32(2).U8(1).U8(2).Keyboard(1, 0x43, 0, 0);
  bytes.U32(0);  // no process map entries
  return bytes;
}
}  // namespace

TEST(ConfigAllocation, LoadingWhileMemoryRunsOutFailsCleanlyAtEveryAllocation) {
  const FileBytes bytes = TwoSets();
  for (int n = 0; n < 2000; ++n) {
    ControlSetList list;
    LoadReport report{};
    FailingAllocator::FailAfter(static_cast<std::uint64_t>(n));
    const bool loaded = LoadConfigurationBytes(list, bytes.Data.data(), bytes.Size(), &report);
    FailingAllocator::Disarm();
    if (!FailingAllocator::Refused()) {
      ASSERT_TRUE(loaded) << report.Message;
      ASSERT_EQ(list.Count, 2);
      EXPECT_EQ(list.Items[0]->Sequences.Count, 7u);
      EXPECT_EQ(list.Items[0]->Sequences.Items[4].Length, 20u);
      EXPECT_EQ(list.Items[1]->Sequences.Count, 1u);
      return;
    }
    ASSERT_FALSE(loaded) << "allocation " << n << " was refused, yet the load succeeded";
    EXPECT_FALSE(report.Complete);
    EXPECT_NE(std::strstr(report.Message, "memory ran out"), nullptr) << n << ": " << report.Message;
    // The sets before the one being read when memory ran out are whole;
    // that one keeps no sequences, or all of them if it had read them.
    const std::uint32_t whole[] = {7, 1};
    for (std::int32_t i = 0; i < list.Count; ++i) {
      const std::uint32_t kept = list.Items[i]->Sequences.Count;
      if (i + 1 < list.Count)
        EXPECT_EQ(kept, whole[i]) << n;
      else
        EXPECT_TRUE(kept == 0 || kept == whole[i]) << n << ": set " << i << " kept " << kept;
    }
  }
  FAIL() << "the load never got through";
}
