#include "texasm/texture_assembly.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "base/texture_program_format.h"

namespace {

struct OpInfo {
  TextureOpcode opcode;
  const char* name;
  std::vector<const char*> params;  // by position p0, p1, ...
};

const std::vector<OpInfo>& OpTable() {
  static const std::vector<OpInfo> table = {
      {kOpNoise, "Noise", {"layer", "step", "seed", "range", "colour"}},
      {kOpSinePlasma, "SinePlasma", {"layer", "fx", "fy", "amp"}},
      {kOpFractalNoise, "FractalNoise", {"layer", "step", "seed", "amp", "persistence", "octaves", "colour"}},
      {kOpRadialGradient, "RadialGradient", {"layer", "k"}},
      {kOpFill, "Fill", {"layer", "r", "g", "b"}},
      {kOpCheckerboard, "Checkerboard", {"layer", "cw", "ch", "r1", "g1", "b1", "r2", "g2", "b2"}},
      {kOpBlobs, "Blobs", {"layer", "seed", "count", "colour"}},
      {kOpMandelbrot, "Mandelbrot", {"layer", "xmin", "ymin", "xmax", "ymax"}},
      {kOpCellularRule, "CellularRule", {"layer", "seed", "rule"}},
      {kOpBlend, "Blend", {"a", "b", "dest", "ka", "kb"}},
      {kOpMultiply, "Multiply", {"a", "b", "dest", "k1", "k2"}},
      {kOpRandomMix, "RandomMix", {"a", "b", "dest", "fa", "fb"}},
      {kOpDarker, "Darker", {"a", "b", "dest", "ka", "kb"}},
      {kOpLighter, "Lighter", {"a", "b", "dest", "ka", "kb"}},
      {kOpXor, "Xor", {"a", "b", "dest", "ka", "kb"}},
      {kOpOr, "Or", {"a", "b", "dest", "ka", "kb"}},
      {kOpAnd, "And", {"a", "b", "dest", "ka", "kb"}},
      {kOpScaleChannels, "ScaleChannels", {"src", "dest", "kr", "kg", "kb"}},
      {kOpHsvScale, "HsvScale", {"src", "dest", "kh", "ks", "kv"}},
      {kOpOffsetChannels, "OffsetChannels", {"src", "dest", "dr", "dg", "db"}},
      {kOpHsvShift, "HsvShift", {"src", "dest", "dh", "ds", "dv"}},
      {kOpSineMap, "SineMap", {"src", "dest", "fr", "fg", "fb"}},
      {kOpEqualize, "Equalize", {"src", "dest"}},
      {kOpStretchLevels, "StretchLevels", {"src", "dest"}},
      {kOpNegate, "Negate", {"src", "dest"}},
      {kOpEdgeMagnitude, "EdgeMagnitude", {"src", "dest"}},
      {kOpRotateBits, "RotateBits", {"src", "dest", "n"}},
      {kOpBlur, "Blur", {"src", "dest"}},
      {kOpSharpen, "Sharpen", {"src", "dest"}},
      {kOpEdgeVertical, "EdgeVertical", {"src", "dest"}},
      {kOpEdgeHorizontal, "EdgeHorizontal", {"src", "dest"}},
      {kOpHorizontalBlur, "HorizontalBlur", {"src", "dest", "r"}},
      {kOpEdgeFold, "EdgeFold", {"src", "dest", "r"}},
      {kOpMedian, "Median", {"src", "dest"}},
      {kOpSineWarp, "SineWarp", {"src", "dest", "fy", "ay", "fx", "ax"}},
      {kOpTwirl, "Twirl", {"src", "dest", "angle", "radius"}},
      {kOpDisplace, "Displace", {"src", "map", "dest", "kx", "ky"}},
      {kOpHalfTile, "HalfTile", {"src", "dest"}},
      {kOpJitter, "Jitter", {"src", "dest", "seed", "bits"}},
      {kOpShift, "Shift", {"src", "dest", "dx", "dy"}},
      {kOpKaleidoscope, "Kaleidoscope", {"src", "dest", "quadrant"}},
      {kOpTunnel, "Tunnel", {"src", "dest", "k"}},
      {kOpGradientDirection, "GradientDirection", {"src", "dest"}},
      {kOpLogPolar, "LogPolar", {"src", "dest"}},
      {kOpErode, "Erode", {"src", "dest"}},
      {kOpDilate, "Dilate", {"src", "dest"}},
  };
  return table;
}

const OpInfo* FindOp(const std::string& word) {
  for (const auto& info : OpTable())
    if (word == info.name) return &info;
  return nullptr;
}

const OpInfo* FindOp(int opcode) {
  for (const auto& info : OpTable())
    if (opcode == info.opcode) return &info;
  return nullptr;
}

bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

// "name=value" or "pN=value" into the parameter set.
bool ParseParam(const std::string& word, const OpInfo* info, std::array<float, kOpParams>& params,
                std::string& why) {
  const size_t eq = word.find('=');
  double value;
  if (eq == std::string::npos || !ParseNumber(word.substr(eq + 1), value))
    return why = "expected name=number, not \"" + word + "\"", false;
  const std::string name = word.substr(0, eq);
  int index = -1;
  if (info)
    for (size_t i = 0; i < info->params.size(); ++i)
      if (name == info->params[i]) index = static_cast<int>(i);
  if (index < 0 && name.size() >= 2 && name[0] == 'p' && std::isdigit(static_cast<unsigned char>(name[1])))
    index = std::atoi(name.c_str() + 1);
  if (index < 0 || index >= kOpParams) return why = "unknown parameter \"" + name + "\"", false;
  params[index] = static_cast<float>(value);
  return true;
}

bool AssembleLine(const std::string& line, int& section, TextureProgram& program, std::string& why) {
  std::istringstream in(line.substr(0, line.find('#')));
  std::string word;
  if (!(in >> word)) return true;
  if (word == "section") {
    if (!(in >> section) || section < 0 || section >= kProgramSections)
      return why = "section must be 0 to 4", false;
    return true;
  }
  const OpInfo* info = FindOp(word);
  int opcode = info ? info->opcode : -1;
  if (!info && word == "op" && in >> opcode)
    info = FindOp(opcode);
  else if (!info)
    return why = "unknown operation \"" + word + "\"", false;
  auto& target = program.sections[section];
  if (target.count >= kMaxProgramOps)
    return why = "more than 100 operations in section " + std::to_string(section), false;
  std::array<float, kOpParams> params{};
  while (in >> word)
    if (!ParseParam(word, info, params, why)) return false;
  target.opcodes[target.count] = opcode;
  target.params[target.count] = params;
  ++target.count;
  return true;
}

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

}  // namespace

bool AssembleTextureProgram(const std::string& text, TextureProgram& program, std::string& error) {
  program = TextureProgram{};
  std::istringstream lines(text);
  std::string line, why;
  int section = 0;
  for (int number = 1; std::getline(lines, line); ++number)
    if (!AssembleLine(line, section, program, why))
      return error = "line " + std::to_string(number) + ": " + why, false;
  return true;
}

std::string DisassembleTextureProgram(const TextureProgram& program) {
  std::string out;
  for (int s = 0; s < kProgramSections; ++s) {
    const auto& section = program.sections[s];
    if (section.count == 0) continue;
    out += "section " + std::to_string(s) + "\n";
    for (int j = 0; j < section.count; ++j) {
      const OpInfo* info = FindOp(section.opcodes[j]);
      out += info ? std::string(info->name) : "op " + std::to_string(section.opcodes[j]);
      const size_t named = info ? info->params.size() : 0;
      for (int i = 0; i < kOpParams; ++i) {
        const float value = section.params[j][i];
        if (static_cast<size_t>(i) < named)
          out += std::string(" ") + info->params[i] + "=" + Number(value);
        else if (value != 0.0f)
          out += " p" + std::to_string(i) + "=" + Number(value);
      }
      out += "\n";
    }
  }
  return out;
}
