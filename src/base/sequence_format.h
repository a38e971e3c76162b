// The binary timeline (".sqp"): its codes and the order of its fields, which the engine's loader,
// the timeline compiler's writer and its decompiler all walk, so the three cannot disagree.
#pragma once

#include <cstdint>

// How a parameter's value is made (the parameter's mode byte). Other codes have no meaning; the
// player evaluates them to 0.
constexpr int32_t kParamConstant = 0;
constexpr int32_t kParamLinearKeys = 1;
constexpr int32_t kParamSplineKeys = 2;
constexpr int32_t kParamSine = 3;
constexpr int32_t kParamSpectrum = 100;

// A key placed above this fraction of the layer is its last: the loader reads no pair after it,
// whatever the key count says.
constexpr double kKeyListEndFraction = 0.999;

// Every field of the file. Numbers are little-endian and packed; a line is bytes up to a CR and
// the one byte after it (the LF of CR LF). The fields marked "skipped" carry nothing the engine
// uses; writers put the first lines "GLZEPH TIMELINE" and "1" and zeros there.
enum class SqpField {
  // timeline
  kFirstLine,      // line, skipped
  kSecondLine,     // line, skipped
  kStart,          // double, seconds
  kAfterStart,     // line, skipped
  kBeforeEnd,      // double, skipped
  kEnd,            // double, seconds
  kAfterEnd,       // double, skipped
  kName,           // line
  kMarkCount,      // int32; the marks follow, a double of seconds each
  kAfterMarks,     // int32, skipped
  kLayerCount,     // int32; the layers follow
  // layer
  kLayerName,      // line, skipped
  kLayerAfterName, // int32, skipped
  kLayerStart,     // double, seconds
  kLayerOffset,    // double, seconds
  kLayerLength,    // double, seconds; read before the keys, whose times depend on it
  kLayerDepth,     // byte
  kLayerAfterDepth,   // byte, skipped
  kLayerAfterDepth2,  // byte, skipped
  kLayerScale,     // double
  kLayerEnabled,   // byte, non-zero plays
  kEffectCount,    // byte; the effects follow
  // effect
  kCommand,        // line
  kSubCommand,     // line
  kParamCount,     // byte; the parameters follow
  // parameter
  kParamName,      // line
  kParamMode,      // byte
  kParamValue,     // double
  kParamFrequency, // double (the band centre in spectrum mode)
  kParamAmplitude, // double
  kParamOffset,    // double
  kParamPhase,     // double, degrees (the band width in spectrum mode)
  kKeyCount,       // byte; up to that many pairs of doubles (fraction, value) follow, and a pair
                   // whose fraction is above kKeyListEndFraction is the last one read
  kParamMin,       // double
  kParamMax,       // double
  kParamText,      // line
};

// Walks the fields in file order. io has Line(field), Byte(field), Int(field) and Double(field),
// each reading or writing one field, and Marks(), Layers(), Effects(), Params() and Keys(), each
// handling the list whose count io has just handled (calling the Visit function of each element).
template <class Io>
void VisitSqpParam(Io& io) {
  io.Line(SqpField::kParamName);
  io.Byte(SqpField::kParamMode);
  io.Double(SqpField::kParamValue);
  io.Double(SqpField::kParamFrequency);
  io.Double(SqpField::kParamAmplitude);
  io.Double(SqpField::kParamOffset);
  io.Double(SqpField::kParamPhase);
  io.Byte(SqpField::kKeyCount);
  io.Keys();
  io.Double(SqpField::kParamMin);
  io.Double(SqpField::kParamMax);
  io.Line(SqpField::kParamText);
}

template <class Io>
void VisitSqpEffect(Io& io) {
  io.Line(SqpField::kCommand);
  io.Line(SqpField::kSubCommand);
  io.Byte(SqpField::kParamCount);
  io.Params();
}

template <class Io>
void VisitSqpLayer(Io& io) {
  io.Line(SqpField::kLayerName);
  io.Int(SqpField::kLayerAfterName);
  io.Double(SqpField::kLayerStart);
  io.Double(SqpField::kLayerOffset);
  io.Double(SqpField::kLayerLength);
  io.Byte(SqpField::kLayerDepth);
  io.Byte(SqpField::kLayerAfterDepth);
  io.Byte(SqpField::kLayerAfterDepth2);
  io.Double(SqpField::kLayerScale);
  io.Byte(SqpField::kLayerEnabled);
  io.Byte(SqpField::kEffectCount);
  io.Effects();
}

template <class Io>
void VisitSqpTimeline(Io& io) {
  io.Line(SqpField::kFirstLine);
  io.Line(SqpField::kSecondLine);
  io.Double(SqpField::kStart);
  io.Line(SqpField::kAfterStart);
  io.Double(SqpField::kBeforeEnd);
  io.Double(SqpField::kEnd);
  io.Double(SqpField::kAfterEnd);
  io.Line(SqpField::kName);
  io.Int(SqpField::kMarkCount);
  io.Marks();
  io.Int(SqpField::kAfterMarks);
  io.Int(SqpField::kLayerCount);
  io.Layers();
}
