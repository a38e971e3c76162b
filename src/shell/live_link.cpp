#include "shell/live_link.h"

#include <cstdlib>
#include <string>

#include "base/report.h"
#include "platform/message_box.h"
#include "platform/program_library.h"

namespace {

struct LiveLink {
  bool linkActive = false;
  int32_t (*startSock)() = nullptr;
  int32_t (*setFrame)(int32_t) = nullptr;
  uint8_t (*reload)() = nullptr;
  const void* (*scriptAddr)() = nullptr;
  int32_t (*scriptLen)() = nullptr;
  // Optional: a library without them only moves and reloads, as the first link libraries did.
  uint8_t (*paused)() = nullptr;
  const char* (*faultText)() = nullptr;
};

LiveLink link;

template <typename Procedure>
bool Find(void* library, const char* name, Procedure& procedure) {
  procedure = reinterpret_cast<Procedure>(LibraryProcedure(library, name));
  return procedure != nullptr;
}

// Loads the library and finds its five procedures; the socket is not started yet. The library
// stays loaded for the whole run: its socket thread lives as long as the program.
bool LoadLink(const std::filesystem::path& path, std::string& why) {
  void* library = LoadLibraryFile(path, &why);
  if (library == nullptr) return false;
  if (!Find(library, "STARTSOCK", link.startSock) || !Find(library, "SETFRAME", link.setFrame) ||
      !Find(library, "RELOAD", link.reload) || !Find(library, "SCRIPTADDR", link.scriptAddr) ||
      !Find(library, "SCRIPTLEN", link.scriptLen)) {
    why = path.string() + " lacks one of STARTSOCK, SETFRAME, RELOAD, SCRIPTADDR, SCRIPTLEN";
    return false;
  }
  Find(library, "PAUSED", link.paused);
  Find(library, "FAULTTEXT", link.faultText);
  return true;
}

bool StartLink() {
  link.linkActive = link.startSock() == 1;
  return link.linkActive;
}

}  // namespace

std::vector<std::filesystem::path> LiveLibraryPlaces(const char* environment,
                                                     const std::filesystem::path& programFolder,
                                                     bool liveAsked) {
  if (!liveAsked) return {programFolder / kLiveLibraryName};
  if (environment != nullptr && *environment != '\0') return {environment};
  // The engine is build/src/shell/glzeph; the build leaves the library in build/tools/live.
  return {programFolder / kLiveLibraryName,
          (programFolder / ".." / ".." / "tools" / "live" / kLiveLibraryName).lexically_normal()};
}

LiveStart ChooseLiveMode(bool liveAsked) {
  const auto places = LiveLibraryPlaces(std::getenv("GLZEPH_LIVE_LIBRARY"), ProgramFolder(), liveAsked);
  const std::filesystem::path* found = nullptr;
  for (const auto& place : places) {
    std::error_code error;
    if (std::filesystem::exists(place, error)) {
      found = &place;
      break;
    }
  }
  if (found == nullptr) {
    // Without a library next to the program, start-up is the normal one, without a word.
    if (!liveAsked) return LiveStart::Normal;
    std::string where;
    for (const auto& place : places) where += "\n  " + place.string();
    Warn("live", "no live-link library at" + where + "\n(GLZEPH_LIVE_LIBRARY names another)");
    return LiveStart::Failed;
  }
  std::string why;
  if (!LoadLink(*found, why)) {
    Warn("live", "the live link cannot be used: " + why);
    return liveAsked ? LiveStart::Failed : LiveStart::Normal;
  }
  if (!liveAsked && !AskYesNo("QOR_DEBUG_MODE=TRUE", "QOR")) return LiveStart::Normal;
  if (StartLink()) return LiveStart::Live;
  Warn("live",
       "the live link did not start (is another engine using its port? GLZEPH_LIVE_PORT=0 lets the system "
       "pick a free one)");
  return liveAsked ? LiveStart::Failed : LiveStart::Normal;
}

bool LiveReloadPending() { return link.linkActive && link.reload() != 0; }

const void* LiveScriptAddress() { return link.linkActive ? link.scriptAddr() : nullptr; }

int32_t LiveScriptLength() { return link.linkActive ? link.scriptLen() : -1; }

int32_t LiveSetFrame(int32_t position) {
  return link.linkActive ? link.setFrame(position) : position;
}

bool LivePaused() { return link.linkActive && link.paused != nullptr && link.paused() != 0; }

bool LiveFaultChanged(std::string& text) {
  const char* fault = link.linkActive && link.faultText != nullptr ? link.faultText() : nullptr;
  if (fault == nullptr) return false;
  text = fault;
  return true;
}
