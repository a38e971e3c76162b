#include <cstdio>

#include "base/constants.h"
#include "base/sequence_format.h"
#include "data/byte_reader.h"
#include "data/convert.h"
#include "data/resource.h"
#include "sequence/player.h"
#include "sequence/sequence.h"

Sequence sequence;

namespace {

// A line of the file: bytes up to a CR, then the one byte after it (the LF) is skipped. Only the
// first 255 characters are kept, upper-cased. At the end of the data the line simply ends.
std::string ReadLine(ByteReader& reader) {
  std::string line;
  while (true) {
    if (!reader.Has(1)) {
      reader.exhausted = true;
      return line;
    }
    const char c = static_cast<char>(reader.U8());
    if (c == '\r') {
      reader.Skip(1);
      return line;
    }
    if (line.size() < 255) line.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  }
}

int32_t SecondsToFrames(double seconds) { return RoundHalfEven(seconds * 60); }

void ReadKeys(ByteReader& reader, EffectParam& param, int32_t layerLength) {
  const int keyCount = reader.U8();
  if (keyCount == 0) return;
  InitTrack(param.track, keyCount);
  for (int k = 0; k < keyCount; ++k) {
    const double fraction = reader.F64();
    const double value = reader.F64();
    AddKey(param.track, RoundHalfEven((static_cast<double>(layerLength) + 1) * fraction), 0.5f,
           static_cast<float>(value), 0, 0);
    // A key at the layer's end closes the list.
    if (fraction > kKeyListEndFraction) break;
  }
  ComputeTangents(param.track);
}

EffectParam ReadParam(ByteReader& reader, int32_t layerLength) {
  EffectParam param;
  param.name = ReadLine(reader);
  param.mode = reader.U8();
  param.value = static_cast<float>(reader.F64());
  param.frequency = static_cast<float>(reader.F64());
  param.amplitude = static_cast<float>(reader.F64());
  param.offset = static_cast<float>(reader.F64());
  param.phase = static_cast<float>(reader.F64() * kPi / 180);
  ReadKeys(reader, param, layerLength);
  param.minValue = static_cast<float>(reader.F64());
  param.maxValue = static_cast<float>(reader.F64());
  param.text = ReadLine(reader);
  return param;
}

SequenceLayer ReadLayer(ByteReader& reader) {
  SequenceLayer layer;
  ReadLine(reader);  // layer name
  reader.U32();
  layer.startFrame = SecondsToFrames(reader.F64());
  layer.timeOffset = SecondsToFrames(reader.F64());
  layer.length = SecondsToFrames(reader.F64());
  layer.depth = reader.U8();
  reader.U8();
  reader.U8();
  layer.timeScale = static_cast<float>(reader.F64());
  layer.enabled = reader.U8() != 0;
  layer.effectCount = reader.U8();
  layer.effects.resize(layer.effectCount);
  for (SequenceEffect& effect : layer.effects) {
    effect.command = ReadLine(reader);
    effect.subCommand = ReadLine(reader);
    effect.paramCount = reader.U8();
    effect.params.reserve(effect.paramCount);
    for (int32_t p = 0; p < effect.paramCount && !reader.exhausted; ++p)
      effect.params.push_back(ReadParam(reader, layer.length));
  }
  return layer;
}

}  // namespace

bool ParseSequence(Sequence& target, const void* address, int32_t length, const std::string& source) {
  ForgetGrabSnapshots();
  target = Sequence{};
  if (address == nullptr || length <= 0) {
    std::fprintf(stderr, "%s: no timeline data\n", source.c_str());
    return false;
  }
  ByteReader reader(address, static_cast<size_t>(length));
  ReadLine(reader);
  ReadLine(reader);
  target.startFrame = SecondsToFrames(reader.F64());
  ReadLine(reader);
  reader.F64();
  target.endFrame = SecondsToFrames(reader.F64());
  reader.F64();
  target.name = ReadLine(reader);
  const int32_t markCount = reader.I32();
  // Counts are only trusted as far as the data reaches: each mark takes 8 bytes.
  for (int32_t m = 0; m < markCount && reader.Has(8); ++m)
    target.marks.push_back(static_cast<int16_t>(SecondsToFrames(reader.F64())));
  if (markCount > 0 && target.marks.size() < static_cast<size_t>(markCount)) reader.exhausted = true;
  target.markCount = static_cast<int32_t>(target.marks.size());
  reader.I32();
  const int32_t layerCount = reader.I32();
  for (int32_t l = 0; l < layerCount && !reader.exhausted; ++l) {
    SequenceLayer layer = ReadLayer(reader);
    if (reader.exhausted) break;  // a layer cut by the end of the data is dropped
    target.layers.push_back(std::move(layer));
  }
  target.layerCount = static_cast<int32_t>(target.layers.size());
  if (reader.exhausted) {
    std::fprintf(stderr, "%s: the timeline data ends early; %d of %d layers loaded\n",
                 source.c_str(), target.layerCount, layerCount > 0 ? layerCount : 0);
    return false;
  }
  return true;
}

void LoadSequence(Sequence& target, const std::string& fileName) {
  ResourceStream stream;
  OpenResource(stream, fileName);
  ParseSequence(target, ResourceData(stream), ResourceRemaining(stream), fileName);
  CloseResource(stream);
}

void ReloadSequence(Sequence& target, const void* address, int32_t length, bool /*freeOld*/) {
  ParseSequence(target, address, length, "live timeline");
}
