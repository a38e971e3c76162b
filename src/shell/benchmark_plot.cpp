/*
 * Draws a frame-time plot into an RGB PngImage and writes it to disk. PlotFrameTimes fills the
 * background, takes its vertical scale from PlotTopMs, then draws in this order: the horizontal
 * guides at each multiple of kFrameMs, a vertical mark at each section start inside the plotted
 * frames, and one point per frame. Because the points come last, they sit on top of the guides and
 * marks. Put clips every write to the image. WritePlotFile writes the PNG under a temporary name
 * and only then replaces the target.
 */
#include "shell/benchmark_plot.h"

#include <algorithm>
#include <cmath>

#include "platform/replace_file.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60;
constexpr int kHeight = 360;
constexpr int kMinWidth = 600;
constexpr int kMaxWidth = 2400;
constexpr int kMargin = 8;

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kBackground{20, 22, 30};
constexpr Rgb kGuide{50, 80, 50};
constexpr Rgb kSectionMark{70, 110, 230};
constexpr Rgb kFast{235, 235, 200};
constexpr Rgb kSlow{240, 70, 60};

void Put(PngImage& image, int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  uint8_t* pixel = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
  pixel[0] = colour.r;
  pixel[1] = colour.g;
  pixel[2] = colour.b;
}

}  // namespace

// Worked example: a slowest 1 % of 30 ms gives 37.5 / 16.67 = 2.25, rounded up to 3 frames, so the
// scale tops out at 50 ms. A fast run at 10 ms gives 0.75, rounded up to 1 and then raised to the
// minimum of 2, which is 33.3 ms.
double PlotTopMs(const std::vector<double>& frameSeconds) {
  const double slowestPercent = SummariseFrameTimes(frameSeconds).slowestPercentMs;
  const double frames = std::max(2.0, std::ceil(slowestPercent * 1.25 / kFrameMs));
  return frames * kFrameMs;
}

PngImage PlotFrameTimes(const std::vector<double>& frameSeconds, int32_t firstFrame,
                        const std::vector<TimelineSection>& sections) {
  const int count = static_cast<int>(frameSeconds.size());
  // The plot has one column per frame, but never fewer than 600 or more than 2400 columns. So 300
  // frames are spread over 600 columns, while 5000 frames share 2400 columns, several to a column.
  const int plotWidth = std::clamp(count, kMinWidth, kMaxWidth);
  PngImage image{plotWidth + 2 * kMargin, kHeight + 2 * kMargin, 3, {}};
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);
  for (size_t i = 0; i < image.pixels.size(); i += 3) {
    image.pixels[i] = kBackground.r;
    image.pixels[i + 1] = kBackground.g;
    image.pixels[i + 2] = kBackground.b;
  }
  const double topMs = PlotTopMs(frameSeconds);
  const int bottom = kMargin + kHeight - 1;
  // Times above topMs are clamped, so they land on the top row. With topMs 50, a 25 ms frame gives
  // lround(0.5 * 359) = 180 rows above the bottom.
  auto rowOf = [&](double ms) {
    return bottom - static_cast<int>(std::lround(std::min(ms, topMs) / topMs * (kHeight - 1)));
  };
  // The integer scaling puts frame 0 at the left margin and the last frame at the last column. A
  // single frame (count 1) avoids dividing by zero and goes to the left margin.
  auto columnOf = [&](int64_t index) {
    return kMargin + static_cast<int>(count > 1 ? index * (plotWidth - 1) / (count - 1) : 0);
  };
  // The 0.01 ms slack keeps the top guide from being lost to rounding in the repeated additions of
  // kFrameMs.
  for (double ms = 0; ms <= topMs + 0.01; ms += kFrameMs)
    for (int x = kMargin; x < kMargin + plotWidth; ++x) Put(image, x, rowOf(ms), kGuide);
  for (const TimelineSection& section : sections) {
    // Sections that begin before or after the plotted frames get no mark.
    if (section.first < firstFrame || section.first >= firstFrame + count) continue;
    const int x = columnOf(section.first - firstFrame);
    for (int y = kMargin; y <= bottom; ++y) Put(image, x, y, kSectionMark);
  }
  for (int i = 0; i < count; ++i) {
    const double ms = frameSeconds[static_cast<size_t>(i)] * 1000;
    const Rgb colour = ms > kFrameMs ? kSlow : kFast;
    const int x = columnOf(i), y = rowOf(ms);
    // Two pixels high, so that a single point stays visible on a wide plot.
    Put(image, x, y, colour);
    // y - 1 is the row above the point, because row numbers grow downwards.
    Put(image, x, y - 1, colour);
  }
  return image;
}

// If WritePng fails, the temporary file is abandoned, so whatever file already exists at path is
// left as it was.
bool WritePlotFile(const std::string& path, const PngImage& image, std::string& error) {
  PendingFile pending;
  if (!BeginReplace(path, pending, error)) return false;
  if (!WritePng(pending.temporary, image, error)) {
    AbandonReplace(pending);
    return false;
  }
  return CommitReplace(pending, error);
}
