// The studio's HTTP surface on 127.0.0.1: the page, and a JSON API over the production's
// timeline, its schema, the soundtrack's waveform and the engine's live link.
//
// Every request must carry the token (query "token" or header "X-Studio-Token") and a Host of
// 127.0.0.1:PORT or localhost:PORT, so neither another site in the author's browser nor a DNS
// name pointed at 127.0.0.1 can use it. Bodies are at most kMaxBodyBytes; reads and writes time
// out.
#pragma once

#include <cstddef>
#include <string>

namespace httplib {
class Server;
}
class StudioProject;
class StudioLink;
class StudioPictures;
class StudioExport;

constexpr size_t kMaxBodyBytes = 1 << 20;

struct StudioConfig {
  std::string token;       // hexadecimal
  int port = 0;            // the port bound, for the Host check
  std::string webFolder;   // tools/studio/web
  std::string soundtrack;  // the MP3, or empty
  StudioPictures* pictures = nullptr;  // the engine's pictures of the timeline, when it can draw them
  StudioExport* exporter = nullptr;    // the engine's videos of it, likewise
};

// 128 random bits from /dev/urandom in hexadecimal; empty when they cannot be read.
std::string NewStudioToken();
// Sets limits, checks and routes on a server bound to config.port; link may be null (no engine).
void InstallStudio(httplib::Server& server, StudioProject& project, StudioLink* link, const StudioConfig& config);
