// The asset loop's look at a production folder: which files it watches (never the timeline, which
// is pushed, nor what a link leads to outside the folder) and how it finds the build's record of
// the production.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "asset_loop.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(AssetLoop, WatchesTheProductionsFilesButNotTheTimelineNorLinksOutOfIt) {
  const fs::path dir = ScratchDir("asset-stamps");
  const fs::path root = dir / "production", outside = dir / "elsewhere";
  Write(root / "ini" / "10-a.ini", "[MATERIALS]\n");
  Write(root / "textures" / "plasma.txt", "section 0\n");
  Write(root / "timeline" / "10-a.txt", "timeline \"a\"\n");
  Write(root / "textures" / ".plasma.txt.swp", "");
  Write(root / "textures" / "plasma.txt~", "");
  Write(outside / "secret.txt", "not the production's\n");
  fs::create_symlink(root / "textures" / "plasma.txt", root / "textures" / "alias.txt");
  fs::create_symlink(outside / "secret.txt", root / "textures" / "leak.txt");
  fs::create_directory_symlink(outside, root / "images");
  fs::create_symlink(root / "timeline" / "10-a.txt", root / "ini" / "timeline.txt");

  const FolderStamps stamps = ProductionStamps(root, root / "timeline");
  std::vector<std::string> watched;
  for (const auto& [path, stamp] : stamps) watched.push_back(path.lexically_relative(fs::canonical(root)).string());
  EXPECT_EQ(watched, (std::vector<std::string>{"ini/10-a.ini", "textures/alias.txt", "textures/plasma.txt"}));

  // A save shows in the file's stamp.
  const fs::path plasma = fs::canonical(root / "textures" / "plasma.txt");
  Write(plasma, "section 1\nFill layer=4 r=255\n");
  EXPECT_NE(ProductionStamps(root, root / "timeline").at(plasma), stamps.at(plasma));
}

TEST(AssetLoop, FindsTheBuildsRecordOfTheProductionBySourceFolder) {
  const fs::path dir = ScratchDir("asset-records");
  fs::create_directories(dir / "example");
  fs::create_directories(dir / "production");
  Write(dir / "build" / "productions" / "example_a.txt",
        "source " + (dir / "example").string() + "\narchive example_a_archive\ndata /data/a\n");
  Write(dir / "build" / "productions" / "production.txt",
        "source " + (dir / "production").string() + "\narchive production_archive\ndata /data/run\n");
  std::string why;
  // Named another way (relative, with a dot), the folder is still the same one.
  const auto found = FindProductionBuild(dir / "build", dir / "." / "production", why);
  ASSERT_TRUE(found) << why;
  EXPECT_EQ(found->archiveTarget, "production_archive");
  EXPECT_EQ(found->data, "/data/run");

  EXPECT_FALSE(FindProductionBuild(dir / "build", dir / "build", why));
  EXPECT_NE(why.find("makes no production from"), std::string::npos) << why;
  EXPECT_FALSE(FindProductionBuild(dir / "nothing", dir / "production", why));
  EXPECT_NE(why.find("a configured build?"), std::string::npos) << why;
  // A record cut short is no record.
  EXPECT_FALSE(ReadProductionBuild("source /a\ndata /b\n"));
}

}  // namespace
