// The live link of debug mode: the authoring side's library "glzeph_live.so" reports the play
// position to the author's tool, moves it where the tool asks, and hands over new timeline images.
// Every call comes from the GLUT thread at the start of a display call.
//
// Where the library is found: an author who puts it next to the program is asked
// "QOR_DEBUG_MODE=TRUE" at every start. `--live` asks nothing and looks in GLZEPH_LIVE_LIBRARY
// (a full path) when that is set, else next to the program, else in the build's tools/live
// folder, where the build leaves it. The link listens only once debug mode is chosen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The library's file name.
constexpr const char* kLiveLibraryName = "glzeph_live.so";

// The places looked at, in order: environment is GLZEPH_LIVE_LIBRARY's value (nullptr or empty when
// unset), programFolder the folder of the running engine.
std::vector<std::filesystem::path> LiveLibraryPlaces(const char* environment,
                                                     const std::filesystem::path& programFolder,
                                                     bool liveAsked);

enum class LiveStart { Normal, Live, Failed };
// Decides debug mode at start-up: Live once the link listens; Normal without a library next to the
// program or when the user declines; Failed (the reason on stderr) when --live was asked for and
// the link could not start, so that no launcher waits for a click in its place.
LiveStart ChooseLiveMode(bool liveAsked);

bool LiveReloadPending();
const void* LiveScriptAddress();
int32_t LiveScriptLength();
// The position the tool wants, in units of 40 ms; position itself when it wants no change.
int32_t LiveSetFrame(int32_t position);
// True while the tool holds the position: the engine stands still, silent, until it moves on.
bool LivePaused();
// True when the tool has a new word on the author's timeline, now in text: what is wrong with
// it, or empty once a good timeline came.
bool LiveFaultChanged(std::string& text);
