// Looks up an OpenGL extension entry point by name; null when the implementation lacks it.
#pragma once

void* GetGlProcAddress(const char* name);

// The same, typed: proc becomes the entry point, or null.
template <typename Proc>
void LookUpGlProc(Proc& proc, const char* name) {
  proc = reinterpret_cast<Proc>(GetGlProcAddress(name));
}
