// The definition schema against the readers: the readers compare keys in if-chains, so the test
// reads those comparisons (and the value counts beside them) from the readers' sources.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "data/definition_schema.h"

namespace {

struct ReaderSource {
  const char* file;
  std::set<std::string> sections;
};

const ReaderSource kReaders[] = {
    {"src/textures/material_loader.cpp", {"MATERIALS"}},
    {"src/scene/scene_keys.cpp", {"3DS"}},
    {"src/scene/object_keys.cpp", {"OBJS"}},
    {"src/scene/light_keys.cpp", {"LIGHTS"}},
    {"src/scene/terrain_keys.cpp", {"LODTERRAIN"}},
    {"src/sprites/sprite_definitions.cpp", {"SPRITES", "MOVELISTS"}},
};

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(GLZEPH_SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Key -> the smallest value count the reader asks for beside the comparison (0: none written).
std::map<std::string, int> KeysCompared(const std::string& source) {
  std::map<std::string, int> keys;
  const std::regex compare(R"re(key\s*[!=]=\s*"([A-Z0-9]+)"(\s*(&&|\|\|)\s*[a-z.]*(count|n)\s*(>=|<)\s*(\d+))?)re");
  for (std::sregex_iterator it(source.begin(), source.end(), compare), end; it != end; ++it) {
    const int count = (*it)[6].matched ? std::stoi((*it)[6]) : 0;
    keys[(*it)[1]] = std::max(keys[(*it)[1]], count);
  }
  return keys;
}

std::set<std::string> SectionsCompared() {
  std::set<std::string> sections;
  const std::regex compare(R"re(section\s*==\s*"([A-Z0-9]+)")re");
  for (const char* file : {"src/scene/scene_definitions.cpp", "src/textures/material_loader.cpp",
                           "src/sprites/sprite_definitions.cpp"}) {
    const std::string source = ReadSource(file);
    for (std::sregex_iterator it(source.begin(), source.end(), compare), end; it != end; ++it)
      sections.insert((*it)[1]);
  }
  return sections;
}

TEST(DefinitionSchema, ListsExactlyTheSectionsTheReadersKnow) {
  std::set<std::string> schema;
  for (const SectionSchema& section : DefinitionSchemas()) schema.insert(section.name);
  EXPECT_EQ(schema, SectionsCompared());
}

TEST(DefinitionSchema, ListsExactlyTheKeysEachReaderComparesWithTheirValueCounts) {
  for (const ReaderSource& reader : kReaders) {
    const std::map<std::string, int> compared = KeysCompared(ReadSource(reader.file));
    ASSERT_FALSE(compared.empty()) << reader.file;
    for (const std::string& name : reader.sections) {
      const SectionSchema* section = FindSectionSchema(name);
      ASSERT_NE(section, nullptr) << name;
      std::set<std::string> schemaKeys;
      for (const KeySchema& key : section->keys) {
        schemaKeys.insert(key.key);
        const auto found = compared.find(key.key);
        if (found == compared.end()) continue;  // reported by the set comparison below
        if (found->second > 0 && !key.noValuesToo) {
          EXPECT_EQ(key.minValues, found->second) << name << " " << key.key;
        }
      }
      std::set<std::string> readerKeys;
      for (const auto& [key, count] : compared) readerKeys.insert(key);
      EXPECT_EQ(schemaKeys, readerKeys) << name << " in " << reader.file;
    }
  }
}

TEST(DefinitionSchema, EveryKeyHasValuesForItsLargestCountAndAnExampleOfItsOwn) {
  for (const SectionSchema& section : DefinitionSchemas()) {
    for (const KeySchema& key : section.keys) {
      EXPECT_LE(key.minValues, key.maxValues) << key.key;
      EXPECT_EQ(static_cast<int>(key.values.size()), key.maxValues) << section.name << " " << key.key;
      EXPECT_EQ(std::string(key.example).rfind(std::string(key.key) + "=", 0), 0u) << key.example;
    }
  }
}

}  // namespace
