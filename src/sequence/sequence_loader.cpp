#include "base/constants.h"
#include "base/report.h"
#include "base/sequence_format.h"
#include "base/text_case.h"
#include "data/archive.h"
#include "data/byte_reader.h"
#include "data/convert.h"
#include "data/resource.h"
#include "data/text_line.h"
#include "sequence/player.h"
#include "sequence/sequence.h"

Sequence sequence;

namespace {

// A text of the file: bytes up to a CR, and the one byte after it (the LF) is skipped whatever it
// is, since binary fields follow. Only the first 255 characters are kept, upper-cased. The last
// text may end at the end of the data; a text with no byte left for it at all is missing.
std::string ReadLine(ByteReader& reader) {
  if (reader.Remaining() == 0) {
    reader.exhausted = true;
    return {};
  }
  TextLine line = ScanTextLine(reader.data + reader.position, reader.Remaining(),
                               LineEnd::kCrAndNextByte, LongLine::kKeepFirst);
  reader.Skip(line.used);
  UpperCaseLetters(line.text);
  return line.text;
}

int32_t SecondsToFrames(double seconds) { return RoundHalfEven(seconds * 60); }

// The engine's reading of each field in the file's order: times become frames, numbers single
// floats, texts upper case; the skipped fields are read past.
struct LoaderIo {
  ByteReader& reader;
  Sequence& target;
  SequenceLayer* layer = nullptr;
  SequenceEffect* effect = nullptr;
  EffectParam* param = nullptr;
  int32_t markCount = 0, layerCount = 0;
  int keyCount = 0;

  void Line(SqpField field) {
    std::string text = ReadLine(reader);
    switch (field) {
      case SqpField::kName: target.name = std::move(text); break;
      case SqpField::kCommand: effect->command = std::move(text); break;
      case SqpField::kSubCommand: effect->subCommand = std::move(text); break;
      case SqpField::kParamName: param->name = std::move(text); break;
      case SqpField::kParamText: param->text = std::move(text); break;
      default: break;
    }
  }
  void Byte(SqpField field) {
    const int value = reader.U8();
    switch (field) {
      case SqpField::kLayerDepth: layer->depth = value; break;
      case SqpField::kLayerEnabled: layer->enabled = value != 0; break;
      case SqpField::kEffectCount: layer->effectCount = value; break;
      case SqpField::kParamCount: effect->paramCount = value; break;
      case SqpField::kParamMode: param->mode = value; break;
      case SqpField::kKeyCount: keyCount = value; break;
      default: break;
    }
  }
  void Int(SqpField field) {
    const int32_t value = reader.I32();
    if (field == SqpField::kMarkCount) markCount = value;
    if (field == SqpField::kLayerCount) layerCount = value;
  }
  void Double(SqpField field) {
    const double value = reader.F64();
    switch (field) {
      case SqpField::kStart: target.startFrame = SecondsToFrames(value); break;
      case SqpField::kEnd: target.endFrame = SecondsToFrames(value); break;
      case SqpField::kLayerStart: layer->startFrame = SecondsToFrames(value); break;
      case SqpField::kLayerOffset: layer->timeOffset = SecondsToFrames(value); break;
      case SqpField::kLayerLength: layer->length = SecondsToFrames(value); break;
      case SqpField::kLayerScale: layer->timeScale = static_cast<float>(value); break;
      case SqpField::kParamValue: param->value = static_cast<float>(value); break;
      case SqpField::kParamFrequency: param->frequency = static_cast<float>(value); break;
      case SqpField::kParamAmplitude: param->amplitude = static_cast<float>(value); break;
      case SqpField::kParamOffset: param->offset = static_cast<float>(value); break;
      case SqpField::kParamPhase: param->phase = static_cast<float>(value * kPi / 180); break;
      case SqpField::kParamMin: param->minValue = static_cast<float>(value); break;
      case SqpField::kParamMax: param->maxValue = static_cast<float>(value); break;
      default: break;
    }
  }

  void Marks() {
    // Counts are only trusted as far as the data reaches: each mark takes 8 bytes.
    for (int32_t m = 0; m < markCount && reader.Has(8); ++m)
      target.marks.push_back(static_cast<int16_t>(SecondsToFrames(reader.F64())));
    if (markCount > 0 && target.marks.size() < static_cast<size_t>(markCount))
      reader.exhausted = true;
    target.markCount = static_cast<int32_t>(target.marks.size());
  }
  void Layers() {
    for (int32_t l = 0; l < layerCount && !reader.exhausted; ++l) {
      SequenceLayer read;
      layer = &read;
      VisitSqpLayer(*this);
      if (reader.exhausted) break;  // a layer cut by the end of the data is dropped
      target.layers.push_back(std::move(read));
    }
    layer = nullptr;
    target.layerCount = static_cast<int32_t>(target.layers.size());
  }
  void Effects() {
    layer->effects.resize(static_cast<size_t>(layer->effectCount));
    for (SequenceEffect& each : layer->effects) {
      effect = &each;
      VisitSqpEffect(*this);
    }
  }
  void Params() {
    effect->params.reserve(static_cast<size_t>(effect->paramCount));
    for (int32_t p = 0; p < effect->paramCount && !reader.exhausted; ++p) {
      param = &effect->params.emplace_back();
      VisitSqpParam(*this);
    }
  }
  // The layer's length has been read: key times are frames of it.
  void Keys() {
    if (keyCount == 0) return;
    InitTrack(param->track, keyCount);
    for (int k = 0; k < keyCount; ++k) {
      const double fraction = reader.F64();
      const double value = reader.F64();
      AddKey(param->track, RoundHalfEven((static_cast<double>(layer->length) + 1) * fraction), 0.5f,
             static_cast<float>(value), 0, 0);
      // A key at the layer's end closes the list.
      if (fraction > kKeyListEndFraction) break;
    }
    ComputeTangents(param->track);
  }
};

}  // namespace

bool ParseSequence(Sequence& target, const void* address, int32_t length, const std::string& source) {
  ForgetGrabSnapshots();
  target = Sequence{};
  if (address == nullptr || length <= 0) {
    Warn("timeline", source + ": no timeline data");
    return false;
  }
  ByteReader reader(address, static_cast<size_t>(length));
  LoaderIo io{reader, target};
  VisitSqpTimeline(io);
  ResolveCommandHandlers(target);
  const int32_t layerCount = io.layerCount;
  if (reader.exhausted) {
    Warn("timeline", source + ": the timeline data ends early; " + std::to_string(target.layerCount) + " of " +
                         std::to_string(layerCount > 0 ? layerCount : 0) + " layers loaded");
    return false;
  }
  return true;
}

bool LoadSequence(Sequence& target, const std::string& fileName) {
  ResourceStream stream;
  OpenResource(stream, fileName);
  // A file that cannot be read has been named by the resource layer; one that is nowhere is
  // named here, since a missing timeline leaves nothing to play.
  if (stream.error == kArchiveNotFound) {
    Warn("timeline", fileName + ": " + ArchiveErrorText(stream.error));
  }
  const bool whole =
      ParseSequence(target, ResourceData(stream), ResourceRemaining(stream), fileName);
  CloseResource(stream);
  return whole;
}

void ReloadSequence(Sequence& target, const void* address, int32_t length, bool /*freeOld*/) {
  // A broken image keeps the timeline that plays: a half-sent save must not blank the production.
  Sequence fresh;
  if (!ParseSequence(fresh, address, length, "live timeline") || fresh.layers.empty()) {
    Warn("timeline", "live timeline: not a complete timeline; the previous one plays on");
    return;
  }
  target = std::move(fresh);
}
