// The scratch folder that definition-file tests load from: the working directory moved there
// with an "obj" folder for 3DS files, the loader's buffer, empty scene tables and a material
// table holding STONE (11), GLASS (12, translucent) and SPARK (13).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/report.h"
#include "data/resource.h"
#include "platform/message_box.h"
#include "scene/scene_definitions.h"
#include "scene/scene_tables.h"
#include "support/fixtures.h"
#include "textures/materials.h"

class DefinitionFolder : public testing::Test {
 protected:
  explicit DefinitionFolder(std::string name) : name_(std::move(name)) {}

  void SetUp() override {
    SetMessageBatchMode(true);
    dir_ = ScratchDir(name_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::filesystem::create_directories(dir_ / "obj");
    AllocateLoadBuffer();
    ClearMaterials();
    sceneTables = {};
    reportState = {};
    AddMaterial("STONE", false, 11);
    AddMaterial("GLASS", true, 12);
    AddMaterial("SPARK", false, 13);
  }
  void TearDown() override {
    ReleaseLoadBuffer();
    std::filesystem::current_path(previous_);
  }

  // Definition files end their lines with CR LF.
  void Load(const std::string& text) {
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::ofstream(dir_ / "script.ini", std::ios::binary) << crlf;
    LoadSceneDefinitions("SCRIPT.INI");
  }

  std::filesystem::path dir_;
  std::filesystem::path previous_;

 private:
  std::string name_;
};
