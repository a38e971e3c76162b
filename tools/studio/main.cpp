// glzeph-studio: the timeline editor in the browser, served on 127.0.0.1 for one author.
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "studio_link.h"
#include "studio_project.h"
#include "studio_server.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: glzeph-studio PRODUCTION_DIR [--port N] [--soundtrack FILE.mp3] [--web DIR]\n"
               "  serves the editor of PRODUCTION_DIR/timeline/*.txt on 127.0.0.1 (port 0: any free one)\n"
               "  and drives the engine in debug mode through the live link (GLZEPH_LIVE_PORT_FILE or\n"
               "  GLZEPH_LIVE_PORT, as glzeph-live)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string production;
  StudioConfig config;
  config.webFolder = GLZEPH_STUDIO_WEB;
  int port = 47180;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 0 || value > 65535) return Usage();
      port = static_cast<int>(value);
    } else if (arg == "--soundtrack" && hasValue) {
      config.soundtrack = argv[++i];
    } else if (arg == "--web" && hasValue) {
      config.webFolder = argv[++i];
    } else if (production.empty() && !arg.empty() && arg[0] != '-') {
      production = arg;
    } else {
      return Usage();
    }
  }
  if (production.empty()) return Usage();

  StudioProject project;
  std::string why;
  if (!project.Open(production, why)) {
    std::fprintf(stderr, "glzeph-studio: %s\n", why.c_str());
    return 1;
  }
  config.token = NewStudioToken();
  if (config.token.empty()) {
    std::fprintf(stderr, "glzeph-studio: cannot read /dev/urandom for the page's token\n");
    return 1;
  }
  httplib::Server server;
  config.port = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (config.port <= 0) {
    std::fprintf(stderr, "glzeph-studio: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  StudioLink link;
  InstallStudio(server, project, &link, config);
  std::printf("glZEPH Studio: http://127.0.0.1:%d/?token=%s\n", config.port, config.token.c_str());
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
