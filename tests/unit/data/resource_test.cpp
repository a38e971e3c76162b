#include <gtest/gtest.h>

#include <cstring>

#include "data_test_support.h"
#include "zip_bytes.h"

using Resources = DataLayerTest;

TEST_F(Resources, SecondResourceUsesTheSecondarySlot) {
  WriteFile("first.bin", "first");
  WriteFile("second.bin", "second!");
  ResourceStream first, second;
  OpenResource(first, "FIRST.BIN");
  EXPECT_EQ(first.position, 0);
  EXPECT_EQ(first.size, 5);
  OpenResource(second, "SECOND.BIN");
  EXPECT_EQ(second.position, kSecondarySlot);
  EXPECT_EQ(second.size, kSecondarySlot + 7);
  CloseResource(second);
  // Closing the second frees only its slot: the first stays readable and the next open goes to
  // the secondary slot again.
  char bytes[5];
  ReadResource(first, bytes, 5);
  EXPECT_EQ(std::string(bytes, 5), "first");
  OpenResource(second, "SECOND.BIN");
  EXPECT_EQ(second.position, kSecondarySlot);
  CloseResource(second);
  CloseResource(first);
  OpenResource(first, "SECOND.BIN");
  EXPECT_EQ(first.position, 0);
  CloseResource(first);
}

TEST_F(Resources, MissingNameGivesAnEmptyStreamThatStillTakesASlot) {
  ResourceStream missing, next;
  OpenResource(missing, "NOT\\THERE.BIN");
  EXPECT_EQ(missing.size, missing.position);
  std::string line;
  int32_t isSection = 1;
  ReadNextEntry(missing, line, isSection);
  EXPECT_EQ(line, "");
  EXPECT_EQ(isSection, 0);
  WriteFile("x.bin", "x");
  OpenResource(next, "X.BIN");
  EXPECT_EQ(next.position, kSecondarySlot);
  CloseResource(next);
  CloseResource(missing);
}

// Requests beyond the capacity of the buffer are refused with an empty stream and a message,
// never written past the buffer; the refused open still pairs with its close.
TEST_F(Resources, CapacityRulesAreEnforced) {
  WriteFile("big.bin", std::string(kSecondarySlot + 1, 'b'));
  WriteFile("huge.bin", std::string(kLoadBufferSize + 1, 'h'));
  WriteFile("small.bin", "s");
  const struct {
    const char* first;   // opened and kept open
    const char* second;  // opened while the first is open
    bool secondRefused;
  } cases[] = {
      {"SMALL.BIN", "BIG.BIN", true},    // larger than the secondary slot
      {"BIG.BIN", "SMALL.BIN", true},    // the first already reaches into the secondary slot
      {"SMALL.BIN", "SMALL.BIN", false},
  };
  for (const auto& c : cases) {
    ResourceStream first, second;
    OpenResource(first, c.first);
    testing::internal::CaptureStderr();
    OpenResource(second, c.second);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(second.size == second.position, c.secondRefused) << c.first << " " << c.second;
    EXPECT_EQ(message.find(c.second) != std::string::npos, c.secondRefused) << message;
    CloseResource(second);
    CloseResource(first);
  }
  ResourceStream huge;
  testing::internal::CaptureStderr();
  OpenResource(huge, "HUGE.BIN");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("HUGE.BIN"), std::string::npos);
  EXPECT_EQ(huge.size, 0);
  CloseResource(huge);
}

TEST_F(Resources, ThirdOpenIsRefusedAndClosesPairUp) {
  WriteFile("a.bin", "aaaa");
  ResourceStream one, two, three, again;
  OpenResource(one, "A.BIN");
  OpenResource(two, "A.BIN");
  testing::internal::CaptureStderr();
  OpenResource(three, "A.BIN");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("A.BIN"), std::string::npos);
  EXPECT_EQ(three.size, three.position);
  CloseResource(three);
  CloseResource(two);
  OpenResource(again, "A.BIN");  // the secondary slot is free again, the primary is still held
  EXPECT_EQ(again.position, kSecondarySlot);
  CloseResource(again);
  CloseResource(one);
}

TEST_F(Resources, ReadPastTheEndIsCutAndZeroFilled) {
  WriteFile("four.bin", "abcd");
  ResourceStream stream;
  OpenResource(stream, "FOUR.BIN");
  char bytes[8];
  std::memset(bytes, '#', sizeof bytes);
  testing::internal::CaptureStderr();
  ReadResource(stream, bytes, 8);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("FOUR.BIN"), std::string::npos);
  EXPECT_EQ(std::string(bytes, 8), std::string("abcd\0\0\0\0", 8));
  EXPECT_EQ(stream.position, stream.size);
  CloseResource(stream);
}

TEST_F(Resources, NoLoadBufferRefusesWithoutCrashing) {
  WriteFile("a.bin", "abc");
  for (bool everAllocated : {false, true}) {
    ReleaseLoadBuffer();
    if (everAllocated) {
      AllocateLoadBuffer();
      ReleaseLoadBuffer();
    }
    ResourceStream stream;
    testing::internal::CaptureStderr();
    OpenResource(stream, "A.BIN");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("A.BIN"), std::string::npos);
    EXPECT_EQ(ResourceRemaining(stream), 0);
    EXPECT_EQ(ReadResourceLine(stream), "");
    char byte = 'x';
    testing::internal::CaptureStderr();
    ReadResource(stream, &byte, 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(byte, 0);
    CloseResource(stream);
  }
}

TEST_F(Resources, ResourceDataViewsTheRemainingBytes) {
  WriteFile("data.bin", "0123456789");
  ResourceStream stream;
  OpenResource(stream, "DATA.BIN");
  char skip[3];
  ReadResource(stream, skip, 3);
  EXPECT_EQ(ResourceRemaining(stream), 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ResourceData(stream)), 7), "3456789");
  CloseResource(stream);
}

// An entry that cannot be read whole gives an empty stream, never the bytes an earlier resource
// left in the slot, and the message names the resource and the archive's reason.
TEST_F(Resources, UnreadableEntryIsEmptyAndNamed) {
  const std::string text = SampleText(5000, 3);
  const std::string stale = "[MATERIALS]\r\nSTALE=1\r\n" + std::string(6000, 's');
  WriteFile("test.dat",
            LocalHeader({"method12.bin", text, 12}) +
                LocalHeader({"garbage.bin", "\x07\x00\x00\x00", 8, 100}) +
                LocalHeader({"cut.bin", RawDeflate(text).substr(0, 100), 8, 5000}) +
                LocalHeader({"short.bin", "only this", 0, 5000}) +
                LocalHeader({"good.bin", stale}) + DirectoryEnd(""));
  ASSERT_TRUE(OpenArchive("test.dat", false));
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"METHOD12.BIN", "archive error 312 (a compression method other than stored (0)"},
      {"GARBAGE.BIN", "archive error 311 (the deflated data has an invalid block type)"},
      {"CUT.BIN", "archive error 309 (the deflated data ends early or cannot be decoded)"},
      {"SHORT.BIN", "its data ends after 9 of 5000 bytes"},
  };
  for (const auto& c : cases) {
    ResourceStream stream;
    OpenResource(stream, "GOOD.BIN");  // fills the primary slot with other bytes
    CloseResource(stream);
    testing::internal::CaptureStderr();
    OpenResource(stream, c.name);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ResourceRemaining(stream), 0) << c.name;
    EXPECT_NE(stream.error, 0) << c.name;
    EXPECT_NE(said.find(std::string("\"") + c.name + "\""), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    CloseResource(stream);
  }
  // A name that is nowhere is not an error to report: the stream is simply empty.
  ResourceStream missing;
  testing::internal::CaptureStderr();
  OpenResource(missing, "NOWHERE.BIN");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(missing.error, kArchiveNotFound);
  EXPECT_EQ(ArchiveErrorText(missing.error),
            "archive error 2 (neither on disk nor in test.dat (5 entries))");
  CloseResource(missing);
}
