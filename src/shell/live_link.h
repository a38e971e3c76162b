// The live link of debug mode: the authoring side's library "glzeph_live.so", next to the program,
// reports the play position to the author's tool, moves it where the tool asks, and hands over
// new timeline images. Every call comes from the GLUT thread at the start of a display call.
#pragma once

#include <cstdint>
#include <string>

// The library's file name in the program's folder.
constexpr const char* kLiveLibraryName = "glzeph_live.so";

// Loads the library and starts its socket once; true when the link is up.
bool OpenLiveLink();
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
