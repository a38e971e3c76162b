#include "shell/live_link.h"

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

}  // namespace

bool OpenLiveLink() {
  void* library = LoadProgramLibrary(kLiveLibraryName);
  if (library == nullptr) return false;
  // The library stays loaded for the whole run: its socket thread lives as long as the program.
  if (!Find(library, "STARTSOCK", link.startSock) || !Find(library, "SETFRAME", link.setFrame) ||
      !Find(library, "RELOAD", link.reload) || !Find(library, "SCRIPTADDR", link.scriptAddr) ||
      !Find(library, "SCRIPTLEN", link.scriptLen))
    return false;
  Find(library, "PAUSED", link.paused);
  Find(library, "FAULTTEXT", link.faultText);
  link.linkActive = link.startSock() == 1;
  return link.linkActive;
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
