#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "studio_project.h"
#include "studio_server.h"

namespace fs = std::filesystem;

namespace {

// A studio on a free port of 127.0.0.1 over a small production, without an engine.
class StudioServerTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/studio-server-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directories(root_ / "production" / "timeline");
    fs::create_directories(root_ / "web");
    std::ofstream(root_ / "web" / "index.html") << "<body data-token=\"{{TOKEN}}\">";
    // secret.txt lies outside both web and production, so its text appearing in any reply would
    // mean a request left its folder.
    std::ofstream(root_ / "secret.txt") << "not for the page";
    // The file is written in binary so its bytes equal kTimeline exactly, which both the content
    // hash and the final text comparison depend on.
    std::ofstream(root_ / "production" / "timeline" / "10-one.txt", std::ios::binary) << kTimeline;
    std::string why;
    ASSERT_TRUE(project_.Open((root_ / "production").string(), why)) << why;
    config_.token = NewStudioToken();
    // The wrong-token case sends 32 zeros, the same length as a real token.
    ASSERT_EQ(config_.token.size(), 32u);
    config_.webFolder = (root_ / "web").string();
    // Binding before listening gives the port early, for the client and for the Host headers the
    // tests build.
    config_.port = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(config_.port, 0);
    // With no engine, seek and frame requests are expected to answer 503.
    InstallStudio(server_, project_, nullptr, config_);
    // listen_after_bind blocks until stop(), so it needs its own thread, which TearDown joins.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Bounded: a server that does not come up fails the test instead of hanging it.
    for (int i = 0; i < 100000 && !server_.is_running(); ++i) std::this_thread::yield();
    ASSERT_TRUE(server_.is_running());
  }
  void TearDown() override {
    // stop() must come before join(), otherwise the join would wait on a listen that never
    // returns.
    server_.stop();
    thread_.join();
    fs::remove_all(root_);
  }
  std::string TimelineText() {
    std::ifstream in(root_ / "production" / "timeline" / "10-one.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static constexpr const char* kTimeline =
      "timeline \"T\"\nend 4\nlayer \"a\"\n  length 4\n  effect GL CLEARCOLOR\n    R = 1\n";
  fs::path root_;
  StudioProject project_;
  StudioConfig config_;
  httplib::Server server_;
  std::thread thread_;
};

TEST_F(StudioServerTest, EveryRequestNeedsTokenAndHostAndStaysInItsFolders) {
  // An edit carries the hash of the file it was based on. Once the good edit changes the file, the
  // same hash no longer matches, and the repeat gets 409.
  const std::string hash = ContentHash(kTimeline);
  const std::string goodEdit = R"({"file":"10-one.txt","hash":")" + hash +
                               R"(","kind":"param","layer":0,"effect":0,"param":0,"value":0.5})";
  const std::string port = std::to_string(config_.port);
  // The four ways a case presents the token: none, the token query parameter, the X-Studio-Token
  // header, or that header holding 32 zeros.
  enum Token { kNone, kQuery, kHeader, kWrong };
  struct Case {
    const char* what;
    const char* method;
    std::string path;
    Token token;
    std::string host;  // empty: 127.0.0.1:PORT
    std::string body;
    int status;
  };
  // All cases share one server and run in order. The expected statuses are 403 for a bad token or
  // Host, 404 for paths leaving the web folder, 400 for malformed requests, 422 for well-formed
  // edits that cannot apply, 413 for an oversized body, and 503 without an engine.
  const Case cases[] = {
      {"token in the query", "GET", "/api/timeline", kQuery, "", "", 200},
      {"token in a header", "GET", "/api/schema", kHeader, "", "", 200},
      {"localhost is the same host", "GET", "/api/timeline", kHeader, "localhost:" + port, "", 200},
      {"no token", "GET", "/api/timeline", kNone, "", "", 403},
      {"wrong token", "GET", "/api/timeline", kWrong, "", "", 403},
      {"no token for the page either", "GET", "/", kNone, "", "", 403},
      {"a name pointed at 127.0.0.1", "GET", "/api/timeline", kHeader, "attacker.example:" + port, "", 403},
      {"another port", "GET", "/api/timeline", kHeader, "127.0.0.1:1", "", 403},
      {"page file outside the web folder", "GET", "/../secret.txt", kQuery, "", "", 404},
      {"escaped traversal", "GET", "/%2e%2e/secret.txt", kQuery, "", "", 404},
      {"edit out of the timeline folder", "POST", "/api/edit", kHeader, "",
       R"({"file":"../secret.txt","kind":"param","layer":0,"effect":0,"param":0,"value":1})", 400},
      {"edit of an absolute path", "POST", "/api/edit", kHeader, "",
       R"({"file":"/tmp/x.txt","kind":"param","layer":0,"effect":0,"param":0,"value":1})", 400},
      {"malformed JSON", "POST", "/api/edit", kHeader, "", "{\"file\":", 400},
      {"JSON that is no object", "POST", "/api/edit", kHeader, "", "[1,2]", 400},
      {"a number as text", "POST", "/api/edit", kHeader, "",
       R"({"file":"10-one.txt","kind":"param","layer":0,"effect":0,"param":0,"value":"1"})", 400},
      {"missing layer", "POST", "/api/edit", kHeader, "",
       R"({"file":"10-one.txt","hash":")" + hash + R"(","kind":"param","layer":3,"effect":0,"param":0,"value":1})",
       422},
      {"body above the bound", "POST", "/api/edit", kHeader, "", std::string(kMaxBodyBytes + 1, ' '), 413},
      {"seek without an engine", "POST", "/api/seek", kHeader, "", R"({"seconds":1})", 503},
      {"a picture without an engine to draw it", "GET", "/api/frame?seconds=1", kHeader, "", "", 503},
      {"a picture at no time", "GET", "/api/frame?seconds=1x", kHeader, "", "", 400},
      {"a picture before the start", "GET", "/api/frame?seconds=-1", kHeader, "", "", 400},
      {"a key for a constant", "POST", "/api/edit", kHeader, "",
       R"({"file":"10-one.txt","hash":")" + hash + R"(","kind":"key-add","layer":0,"effect":0,"param":0,"place":0.5,"value":1})",
       422},
      {"the edit itself", "POST", "/api/edit", kHeader, "", goodEdit, 200},
      {"the same edit again: the file changed", "POST", "/api/edit", kHeader, "", goodEdit, 409},
  };
  httplib::Client client("127.0.0.1", config_.port);
  // A read timeout of 10 s turns a handler that hangs into a failed case.
  client.set_read_timeout(10, 0);
  for (const Case& c : cases) {
    std::string path = c.path;
    httplib::Headers headers = {{"Host", c.host.empty() ? "127.0.0.1:" + port : c.host}};
    if (c.token == kQuery) path += "?token=" + config_.token;
    if (c.token == kHeader) headers.emplace("X-Studio-Token", config_.token);
    if (c.token == kWrong) headers.emplace("X-Studio-Token", std::string(32, '0'));
    // Every case that is not a GET is sent as a POST carrying its body as JSON.
    const httplib::Result result = std::string(c.method) == "GET"
                                       ? client.Get(path, headers)
                                       : client.Post(path, headers, c.body, "application/json");
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(result->status, c.status) << c.what << ": " << result->body.substr(0, 200);
    // This holds for every reply whatever its status: none may carry the content of secret.txt.
    EXPECT_EQ(result->body.find("not for the page"), std::string::npos) << c.what;
  }
  // Only the one accepted edit reached the file, in its one line.
  EXPECT_EQ(TimelineText(), "timeline \"T\"\nend 4\nlayer \"a\"\n  length 4\n  effect GL CLEARCOLOR\n    R = 0.5\n");
}

TEST_F(StudioServerTest, TheTimelineNamesFileAndLineOfEachPart) {
  httplib::Client client("127.0.0.1", config_.port);
  const httplib::Result result =
      client.Get("/api/timeline", {{"Host", "127.0.0.1:" + std::to_string(config_.port)},
                                   {"X-Studio-Token", config_.token}});
  ASSERT_TRUE(result);
  // parse throws on a body that is not JSON, and gtest reports the exception as a failure.
  const nlohmann::json timeline = nlohmann::json::parse(result->body);
  const nlohmann::json& layer = timeline["layers"][0];
  EXPECT_EQ(layer["file"], "10-one.txt");
  EXPECT_EQ(layer["line"], 3);
  EXPECT_EQ(layer["effects"][0]["params"][0]["line"], 6);
  EXPECT_EQ(layer["effects"][0]["params"][0]["value"], 1.0);
  // Each file's hash equals ContentHash of the bytes on disk, the value an edit must send back.
  EXPECT_EQ(timeline["files"][0]["hash"], ContentHash(kTimeline));
}

// The page and the API reach the browser as they stand: compressing them (Brotli, when the
// browser offers it) cost more time than anything else on opening the page. Without a soundtrack
// the waveform and the spectrum say so.
TEST_F(StudioServerTest, RepliesGoUncompressedAndSoundWithoutASoundtrackIsNamed) {
  httplib::Client client("127.0.0.1", config_.port);
  // The headers offer gzip, deflate and br, so a server willing to compress would have the chance
  // to.
  const httplib::Headers headers = {{"Host", "127.0.0.1:" + std::to_string(config_.port)},
                                    {"X-Studio-Token", config_.token},
                                    {"Accept-Encoding", "gzip, deflate, br"}};
  for (const char* path : {"/", "/api/timeline", "/api/schema"}) {
    const httplib::Result result = client.Get(path, headers);
    ASSERT_TRUE(result) << path;
    EXPECT_EQ(result->status, 200) << path;
    EXPECT_FALSE(result->has_header("Content-Encoding")) << path << ": " << result->get_header_value("Content-Encoding");
    // A Content-Length equal to the body size shows the body arrived whole and without any
    // encoding.
    EXPECT_EQ(result->get_header_value("Content-Length"), std::to_string(result->body.size())) << path;
  }
  // The production has no soundtrack, so both requests answer 404 and name the missing soundtrack.
  for (const char* path : {"/api/peaks", "/api/spectrum"}) {
    const httplib::Result result = client.Get(path, headers);
    ASSERT_TRUE(result) << path;
    EXPECT_EQ(result->status, 404) << path;
    EXPECT_NE(result->body.find("no soundtrack"), std::string::npos) << path << ": " << result->body;
  }
}

}  // namespace
