#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "glzeph");
  return ParseCommandLine(static_cast<int>(args.size()), const_cast<char**>(args.data()));
}
}  // namespace

TEST(CommandLine, DisplayAndCaptureOptions) {
  CommandLine mode = Parse({"--mode", "1024x768:16", "12.5"});
  EXPECT_TRUE(mode.error.empty());
  EXPECT_TRUE(mode.displayChosen);
  EXPECT_TRUE(mode.fullScreen);
  EXPECT_EQ(mode.width, 1024);
  EXPECT_EQ(mode.height, 768);
  EXPECT_EQ(mode.colourBits, 16);
  ASSERT_EQ(mode.positional.size(), 1u);
  EXPECT_EQ(mode.positional[0], "12.5");

  CommandLine windowed = Parse({"--windowed", "640x400", "--sound", "none"});
  EXPECT_TRUE(windowed.displayChosen);
  EXPECT_FALSE(windowed.fullScreen);
  EXPECT_EQ(windowed.width, 640);
  EXPECT_EQ(windowed.soundDriver.value(), 1);

  CommandLine capture = Parse({"--size", "320x240", "--capture", "out", "--from", "2", "--to", "3.5", "--step", "6"});
  EXPECT_TRUE(capture.error.empty()) << capture.error;
  EXPECT_EQ(capture.captureDir, "out");
  EXPECT_EQ(capture.width, 320);  // a size given before --capture stays
  EXPECT_DOUBLE_EQ(capture.captureFrom, 2);
  EXPECT_DOUBLE_EQ(*capture.captureTo, 3.5);
  EXPECT_EQ(capture.captureStep, 6);
  EXPECT_EQ(Parse({"--capture", "out"}).width, 640);

  CommandLine video = Parse({"--export", "a.mp4", "--live"});
  EXPECT_EQ(video.exportFile, "a.mp4");
  EXPECT_TRUE(video.displayChosen);  // an export never waits for the launcher
  EXPECT_TRUE(video.live);
  EXPECT_EQ(video.width, 640);
}

TEST(CommandLine, MistakesAreReported) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--mode", "big"}, "--mode wants WxH or WxH:BITS"},
      {{"--mode"}, "--mode needs a mode"},
      {{"--sound", "loud"}, "--sound wants default"},
      {{"--step", "0"}, "--step wants a count from 1 to 216000"},
      // Past the bound, frame numbers would overflow on the way through the range.
      {{"--step", "2147483647"}, "--step wants a count from 1 to 216000"},
      {{"--from", "soon"}, "\"soon\" is an invalid float"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--size", "0x10"}, "--size wants WxH, each side from 1 to 16384"},
      // An empty folder name must not fall back to playback and its launcher.
      {{"--capture", ""}, "--capture wants a folder name"},
      {{"--capture"}, "--capture needs a folder"},
      // A bad size is named as a size, not read as the start time.
      {{"--windowed", "0x0"}, "--windowed wants WxH, each side from 1 to 16384"},
      {{"--windowed", "640x"}, "--windowed wants WxH"},
      {{"--capture", "out", "--from", "10", "--to", "5"}, "--to must not come before --from"},
      {{"--capture", "out", "--to", "-5"}, "--to wants a time of 0 seconds or more"},
      {{"--capture", "out", "--from", "-1"}, "--from wants a time of 0 seconds or more"},
      {{"--export"}, "--export needs a file"},
      {{"--export", "a.mp4", "--capture", "d"}, "--capture and --export cannot be combined"},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.args);
    EXPECT_NE(line.error.find(c.message), std::string::npos) << c.args[0] << ": " << line.error;
  }
}

TEST(CommandLine, BoundsThemselvesAreAccepted) {
  const CommandLine line = Parse({"--capture", "out", "--size", "4096x2160", "--step", "216000", "--from", "5",
                                  "--to", "5"});
  EXPECT_TRUE(line.error.empty()) << line.error;
  EXPECT_EQ(line.captureStep, 216000);
  EXPECT_TRUE(Parse({"--windowed", "16384x1"}).error.empty());
  // --windowed without a size keeps the start time as the positional argument.
  const CommandLine start = Parse({"--windowed", "12.5"});
  EXPECT_TRUE(start.error.empty()) << start.error;
  ASSERT_EQ(start.positional.size(), 1u);
  EXPECT_EQ(start.positional[0], "12.5");
}
