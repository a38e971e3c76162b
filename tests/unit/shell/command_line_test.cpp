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
  for (auto args : std::vector<std::vector<const char*>>{{"--mode", "big"},
                                                         {"--mode"},
                                                         {"--sound", "loud"},
                                                         {"--step", "0"},
                                                         {"--from", "soon"},
                                                         {"--frobnicate"},
                                                         {"--size", "0x10"},
                                                         {"--export"},
                                                         {"--export", "a.mp4", "--capture", "d"}}) {
    EXPECT_FALSE(Parse(args).error.empty()) << args[0];
  }
  EXPECT_EQ(Parse({"--from", "soon"}).error, "\"soon\" is an invalid float");
}
