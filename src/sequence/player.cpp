#include "sequence/player.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/constants.h"
#include "base/display_config.h"
#include "base/sequence_format.h"
#include "data/convert.h"
#include "gl/gl_save.h"
#include "gl/gl_state.h"
#include "platform/spectrum.h"
#include "scene/budgets.h"

namespace {

// Bands up to this width are summed term by term, as the definition reads. A wider band (the
// width comes from the file and may be any 32-bit count) wraps round the 512 bins many times; it
// is summed per bin instead, each bin's weights being sums of square roots along a progression,
// which costs the same for any width (SqrtProgressionSum).
constexpr int32_t kTermByTermBandWidth = 64 * kSpectrumBands;

float SpectrumValue(const EffectParam& param, double sum, int32_t n, int32_t half) {
  if (half >= 1) sum /= (static_cast<double>(n) + 1) * std::sqrt(static_cast<double>(half)) * 0.7;
  return static_cast<float>(param.amplitude * sum + param.offset);
}

// Sum over i = 0 .. count - 1 of sqrt(a + d i), for a >= 0, d > 0. The first terms directly; the
// rest by the Euler-Maclaurin formula, whose terms after the fifth derivative are far below a
// double's precision once a + d i is past 16 d.
double SqrtProgressionSum(double a, double d, int64_t count) {
  constexpr int64_t kDirect = 16;
  double sum = 0;
  for (int64_t i = 0; i < std::min(count, kDirect); ++i) sum += std::sqrt(a + d * static_cast<double>(i));
  if (count <= kDirect) return sum;
  const double lo = a + d * kDirect;  // y at the first and last term of the rest
  const double hi = a + d * static_cast<double>(count - 1);
  auto f1 = [d](double y) { return d / (2 * std::sqrt(y)); };
  auto f3 = [d](double y) { return 3.0 / 8 * d * d * d / (y * y * std::sqrt(y)); };
  auto f5 = [d](double y) { return 105.0 / 32 * std::pow(d, 5) / (std::pow(y, 4) * std::sqrt(y)); };
  sum += 2 / (3 * d) * (hi * std::sqrt(hi) - lo * std::sqrt(lo));
  sum += (std::sqrt(lo) + std::sqrt(hi)) / 2;
  sum += (f1(hi) - f1(lo)) / 12 - (f3(hi) - f3(lo)) / 720 + (f5(hi) - f5(lo)) / 30240;
  return sum;
}

// Weight of the terms i = 0 .. n with i = j (mod 512): sqrt(i + 1) up to the middle, then
// sqrt(2 half + 1 - i).
double FoldedWeight(int64_t j, int64_t n, int64_t half) {
  constexpr int64_t kStep = kSpectrumBands;
  double weight = 0;
  if (j <= half) weight += SqrtProgressionSum(static_cast<double>(j + 1), kStep, (half - j) / kStep + 1);
  const int64_t first = half + 1 + ((j - (half + 1)) % kStep + kStep) % kStep;
  if (first <= n) {
    const int64_t count = (n - first) / kStep + 1;
    const int64_t last = first + kStep * (count - 1);
    weight += SqrtProgressionSum(static_cast<double>(2 * half + 1 - last), kStep, count);
  }
  return weight;
}

float SpectrumBand(const EffectParam& param) {
  const int32_t n = RoundHalfEven(static_cast<double>(param.phase) * 511);
  const int32_t half = n / 2;
  // In 64 bits: a band centre from the file may sit at the end of the 32-bit range.
  const int64_t start = static_cast<int64_t>(RoundHalfEven(static_cast<double>(param.frequency) * 511)) - half;
  double sum = 0;
  if (n <= kTermByTermBandWidth) {
    for (int32_t i = 0; i <= n; ++i) {
      const double weight = std::sqrt(static_cast<double>(half + 1 - std::abs(i - half)));
      sum += smoothedSpectrum[static_cast<uint64_t>(start + i) & 511] * weight;
    }
  } else {
    for (int64_t j = 0; j < kSpectrumBands; ++j)
      sum += smoothedSpectrum[static_cast<uint64_t>(start + j) & 511] * FoldedWeight(j, n, half);
  }
  return SpectrumValue(param, sum, n, half);
}

float UnclampedValue(const EffectParam& param, int32_t t, int32_t layerLength) {
  float x = 0, y = 0, z = 0;
  switch (param.mode) {
    case kParamConstant:
      return param.value;
    case kParamLinearKeys:
      EvaluateTrackLinear(param.track, t, x, y, z);
      return x;
    case kParamSplineKeys:
      EvaluateTrack(param.track, t, x, y, z);
      return x;
    case kParamSine: {
      // The player's time is unsigned; local times are never negative in practice.
      const double cycle = std::floor(layerLength / 2.0) + 1;
      const double argument = param.frequency * kPi * static_cast<uint32_t>(t) /
                                  (cycle != 0 ? cycle : 1) + param.phase;
      return static_cast<float>(param.amplitude * std::sin(argument) + param.offset);
    }
    case kParamSpectrum:
      return SpectrumBand(param);
    default:
      return 0;
  }
}

// Drawing inside the timeline's stencil mask is scissored to where the mask can be set, within any
// scissor already in force (the letterbox); the pixels are those the stencil test alone leaves.
void PlayEffect(const SequenceEffect& effect, const CommandContext& context) {
  StencilMask& mask = playerState.stencilMask;
  const bool hasStencil = displayConfig.glCapabilities.stencilBits > 0;
  const std::optional<PixelRect> clip = hasStencil ? MaskScissor(mask, effect.drawing) : std::nullopt;
  const PixelRect viewport =
      mask.use == StencilUse::Writing && effect.drawing != CommandDrawing::None ? CurrentViewport() : PixelRect{};
  if (clip) {
    const GlSave saved(kSaveScissor);
    const PixelRect outer{saved.scissorBox[0], saved.scissorBox[1], saved.scissorBox[2], saved.scissorBox[3]};
    const PixelRect box = saved.scissorTest ? Intersection(*clip, outer) : *clip;
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
    effect.handler(context);
    saved.Restore();
  } else {
    effect.handler(context);
  }
  MaskCommandDrawn(mask, effect.drawing, viewport);
}

void ResetDrawingState(const PlayState& state) {
  if (state.viewportSet)
    glViewport(state.savedViewport[0], state.savedViewport[1], state.savedViewport[2],
               state.savedViewport[3]);
  RestoreTimelineGlState();
}

}  // namespace

const SequenceLayer* ActiveLayer(const Sequence& sequence, int32_t depth, int32_t frame) {
  for (const SequenceLayer& layer : sequence.layers)
    if (layer.enabled && layer.depth == depth && layer.startFrame <= frame &&
        static_cast<int64_t>(frame) <= static_cast<int64_t>(layer.startFrame) + layer.length)
      return &layer;
  return nullptr;
}

float ClampToParam(const EffectParam& param, float value) {
  if (value < param.minValue) return param.minValue;
  if (value > param.maxValue) return param.maxValue;
  return value;
}

float EvaluateParam(const EffectParam& param, int32_t t, int32_t layerLength) {
  return ClampToParam(param, UnclampedValue(param, t, layerLength));
}

int32_t LayerLocalTime(const SequenceLayer& layer, int32_t frame) {
  const double scaled = (static_cast<double>(frame) - layer.startFrame) * layer.timeScale;
  const int64_t local = static_cast<int64_t>(RoundHalfEven(scaled)) + layer.timeOffset;
  return local < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(local, INT32_MAX));
}

const EffectParam* CommandContext::Find(const char* name) const {
  if (namesRead != nullptr) namesRead->insert(name);
  const EffectParam* found = nullptr;
  for (const EffectParam& param : effect.params)
    if (param.name == name) found = &param;
  return found;
}

std::vector<std::string> CommandContext::Texts(const char* name) const {
  if (namesRead != nullptr) namesRead->insert(name);
  std::vector<std::string> texts;
  for (const EffectParam& param : effect.params)
    if (param.name == name) texts.push_back(param.text);
  return texts;
}

float CommandContext::Number(const char* name, float fallback) const {
  const EffectParam* param = Find(name);
  return param ? EvaluateParam(*param, localTime, layer.length) : fallback;
}

int32_t CommandContext::Integer(const char* name, int32_t fallback) const {
  const EffectParam* param = Find(name);
  return param ? RoundHalfEven(EvaluateParam(*param, localTime, layer.length)) : fallback;
}

bool CommandContext::Flag(const char* name, bool fallback) const {
  const EffectParam* param = Find(name);
  return param ? EvaluateParam(*param, localTime, layer.length) != 0 : fallback;
}

std::string CommandContext::Text(const char* name, const std::string& fallback) const {
  const EffectParam* param = Find(name);
  return param ? param->text : fallback;
}

void PlaySequence(const Sequence& sequence, int32_t frame, int32_t previousFrame, PlayLevel level,
                  int32_t firstDepth, int32_t lastDepth) {
  if (sequence.endFrame < frame) return;
  const bool topLevel = level == PlayLevel::TopLevel;
  PlayState state;
  if (topLevel) {
    StartBudgetFrame();
    StartMaskFrame(playerState.stencilMask);
  }
  // Depths in the file are bytes: a range from a hostile GRAB cannot make this loop long.
  const int32_t from = std::max(firstDepth, 0);
  const int32_t to = std::min(lastDepth, 255);
  for (int32_t depth = from; depth <= to; ++depth) {
    const SequenceLayer* layer = ActiveLayer(sequence, depth, frame);
    if (layer == nullptr) continue;
    const int32_t localTime = LayerLocalTime(*layer, frame);
    const int32_t previousLocalTime = LayerLocalTime(*layer, previousFrame);
    for (const SequenceEffect& effect : layer->effects) {
      if (effect.handler == nullptr) continue;
      PlayEffect(effect, CommandContext{sequence, *layer, effect, frame, localTime, previousLocalTime, topLevel, state});
    }
  }
  if (topLevel) ResetDrawingState(state);
}
