// A file's sync on the page's in-memory file system: nothing to wait for. The preference
// folder reaches IndexedDB through the page's copy after each save (persistPreferences), so a
// sync need not copy it as well; emscripten's own sync would, asynchronously, for every sync
// SQLite makes in a commit, and would need all of SQLite instrumented to wait for it.
#include <unistd.h>

extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
