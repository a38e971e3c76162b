// The encoder's command line and which frames a video of a lower frame rate takes.
#include "shell/video_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "support/fixtures.h"

namespace {

bool HasSequence(const std::vector<std::string>& arguments, const std::vector<std::string>& wanted) {
  return std::search(arguments.begin(), arguments.end(), wanted.begin(), wanted.end()) != arguments.end();
}

}  // namespace

TEST(VideoExport, OutputFramesFollowTheMusicClock) {
  const struct {
    int32_t first, last;
    int fps;
    int32_t count;
    std::vector<int32_t> firstFrames;  // music frames of output frames 0, 1, ...
  } cases[] = {
      {1800, 1920, 60, 121, {1800, 1801, 1802}},
      {1800, 1920, 30, 61, {1800, 1802, 1804}},
      // 1.2 music frames an output frame, to the nearest (halves to even).
      {1800, 1920, 50, 101, {1800, 1801, 1802, 1804, 1805, 1806}},
      // The whole production's soundtrack from frame 0.
      {0, 6596, 60, 6597, {0, 1}},
      {0, 6596, 30, 3299, {0, 2}},
      {0, 6596, 50, 5498, {0, 1, 2, 4}},
      {5, 5, 30, 1, {5}},
      {5, 4, 60, 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutputFrameCount(c.first, c.last, c.fps), c.count) << c.first << "-" << c.last << " at " << c.fps;
    for (size_t k = 0; k < c.firstFrames.size(); ++k)
      EXPECT_EQ(MusicFrameOfOutputFrame(static_cast<int64_t>(k), c.first, c.fps), c.firstFrames[k])
          << "frame " << k << " at " << c.fps;
    if (c.count > 0) {
      // The last output frame lies in the range, the one after it does not.
      EXPECT_LE(MusicFrameOfOutputFrame(c.count - 1, c.first, c.fps), c.last);
      EXPECT_GT(MusicFrameOfOutputFrame(c.count, c.first, c.fps), c.last);
    }
  }
}

TEST(VideoExport, EncoderArgumentsCarryRateQualityAndSize) {
  const struct {
    const char* file;
    int fps, crf, kbps;
    std::vector<std::vector<std::string>> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"/v/a.mp4", 60, -1, 0, {{"-r", "60", "-i", "pipe:0"}, {"-c:v", "libx264"}, {"-crf", "17"}}, {"-b:v"}},
      {"/v/a.mp4", 30, 23, 0, {{"-r", "30"}, {"-preset", "ultrafast", "-tune", "animation"}, {"-crf", "23"}}, {"-b:v"}},
      {"/v/a.mp4", 50, -1, 8000, {{"-r", "50"}, {"-b:v", "8000k"}}, {"-crf"}},
      {"/v/a.webm", 60, -1, 0, {{"-c:v", "libvpx-vp9"}, {"-b:v", "0", "-crf", "31"}, {"-c:a", "libopus"}}, {}},
      {"/v/a.webm", 60, 40, 0, {{"-b:v", "0", "-crf", "40"}}, {}},
      {"/v/a.webm", 60, -1, 2500, {{"-b:v", "2500k"}}, {"-crf"}},
  };
  for (const auto& c : cases) {
    ExportRequest request;
    request.file = c.file;
    request.encoder = "/usr/bin/ffmpeg";
    request.fps = c.fps;
    request.crf = c.crf;
    request.kbps = c.kbps;
    request.plan = PlanFrame(1280, 720, FrameShape::kBand);
    const auto arguments = EncoderArguments(request, "/v/.a.mp4.XXXXXX.mp4", "music.mp3", 1.5, 2);
    ASSERT_FALSE(arguments.empty());
    // The program found before the run changed folder, not a name looked up again later.
    EXPECT_EQ(arguments.front(), "/usr/bin/ffmpeg");
    EXPECT_EQ(arguments.back(), "/v/.a.mp4.XXXXXX.mp4");
    EXPECT_TRUE(HasSequence(arguments, {"-s", "1280x576"})) << c.file;
    EXPECT_TRUE(HasSequence(arguments, {"-ss", "1.500000", "-t", "2.000000", "-i", "music.mp3"})) << c.file;
    for (const auto& wanted : c.present) EXPECT_TRUE(HasSequence(arguments, wanted)) << c.file << " " << wanted[0];
    for (const auto& unwanted : c.absent)
      EXPECT_EQ(std::find(arguments.begin(), arguments.end(), unwanted), arguments.end()) << c.file << " " << unwanted;
  }
}

// Frames reach the encoder whole and in order, and an encoder that goes away frees every slot
// instead of leaving the renderer waiting for it.
TEST(VideoExport, EncoderFeedWritesFramesInOrderAndLetsGoOfAGoneEncoder) {
  const auto dir = ScratchDir("encoder-feed");
  const std::string received = (dir / "received").string();
  const struct {
    std::string command;
    int frames;
    bool succeeds;
  } cases[] = {
      {"cat > '" + received + "'", 7, true},
      // Takes one frame's first bytes and quits: the writes after it fail.
      {"head -c 1000 > /dev/null", 40, false},
      {"exit 3", 40, false},
  };
  for (const auto& c : cases) {
    ChildProcess encoder;
    std::string error;
    ASSERT_TRUE(StartChildProcess({"/bin/sh", "-c", c.command}, encoder, error)) << error;
    // Frames bigger than a pipe holds, each of its own byte, in the two slots in turn.
    std::vector<std::vector<uint8_t>> slots(2);
    EncoderFeed feed;
    StartEncoderFeed(feed, encoder);
    bool fed = true;
    int frame = 0;
    for (; frame < c.frames && fed; ++frame) {
      const int slot = frame % 2;
      fed = AwaitSlot(feed, slot);
      slots[slot].assign(300'000, static_cast<uint8_t>('a' + frame));
      if (fed) FeedFrame(feed, slot, slots[slot].data(), slots[slot].size());
    }
    const int64_t written = StopEncoderFeed(feed);
    FinishChildProcess(encoder);
    EXPECT_EQ(fed, c.succeeds) << c.command;
    if (!c.succeeds) {
      EXPECT_LT(written, frame) << c.command;
      continue;
    }
    EXPECT_EQ(written, c.frames);
    std::ifstream in(received, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 300'000u * c.frames);
    for (int k = 0; k < c.frames; ++k)
      EXPECT_EQ(std::count(bytes.begin() + k * 300'000, bytes.begin() + (k + 1) * 300'000, 'a' + k), 300'000)
          << "frame " << k;
  }
}
