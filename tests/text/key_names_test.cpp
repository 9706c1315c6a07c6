/*
 * Checks the names GetKeyName gives for key codes and the conversion between codes and list
 * positions. Codes with a name of their own must be answered without a system query; for others
 * the fake desktop supplies scan codes and names and records each query. Buffer sizes count the
 * terminator, while the returned lengths do not.
 */
#include <gtest/gtest.h>

#include "tests/support/fake_desktop.h"
#include "tests/ui/guarded_buffer.h"
#include "text/key_names.h"

namespace {
// Resetting on both sides keeps one test's scan codes and names from another, which matters
// because the unknown-key test needs UnnamedCode to have no name.
class GetKeyNameTest : public ::testing::Test {
 protected:
  void SetUp() override { FakeDesktop::Reset(); }
  void TearDown() override { FakeDesktop::Reset(); }
};

// 0xC1 has no name of our own, so the system is asked about it.
constexpr std::uint8_t UnnamedCode = 0xC1;
}  // namespace

// "Number Pad 0" has 12 characters, so size 13 holds it whole and size 12 returns 11, ending in
// the space.
TEST_F(GetKeyNameTest, OwnNamesAreCutToTheBuffer) {
  const struct {
    std::uint8_t Code;
    int Size;
    int Length;
    const char* Text;
  } cases[] = {
      {0x41, 256, 1, "A"},
      {0x60, 256, 12, "Number Pad 0"},
      {0x60, 13, 12, "Number Pad 0"},
      {0x60, 12, 11, "Number Pad "},
      {0x01, 256, 17, "Left Mouse Button"},
      {0x01, 12, 11, "Left Mouse "},
      {0x01, 5, 4, "Left"},
      {0x01, 1, 0, ""},
      {0xFE, 256, 5, "Clear"},
      {0x0C, 5, 4, "Clea"},
  };
  for (const auto& c : cases) {
    GuardedBuffer<300> buffer;
    EXPECT_EQ(GetKeyName(buffer.Bytes, c.Size, c.Code), c.Length) << std::hex << int(c.Code) << " size " << c.Size;
    EXPECT_STREQ(buffer.Bytes, c.Text);
    EXPECT_TRUE(buffer.GuardIntact(static_cast<std::size_t>(c.Size))) << "size " << c.Size;
  }
  EXPECT_TRUE(FakeDesktop::Get().KeyNameQueries.empty()) << "our own names never ask the system";
}

TEST_F(GetKeyNameTest, OtherCodesAskTheSystemWithTheScanCodeInBits16To23) {
  // Only 0x34 of 0x1234 may be used, so the name is registered under 0x34 and the query must carry
  // 0x340000.
  FakeDesktop::Get().ScanCodes[UnnamedCode] = 0x1234;  // only the low byte is a scan code
  FakeDesktop::Get().ScanCodeNames[0x34] = "OEM 1";
  const struct {
    int Size;
    int Length;
    const char* Text;
  } cases[] = {{256, 5, "OEM 1"}, {12, 5, "OEM 1"}, {5, 4, "OEM "}};
  for (const auto& c : cases) {
    // Cleared for each row, since exactly one query per call is expected below.
    FakeDesktop::Get().KeyNameQueries.clear();
    GuardedBuffer<300> buffer;
    EXPECT_EQ(GetKeyName(buffer.Bytes, c.Size, UnnamedCode), c.Length) << "size " << c.Size;
    EXPECT_STREQ(buffer.Bytes, c.Text);
    EXPECT_TRUE(buffer.GuardIntact(static_cast<std::size_t>(c.Size)));
    ASSERT_EQ(FakeDesktop::Get().KeyNameQueries.size(), 1u);
    EXPECT_EQ(FakeDesktop::Get().KeyNameQueries[0], 0x34 << 16);
  }
}

// Unlike real names, the fallback is never cut: its 11 characters need 12 bytes, and size 11
// already gives an empty string.
TEST_F(GetKeyNameTest, KeysTheSystemCannotNameAreUnknownWhenThereIsRoom) {
  const struct {
    int Size;
    int Length;
    const char* Text;
  } cases[] = {{256, 11, "Unknown Key"}, {12, 11, "Unknown Key"}, {11, 0, ""}, {5, 0, ""}, {1, 0, ""}};
  for (const auto& c : cases) {
    GuardedBuffer<300> buffer;
    EXPECT_EQ(GetKeyName(buffer.Bytes, c.Size, UnnamedCode), c.Length) << "size " << c.Size;
    EXPECT_STREQ(buffer.Bytes, c.Text) << "size " << c.Size;
    EXPECT_TRUE(buffer.GuardIntact(static_cast<std::size_t>(c.Size)));
  }
}

TEST_F(GetKeyNameTest, NoRoomAtAllWritesNothing) {
  char byte = '#';
  EXPECT_EQ(GetKeyName(&byte, 0, 0x41), 0);
  // A negative size is tried with the unnamed code, so the path that would ask the system is
  // covered too.
  EXPECT_EQ(GetKeyName(&byte, -1, UnnamedCode), 0);
  EXPECT_EQ(byte, '#');
  EXPECT_EQ(GetKeyName(nullptr, 256, 0x41), 0);
}

// Codes 1 to 254 map to positions 0 to 253. Codes 0 and 255 have no position and give -1, and a
// position outside the list gives code 0.
TEST(KeyList, PositionsStandForCodesOneHigher) {
  const struct {
    int Code;
    int Index;
  } cases[] = {{1, 0}, {0x41, 0x40}, {254, 253}, {0, -1}, {255, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(KeyListIndexFromCode(static_cast<std::uint8_t>(c.Code)), c.Index) << c.Code;
    // Rows without a position are left out of the way back, since -1 cannot return the original
    // code.
    if (c.Index >= 0) {
      EXPECT_EQ(KeyCodeFromListIndex(c.Index), c.Code);
    }
  }
  for (int index : {-1, 254, 1000}) EXPECT_EQ(KeyCodeFromListIndex(index), 0) << index;
}
