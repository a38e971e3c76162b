#include "base/report.h"
#include "data/resource.h"
#include "textures/image_codec.h"

namespace {

void ReportBadImage(const std::string& name, const std::string& why) {
  Warn("textures", "image \"" + name + "\" not decoded: " + why);
}

}  // namespace

bool ReadImageHeader(const std::string& name, ImageHeader& header) {
  ResourceStream stream;
  OpenResource(stream, name);
  const int32_t size = ResourceRemaining(stream);
  header = ParseImageHeader(ResourceData(stream), size > 0 ? static_cast<size_t>(size) : 0);
  const std::string why = CheckImageHeader(header, size > 0 ? static_cast<size_t>(size) : 0);
  CloseResource(stream);
  if (!why.empty()) ReportBadImage(name, why);
  return why.empty();
}

bool DecodeImage(std::vector<uint8_t>& pixels, ImageHeader& header, const std::string& name) {
  ResourceStream stream;
  OpenResource(stream, name);
  const int32_t size = ResourceRemaining(stream);
  std::string why;
  const bool ok =
      DecodeImageBytes(ResourceData(stream), size > 0 ? static_cast<size_t>(size) : 0, pixels, header, why);
  CloseResource(stream);
  if (!ok) ReportBadImage(name, size > 0 ? why : "missing or empty file");
  return ok;
}
