// glzeph-studio: the timeline editor in the browser, served on 127.0.0.1 for one author.
#include <httplib.h>

#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "studio_link.h"
#include "studio_project.h"
#include "studio_render.h"
#include "studio_server.h"

namespace {

// The studio's scratch folder, removed after everything that works in it has stopped.
struct ScratchFolder {
  // The error_code overload keeps a failed removal from throwing out of the destructor; an empty
  // path, left when no folder was made, removes nothing.
  std::string path;
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// Exit status 2 marks wrong arguments, apart from the status 1 that main returns when a step
// fails.
int Usage() {
  std::fprintf(stderr,
               "usage: glzeph-studio PRODUCTION_DIR [--port N] [--soundtrack FILE.mp3] [--web DIR]\n"
               "                     [--engine GLZEPH --data RUN_DIR]\n"
               "  serves the editor of PRODUCTION_DIR/timeline/*.txt on 127.0.0.1 (port 0: any free one)\n"
               "  and drives the engine in debug mode through the live link (GLZEPH_LIVE_PORT_FILE or\n"
               "  GLZEPH_LIVE_PORT, as glzeph-live); with --engine and --data, the engine draws\n"
               "  pictures of the timeline as it stands (its --capture, on RUN_DIR's data)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string production;
  StudioConfig config;
  config.webFolder = GLZEPH_STUDIO_WEB;
  int port = 47180;
  std::string engine, data;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given as the last argument has no value, so it falls through to the production
    // check, where its leading '-' sends it to Usage.
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      // A trailing non-digit, as in "80x", leaves end short of the terminator and is refused; port
      // 0 is accepted and means any free port.
      if (*end != '\0' || value < 0 || value > 65535) return Usage();
      port = static_cast<int>(value);
    } else if (arg == "--soundtrack" && hasValue) {
      config.soundtrack = argv[++i];
    } else if (arg == "--engine" && hasValue) {
      engine = argv[++i];
    } else if (arg == "--data" && hasValue) {
      data = argv[++i];
    } else if (arg == "--web" && hasValue) {
      config.webFolder = argv[++i];
    } else if (production.empty() && !arg.empty() && arg[0] != '-') {
      production = arg;
    } else {
      return Usage();
    }
  }
  // --engine and --data only work as a pair; either one alone is refused.
  if (production.empty() || engine.empty() != data.empty()) return Usage();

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
  // Ctrl+C and a kill stop the server, so that the studio's scratch folder goes with it.
  sigset_t stops;
  // The mask is set before any thread starts, so every thread made later inherits it and only the
  // sigwait thread below takes the signals. Otherwise SIGINT would end the process at once and
  // skip ScratchFolder's destructor.
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  // mkdtemp fills in the XXXXXX in place, so pattern then holds the new folder's path.
  char pattern[] = "/tmp/glzeph-studio-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::fprintf(stderr, "glzeph-studio: cannot make a scratch folder in /tmp\n");
    return 1;
  }
  // Declared before pictures and exporter, so it is destroyed after them and the folder outlives
  // both.
  const ScratchFolder scratch{pattern};
  StudioPictures pictures(engine, data, scratch.path);
  StudioExport exporter(engine, data, scratch.path, production);
  if (pictures.Available()) {
    config.pictures = &pictures;
    config.exporter = &exporter;
  }

  httplib::Server server;
  // bind_to_any_port returns the chosen port, while bind_to_port only reports success, so the
  // requested port is used then. A failure on either path gives a non-positive value.
  config.port = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (config.port <= 0) {
    std::fprintf(stderr, "glzeph-studio: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  StudioLink link;
  InstallStudio(server, project, &link, config);
  std::thread([&server, stops] {
    int signal = 0;
    // After SIGINT or SIGTERM, server.stop makes listen_after_bind return, so main returns and the
    // destructors run.
    sigwait(&stops, &signal);
    server.stop();
  }).detach();
  std::printf("glZEPH Studio: http://127.0.0.1:%d/?token=%s\n", config.port, config.token.c_str());
  // The URL is flushed now because listen_after_bind blocks, and a reader on a pipe would
  // otherwise not see it.
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
