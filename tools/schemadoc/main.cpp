// schemadoc: writes the reference pages of the timeline commands and definition keys from the
// schemas, or checks that the pages in a folder are what it would write now.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "schema_doc.h"

namespace {

struct Page {
  const char* file;
  std::string text;
};

bool ReadFile(const std::filesystem::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Written beside the target and renamed, so a failed write leaves the old page whole.
bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "list") {
    const std::string listing = SchemaListing();
    return std::fwrite(listing.data(), 1, listing.size(), stdout) == listing.size() && std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc != 3 || (std::string(argv[1]) != "write" && std::string(argv[1]) != "check")) {
    std::fprintf(stderr, "usage: schemadoc write|check DOCS/REFERENCE\n       schemadoc list\n");
    return 2;
  }
  const bool write = std::string(argv[1]) == "write";
  const std::filesystem::path folder = argv[2];
  const Page pages[] = {{"timeline.md", TimelineReference()}, {"definitions.md", DefinitionsReference()}};
  int failures = 0;
  for (const Page& page : pages) {
    const std::filesystem::path path = folder / page.file;
    if (write) {
      if (!WriteFile(path, page.text)) {
        std::fprintf(stderr, "schemadoc: cannot write %s\n", path.c_str());
        ++failures;
      }
      continue;
    }
    std::string current;
    if (!ReadFile(path, current)) {
      std::fprintf(stderr, "schemadoc: cannot read %s\n", path.c_str());
      ++failures;
    } else if (current != page.text) {
      std::fprintf(stderr, "schemadoc: %s is not what the schema gives now; run: schemadoc write %s\n",
                   path.c_str(), folder.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
