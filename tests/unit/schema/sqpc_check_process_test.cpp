// sqpc as the build runs it: a warning is printed and the compile goes on; an error is printed
// and nothing is written, not even over an older output.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class SqpcCheckProcess : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("sqpc_check_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs sqpc compile on a timeline of one layer with the given body; returns its exit code.
  int Compile(const std::string& body) {
    std::ofstream(folder_ / "t.txt") << "end 10\nlayer \"a\"\n  length 1\n" << body;
    const std::string command = std::string(GLZEPH_SQPC) + " compile " + (folder_ / "t.txt").string() + " " +
                                Out().string() + " 2>" + (folder_ / "err.txt").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Messages() const {
    std::ifstream in(folder_ / "err.txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path Out() const { return folder_ / "out.sqp"; }

  std::filesystem::path folder_;
};

TEST_F(SqpcCheckProcess, AWarningIsPrintedAndTheCompileGoesOn) {
  EXPECT_EQ(Compile("  depth 3\n  effect GL CLEARCOLOR\n    A = 2\n"), 0);
  EXPECT_NE(Messages().find("t.txt:6:9: warning: A = 2 is outside 0 to 1"), std::string::npos) << Messages();
  EXPECT_TRUE(std::filesystem::exists(Out()));
}

TEST_F(SqpcCheckProcess, AnErrorIsPrintedAndNothingIsWritten) {
  std::ofstream(Out()) << "older";
  EXPECT_EQ(Compile("  depth 3\n  effect GL FULSCREENPOLY\n"), 1);
  EXPECT_NE(Messages().find("t.txt:5:13: error: unknown sub-command \"FULSCREENPOLY\" of GL"), std::string::npos)
      << Messages();
  std::ifstream in(Out());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "older");
}

}  // namespace
