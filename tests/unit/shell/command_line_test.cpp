/*
 * Checks ParseCommandLine by feeding it argument lists and reading back the CommandLine it fills
 * in: chosen values, defaults and the text of its error. A local helper turns each list into an
 * argc/argv pair, so every test goes through the same entry point a real run would. Tables of
 * cases cover names and values each option takes, the messages for bad or ill-matched options, the
 * exact bounds, and the separate ParseExportQuality split into constant quality or bit rate.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// The vector is taken by value so the program name can be inserted without touching the caller's
// list. The string literals it points to last for the whole run, so argv stays valid during the
// parse.
CommandLine Parse(std::vector<const char*> args) {
  // The parser is given a real argv shape, with the program name first; the options start at index
  // 1.
  args.insert(args.begin(), "glzeph");
  // The const_cast only matches the char** signature; the test assumes the parser does not write
  // into the strings.
  return ParseCommandLine(static_cast<int>(args.size()), const_cast<char**>(args.data()));
}
}  // namespace

// Each name of --sound chooses its own output; without the option the launcher's choice stands.
TEST(CommandLine, SoundOutputNames) {
  const struct {
    const char* name;
    SoundOutput output;
  } cases[] = {{"default", SoundOutput::Default},
               {"none", SoundOutput::None},
               {"pulse", SoundOutput::PulseAudio},
               {"alsa", SoundOutput::Alsa}};
  for (const auto& c : cases) {
    const CommandLine line = Parse({"--sound", c.name});
    EXPECT_TRUE(line.error.empty()) << c.name << ": " << line.error;
    EXPECT_EQ(line.soundOutput, c.output) << c.name;
  }
  // An absent option leaves the optional empty, which differs from "default": that is an explicit
  // choice of its own.
  EXPECT_FALSE(Parse({}).soundOutput.has_value());
}

TEST(CommandLine, DisplayAndCaptureOptions) {
  // --mode takes exactly one argument, so "12.5" after it is left over as the positional start
  // time.
  CommandLine mode = Parse({"--mode", "1024x768:16", "12.5"});
  EXPECT_TRUE(mode.error.empty());
  EXPECT_TRUE(mode.displayChosen);
  EXPECT_TRUE(mode.fullScreen);
  EXPECT_EQ(mode.width, 1024);
  EXPECT_EQ(mode.height, 768);
  EXPECT_EQ(mode.colourBits, 16);
  ASSERT_EQ(mode.positional.size(), 1u);
  EXPECT_EQ(mode.positional[0], "12.5");

  // --windowed sets the display as chosen but not full screen, and its size is read here with no
  // ":BITS" part.
  CommandLine windowed = Parse({"--windowed", "640x400", "--sound", "none"});
  EXPECT_TRUE(windowed.displayChosen);
  EXPECT_FALSE(windowed.fullScreen);
  EXPECT_EQ(windowed.width, 640);
  EXPECT_EQ(windowed.soundOutput.value(), SoundOutput::None);

  CommandLine capture = Parse({"--size", "320x240", "--capture", "out", "--from", "2", "--to", "3.5", "--step", "6"});
  EXPECT_TRUE(capture.error.empty()) << capture.error;
  EXPECT_EQ(capture.captureDir, "out");
  EXPECT_EQ(capture.width, 320);  // a size given before --capture stays
  EXPECT_DOUBLE_EQ(capture.captureFrom, 2);
  // captureTo is optional because an absent --to differs from any given time; the parse above must
  // have set it.
  EXPECT_DOUBLE_EQ(*capture.captureTo, 3.5);
  EXPECT_EQ(capture.captureStep, 6);
  // Without --size a capture falls back to a width of 640.
  EXPECT_EQ(Parse({"--capture", "out"}).width, 640);

  // --live is accepted here alongside --export, while the table below rejects it with --benchmark
  // or --capture.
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
      {{"--export", ""}, "--export wants a file name"},
      {{"--benchmark-plot", ""}, "--benchmark-plot wants a file name"},
      // Options a run would have left unused without a word.
      {{"--benchmark", "--step", "2"}, "--step is for --capture"},
      {{"--export", "a.mp4", "--step", "2"}, "--step is for --capture"},
      {{"--benchmark", "--live"}, "--live is for playback on a screen"},
      {{"--capture", "out", "--live"}, "--live is for playback on a screen"},
      {{"--capture", "out", "12"}, "the start time 12 is for playback; --capture, --export and --benchmark take --from"},
      {{"--benchmark", "12"}, "the start time 12 is for playback"},
      {{"12", "13"}, "one start time at most, not 2 (12, 13)"},
      {{"--from", "3"}, "--from, --to and --size are for --capture, --export and --benchmark"},
      {{"--windowed", "--size", "320x240"}, "--from, --to and --size are for"},
      {{"--capture", "out", "--fps", "30"}, "--fps and --quality are for --export"},
      {{"--benchmark", "--quality", "20"}, "--fps and --quality are for --export"},
      {{"--benchmark", "--aspect", "pad"}, "--aspect is for --capture and --export"},
      {{"--export", "a.mp4", "--overwrite"}, "--overwrite is for --capture"},
      // Export options with values outside what they take.
      {{"--export", "a.mp4", "--fps", "24"}, "--fps wants 60, 50, 30, not \"24\""},
      {{"--export", "a.mp4", "--fps", "60.0"}, "--fps wants 60, 50, 30"},
      {{"--export", "a.mp4", "--quality", "52"}, "--quality wants a constant quality from 0 to 51 or a bit rate from 100k to 200M, not \"52\""},
      {{"--export", "a.mp4", "--aspect", "stretch"}, "--aspect wants crop, pad or band, not \"stretch\""},
      {{"--export", "a.mp4", "--fps"}, "--fps needs a frame rate"},
  };
  // Messages are matched as substrings, so a case may list only the start of a longer message,
  // such as the list of names --sound accepts.
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.args);
    // Every case has at least one argument, so c.args[0] is always there to name the failing case.
    EXPECT_NE(line.error.find(c.message), std::string::npos) << c.args[0] << ": " << line.error;
  }
}

TEST(CommandLine, BoundsThemselvesAreAccepted) {
  // Each value sits on its upper or equal bound: step 216000 is the largest count allowed, and
  // --to equal to --from is accepted since only a --to before --from is refused.
  const CommandLine line = Parse({"--capture", "out", "--size", "4096x2160", "--step", "216000", "--from", "5",
                                  "--to", "5"});
  EXPECT_TRUE(line.error.empty()) << line.error;
  EXPECT_EQ(line.captureStep, 216000);
  // A side may reach 16384 while the other is as small as 1.
  EXPECT_TRUE(Parse({"--windowed", "16384x1"}).error.empty());
  // --windowed without a size keeps the start time as the positional argument.
  const CommandLine start = Parse({"--windowed", "12.5"});
  EXPECT_TRUE(start.error.empty()) << start.error;
  ASSERT_EQ(start.positional.size(), 1u);
  EXPECT_EQ(start.positional[0], "12.5");
}

TEST(CommandLine, ExportOptionsReachTheirFields) {
  const CommandLine line =
      Parse({"--export", "a.webm", "--fps", "30", "--quality", "8M", "--aspect", "band", "--size", "1280x720"});
  EXPECT_TRUE(line.error.empty()) << line.error;
  // "8M" becomes 8000 kbps, and a bit rate leaves the constant quality at -1, meaning unset.
  EXPECT_EQ(line.exportFps, 30);
  EXPECT_EQ(line.exportKbps, 8000);
  EXPECT_EQ(line.exportCrf, -1);
  EXPECT_EQ(line.frameShape, FrameShape::kBand);
  const CommandLine defaults = Parse({"--export", "a.mp4"});
  EXPECT_EQ(defaults.exportFps, 60);
  EXPECT_EQ(defaults.exportCrf, -1);
  EXPECT_EQ(defaults.exportKbps, 0);
  EXPECT_EQ(defaults.frameShape, FrameShape::kCrop);
  const CommandLine capture = Parse({"--capture", "out", "--overwrite", "--aspect", "pad"});
  EXPECT_TRUE(capture.error.empty()) << capture.error;
  EXPECT_TRUE(capture.overwrite);
  EXPECT_EQ(capture.frameShape, FrameShape::kPad);
  // "12" is not in WxH form, so --windowed takes no size and 12 stays the start time without an
  // error.
  EXPECT_TRUE(Parse({"--windowed", "12"}).error.empty());
}

// A value of 0 to 51 in plain digits is a constant quality; a whole number with k or M (either
// case for M) from 100k to 200M is a bit rate in kbps. Signs, spaces, fractions, extra letters and
// numbers too large to hold are refused.
TEST(CommandLine, ExportQualityIsAConstantQualityOrABitRate) {
  const struct {
    const char* text;
    bool accepted;
    int crf, kbps;
  } cases[] = {
      {"0", true, 0, 0},       {"18", true, 18, 0},      {"51", true, 51, 0},
      {"100k", true, -1, 100}, {"2500k", true, -1, 2500}, {"8M", true, -1, 8000},
      {"8m", true, -1, 8000},  {"200M", true, -1, 200000},
      {"52", false, 0, 0},     {"-1", false, 0, 0},      {"99k", false, 0, 0},
      {"201M", false, 0, 0},   {"8G", false, 0, 0},      {"k", false, 0, 0},
      {"", false, 0, 0},       {"1.5M", false, 0, 0},    {" 18", false, 0, 0},
      {"18 ", false, 0, 0},    {"+18", false, 0, 0},     {"8Mb", false, 0, 0},
      {"99999999999M", false, 0, 0},
  };
  for (const auto& c : cases) {
    // Both outputs start at 7 so an accepted parse is shown to write both fields, for example crf
    // -1 beside a bit rate and kbps 0 beside a quality.
    int crf = 7, kbps = 7;
    EXPECT_EQ(ParseExportQuality(c.text, crf, kbps), c.accepted) << '"' << c.text << '"';
    // For refused text only the return value is checked; the zeros in those rows are never
    // compared.
    if (!c.accepted) continue;
    EXPECT_EQ(crf, c.crf) << c.text;
    EXPECT_EQ(kbps, c.kbps) << c.text;
  }
}
