/*
 * Converts a Timeline to .sqp bytes and back in a single walk. VisitSqpTimeline and its layer,
 * effect and parameter visitors call Line, Byte, Int, Double and the list methods of either
 * SqpWriter or SqpReader, in file order. Both keep a Cursor on the current layer, effect and
 * parameter, and the field functions map each SqpField to its place in the model through that
 * cursor. The reader keeps what the model would otherwise lose in the header: odd counts, open
 * line ends and trailing bytes. The writer uses these to put back the same bytes.
 */
#include "timeline_binary.h"

#include <algorithm>
#include <cstring>

#include "base/sequence_format.h"
#include "data/byte_reader.h"
#include "data/text_line.h"

namespace {

constexpr char kCr = '\r';

// A non-negative keyCount is the count as read, kept only when it differed from the number of keys
// kept. Otherwise the keys' own number is the count.
int KeyCount(const TimelineParam& p) {
  return p.keyCount >= 0 ? p.keyCount : static_cast<int>(p.keys.size());
}

// The fields of one element of each list, as the visitor reaches them.
struct Cursor {
  // A list method sets each pointer before visiting that element. A field function may therefore
  // only be asked for fields of elements the walk has already reached.
  TimelineLayer* layer = nullptr;
  TimelineEffect* effect = nullptr;
  TimelineParam* param = nullptr;
};

// Where each field lives in the model; counts are not fields of the model and have no place.
double* DoubleField(Timeline& t, const Cursor& c, SqpField field) {
  // Returns null for every field that is not a double in the model.
  switch (field) {
    case SqpField::kStart: return &t.start;
    case SqpField::kBeforeEnd: return &t.header.beforeEnd;
    case SqpField::kEnd: return &t.end;
    case SqpField::kAfterEnd: return &t.header.afterEnd;
    case SqpField::kLayerStart: return &c.layer->start;
    case SqpField::kLayerOffset: return &c.layer->offset;
    case SqpField::kLayerLength: return &c.layer->length;
    case SqpField::kLayerScale: return &c.layer->scale;
    case SqpField::kParamValue: return &c.param->value;
    case SqpField::kParamFrequency: return &c.param->frequency;
    case SqpField::kParamAmplitude: return &c.param->amplitude;
    case SqpField::kParamOffset: return &c.param->offset;
    case SqpField::kParamPhase: return &c.param->phaseDegrees;
    case SqpField::kParamMin: return &c.param->minValue;
    case SqpField::kParamMax: return &c.param->maxValue;
    default: return nullptr;
  }
}

std::string* LineField(Timeline& t, const Cursor& c, SqpField field) {
  switch (field) {
    case SqpField::kFirstLine: return &t.header.firstLine;
    case SqpField::kSecondLine: return &t.header.secondLine;
    case SqpField::kAfterStart: return &t.header.afterStart;
    case SqpField::kName: return &t.name;
    case SqpField::kLayerName: return &c.layer->name;
    case SqpField::kCommand: return &c.effect->command;
    case SqpField::kSubCommand: return &c.effect->subCommand;
    case SqpField::kParamName: return &c.param->name;
    case SqpField::kParamText: return &c.param->text;
    default: return nullptr;
  }
}

// Null for the count bytes. The writer derives those from list sizes, and the reader keeps them in
// count.
int* ByteField(const Cursor& c, SqpField field) {
  switch (field) {
    case SqpField::kLayerDepth: return &c.layer->depth;
    case SqpField::kLayerAfterDepth: return &c.layer->afterDepth;
    case SqpField::kLayerAfterDepth2: return &c.layer->afterDepth2;
    case SqpField::kLayerEnabled: return &c.layer->enabled;
    case SqpField::kParamMode: return &c.param->mode;
    default: return nullptr;
  }
}

// ---------------------------------------------------------------- writer

struct SqpWriter {
  Timeline timeline;  // a copy: the visitor finds fields through the same pointers as the reader
  std::vector<uint8_t>& out;
  Cursor at;
  // The last text of the file, which alone may run to the end of the data.
  const std::string* lastText = nullptr;

  void Put(int value) { out.push_back(static_cast<uint8_t>(value)); }
  void PutInt(int32_t value) {
    for (int i = 0; i < 4; ++i) Put((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  }

  // Ends the text with CR LF unless the text already holds a CR, or it is the file's last text and
  // the data ended inside it.
  void Line(SqpField field) {
    const std::string& text = *LineField(timeline, at, field);
    out.insert(out.end(), text.begin(), text.end());
    // A text holding its own line end is written as it stands.
    if (text.find(kCr) != std::string::npos) return;
    // The reader sets openEnd when the data stopped inside a line, so leaving out CR LF here
    // reproduces that ending byte for byte.
    if (&text == lastText && timeline.header.openEnd) return;
    Put('\r');
    Put('\n');
  }
  void Byte(SqpField field) {
    switch (field) {
      // Effect and parameter counts come from the lists, so edited lists write matching counts. A
      // size above 255 keeps only its low byte.
      case SqpField::kEffectCount: Put(static_cast<int>(at.layer->effects.size())); return;
      case SqpField::kParamCount: Put(static_cast<int>(at.effect->params.size())); return;
      case SqpField::kKeyCount: Put(KeyCount(*at.param)); return;
      default: Put(*ByteField(at, field));
    }
  }
  void Int(SqpField field) {
    const TimelineHeader& h = timeline.header;
    switch (field) {
      case SqpField::kMarkCount:
        // markCount is set only for a negative count read from a file, and it is written back as
        // read. Otherwise the number of marks is written.
        PutInt(h.markCount.value_or(static_cast<int32_t>(timeline.marks.size())));
        return;
      case SqpField::kAfterMarks: PutInt(h.afterMarks); return;
      case SqpField::kLayerCount:
        PutInt(h.layerCount.value_or(static_cast<int32_t>(timeline.layers.size())));
        return;
      case SqpField::kLayerAfterName: PutInt(at.layer->afterName); return;
      default: return;
    }
  }
  void PutDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Low byte first, like PutInt.
    for (int i = 0; i < 8; ++i) Put(static_cast<int>((bits >> (8 * i)) & 0xFF));
  }
  void Double(SqpField field) { PutDouble(*DoubleField(timeline, at, field)); }

  void Marks() {
    for (double mark : timeline.marks) PutDouble(mark);
  }
  void Layers() {
    for (TimelineLayer& layer : timeline.layers) {
      at.layer = &layer;
      VisitSqpLayer(*this);
    }
  }
  void Effects() {
    for (TimelineEffect& effect : at.layer->effects) {
      at.effect = &effect;
      VisitSqpEffect(*this);
    }
  }
  void Params() {
    for (TimelineParam& param : at.effect->params) {
      at.param = &param;
      VisitSqpParam(*this);
    }
  }
  void Keys() {
    for (const TimelineKey& key : at.param->keys) {
      PutDouble(key.fraction);
      PutDouble(key.value);
    }
  }
};

}  // namespace

const std::string* LastTimelineText(const Timeline& timeline) {
  if (timeline.layers.empty() || !timeline.header.tail.empty() ||
      timeline.header.layerCount.has_value())
    return nullptr;
  const TimelineLayer& layer = timeline.layers.back();
  if (layer.effects.empty()) return nullptr;
  const TimelineEffect& effect = layer.effects.back();
  // This returns an address inside timeline, not a copy, because the writer recognises the last
  // text by comparing addresses.
  return effect.params.empty() ? &effect.subCommand : &effect.params.back().text;
}

namespace {

// ---------------------------------------------------------------- reader

struct SqpReader {
  ByteReader bytes;
  Timeline& timeline;
  Cursor at;
  int32_t markCount = 0, layerCount = 0;
  int count = 0;  // the last byte count read
  int32_t layersRead = 0;

  // The engine's line reader decides where the line ends; the text keeps every byte of it, and
  // its line end when that is not CR LF.
  std::string ReadText() {
    // Reading past the end marks the reader exhausted. Layers then drops the layer being read.
    if (bytes.Remaining() == 0) {
      bytes.exhausted = true;
      return {};
    }
    const uint8_t* start = bytes.data + bytes.position;
    const TextLine line =
        ScanTextLine(start, bytes.Remaining(), LineEnd::kCrAndNextByte, LongLine::kKeepFirst);
    bytes.Skip(line.used);
    std::string text(reinterpret_cast<const char*>(start), line.used);
    // A CR LF end is dropped because the writer adds it back. Any other end containing a CR stays
    // in the text, which tells the writer to add nothing.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
      text.resize(text.size() - 2);
    } else if (text.find(kCr) == std::string::npos) {
      timeline.header.openEnd = true;  // the data ends inside this line
    }
    return text;
  }

  void Line(SqpField field) { *LineField(timeline, at, field) = ReadText(); }
  void Byte(SqpField field) {
    const int value = bytes.U8();
    // Byte fields without a model place are counts. Keeping the latest one in count lets the list
    // method that follows know how many elements to read.
    if (int* place = ByteField(at, field)) *place = value;
    else count = value;
  }
  void Int(SqpField field) {
    const int32_t value = bytes.I32();
    switch (field) {
      // Mark and layer counts stay in the reader. Marks and Layers use them and store them in the
      // header only when negative.
      case SqpField::kMarkCount: markCount = value; break;
      case SqpField::kAfterMarks: timeline.header.afterMarks = value; break;
      case SqpField::kLayerCount: layerCount = value; break;
      case SqpField::kLayerAfterName: at.layer->afterName = value; break;
      default: break;
    }
  }
  void Double(SqpField field) { *DoubleField(timeline, at, field) = bytes.F64(); }

  void Marks() {
    // Counts are only trusted as far as the data reaches: each mark takes 8 bytes.
    for (int32_t m = 0; m < markCount && bytes.Has(8); ++m) timeline.marks.push_back(bytes.F64());
    // Fewer marks than the count means the data ran out, which counts as an early end for the
    // whole read.
    if (markCount > 0 && timeline.marks.size() < static_cast<size_t>(markCount))
      bytes.exhausted = true;
    // A negative count reads no marks. Storing it lets the writer write it back unchanged.
    if (markCount < 0) timeline.header.markCount = markCount;
  }
  void Layers() {
    // The same holds for layers: a negative count reads none and is kept for the writer.
    if (layerCount < 0) timeline.header.layerCount = layerCount;
    for (int32_t l = 0; l < layerCount && !bytes.exhausted; ++l) {
      TimelineLayer layer;
      at.layer = &layer;
      VisitSqpLayer(*this);
      if (bytes.exhausted) break;  // as in the engine, a layer cut by the end of the data is dropped
      timeline.layers.push_back(std::move(layer));
    }
    // The local layer no longer exists after the loop, so the cursor must not keep pointing at it.
    at.layer = nullptr;
  }
  void Effects() {
    // The effect count byte read just before sizes the list, from 0 to 255.
    at.layer->effects.resize(static_cast<size_t>(count));
    for (TimelineEffect& effect : at.layer->effects) {
      at.effect = &effect;
      VisitSqpEffect(*this);
    }
  }
  void Params() {
    // The count is copied first because visiting each parameter reads that parameter's key count
    // into count.
    const int params = count;
    for (int p = 0; p < params && !bytes.exhausted; ++p) {
      at.effect->params.emplace_back();
      at.param = &at.effect->params.back();
      VisitSqpParam(*this);
    }
  }
  void Keys() {
    TimelineParam& p = *at.param;
    const int keyCount = count;
    for (int k = 0; k < keyCount; ++k) {
      const double fraction = bytes.F64();
      p.keys.push_back({fraction, bytes.F64()});
      // A key placed above kKeyListEndFraction ends the list even when the count asks for more.
      // The remaining keys of the count are not read.
      if (fraction > kKeyListEndFraction) break;
    }
    // For example, a count of 5 with the list closed after 2 keys stores 5, so the writer writes 5
    // again with the 2 keys.
    if (keyCount != static_cast<int>(p.keys.size())) p.keyCount = keyCount;
  }
};

}  // namespace

std::vector<uint8_t> WriteTimelineBytes(const Timeline& timeline) {
  std::vector<uint8_t> bytes;
  // The writer walks its own copy, so the last-text pointer must come from that copy for the
  // address compare in Line to match.
  SqpWriter writer{timeline, bytes, {}, nullptr};
  writer.lastText = LastTimelineText(writer.timeline);
  VisitSqpTimeline(writer);
  // Bytes the reader found after the last field are put back unchanged at the end.
  bytes.insert(bytes.end(), timeline.header.tail.begin(), timeline.header.tail.end());
  return bytes;
}

Timeline ReadTimelineBytes(const uint8_t* data, size_t size, std::vector<std::string>& problems) {
  problems.clear();
  Timeline timeline;
  SqpReader reader{ByteReader(data, size), timeline, {}};
  VisitSqpTimeline(reader);
  // layerCount is clamped at 0 for the message, so a negative count reads as "0 layers".
  if (reader.bytes.exhausted) {
    problems.push_back("byte " + std::to_string(size) + ": the data ends early; " +
                       std::to_string(timeline.layers.size()) + " of " +
                       std::to_string(std::max(reader.layerCount, 0)) + " layers are complete");
    // A cut file does not load anyway, so its last line is not treated as an open end. A rewrite
    // then ends that text with CR LF.
    timeline.header.openEnd = false;
  } else if (reader.bytes.Remaining() > 0) {
    timeline.header.tail.assign(reinterpret_cast<const char*>(data + reader.bytes.position),
                                reader.bytes.Remaining());
  }
  return timeline;
}
