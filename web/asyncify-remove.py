#!/usr/bin/env python3
"""Writes the list of functions Asyncify may leave alone: the functions of the C libraries.

None of them ever calls back into the app while the app waits for the page (their callbacks
read files or memory), so none is ever on the stack when the app yields. emscripten's fsync
would yield (it copies the file system to IndexedDB); the web platform has its own that does
not (platform/web/file_sync.cpp). Without the list, Asyncify instruments every function that
makes an indirect call, which is most of SQLite, FreeType and SDL. Names that share a prefix are folded into one pattern ("FT_*"),
which keeps the list short enough for one command-line argument.

asyncify-remove.py NM OUTPUT LIBRARY...
"""
import collections
import json
import subprocess
import sys

nm, output, libraries = sys.argv[1], sys.argv[2], sys.argv[3:]
names = set()
for library in libraries:
    listing = subprocess.run([nm, "--defined-only", library], capture_output=True, text=True).stdout
    for line in listing.splitlines():
        parts = line.split()
        # C names only: a C++ name (with "::" or a parameter list) may be the app's own.
        if len(parts) == 3 and parts[1] in "TtW" and all(c not in parts[2] for c in ":( <"):
            names.add(parts[2])

groups = collections.defaultdict(list)
for name in names:
    cut = name.find("_", 2)
    groups[name[:cut + 1] if cut > 0 else name].append(name)
patterns = []
for prefix, members in sorted(groups.items()):
    patterns += [prefix + "*"] if len(members) >= 4 else sorted(members)
with open(output, "w") as out:
    json.dump(patterns, out)
