#include "platform/leak_check.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define GLZEPH_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLZEPH_LEAK_CHECK 1
#endif
#endif

#ifdef GLZEPH_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

void CheckLeaksAtExit() {
#ifdef GLZEPH_LEAK_CHECK
  // The check runs once: the one at the end of the process is then skipped.
  std::atexit([] { __lsan_do_leak_check(); });
#endif
}
