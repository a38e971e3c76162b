// The texture tools' command lines: a number they cannot use is named on stderr and the run ends
// with exit code 1, before any work.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "data/png_io.h"
#include "support/fixtures.h"

namespace {

// Exit code and captured stderr text of one shell run.
struct ToolRun {
  int exitCode;
  std::string errors;
};

// Runs the command through the shell, discarding stdout and sending stderr to a file in dir, which
// each call overwrites.
ToolRun RunTool(const std::string& command, const std::filesystem::path& dir) {
  const auto errors = dir / "stderr.txt";
  const int status = std::system((command + " >/dev/null 2>" + errors.string()).c_str());
  std::ifstream in(errors);
  // A run ended by a signal reports -1, which matches neither the expected 1 nor 0.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {std::istreambuf_iterator<char>(in), {}}};
}

}  // namespace

TEST(TextureToolOptions, BadNumbersAreNamedAndEndTheRun) {
  const auto dir = ScratchDir("tool-options");
  std::string error;
  // A flat 16 x 16 colour PNG of value 90 serves as the encoder's input.
  ASSERT_TRUE(WritePng((dir / "in.png").string(), {16, 16, 3, std::vector<uint8_t>(16 * 16 * 3, 90)}, error))
      << error;
  const std::string texasm = (BinaryDir() / "tools/texasm/texasm").string() + " preview " +
                             (SourceDir() / "production/textures/clouds.txt").string() + " " +
                             (dir / "out.png").string();
  const std::string imgenc = (BinaryDir() / "tools/imgenc/imgenc").string() + " encode " +
                             (dir / "in.png").string() + " " + (dir / "out.gzw").string();
  const struct {
    std::string command, message;
  } cases[] = {
      {texasm + " --size abc", "--size: \"abc\" is an invalid integer"},
      {texasm + " --size 0", "--size wants 1 to 2048, not 0"},
      {texasm + " --size 4096", "--size wants 1 to 2048"},
      {texasm + " --layer 6", "--layer wants 0 to 5"},
      {texasm + " --state 12x", "--state: \"12x\" is not a 32-bit unsigned number"},
      {imgenc + " --levels 40", "levels must be 0 to 16"},
      {imgenc + " --levels 2147483647", "levels must be 0 to 16"},
      {imgenc + " --levels -2", "levels must be 0 to 16"},
      {imgenc + " --levels two", "--levels: \"two\" is an invalid integer"},
      {imgenc + " --quality 99999999999", "--quality: \"99999999999\" is an invalid integer"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.command, dir);
    EXPECT_EQ(run.exitCode, 1) << c.command;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.command << "\n" << run.errors;
    // No failing texasm run may create out.png; the usable runs come after this loop, so an
    // earlier success cannot leave the file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png")) << c.command;
  }
  // The same tools with usable numbers do their work.
  EXPECT_EQ(RunTool(texasm + " --size 32 --layer 4 --state 0x10", dir).exitCode, 0);
  // The encoder run must also leave out.gzw behind, which shows that it encoded rather than only
  // parsed the options.
  EXPECT_EQ(RunTool(imgenc + " --levels 2 --quality 80", dir).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "out.gzw"));
}
