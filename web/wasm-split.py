#!/usr/bin/env python3
"""Moves SQLite's code out of the app's WebAssembly into a module of its own, loaded later.

The first screen needs nothing of SQLite on a first visit (the settings file does not exist
yet): the page starts the app without it and fetches it after the first frame
(platform/web/deferred_store.cpp waits for it before any SQLite call). binaryen's wasm-split
leaves a placeholder in the app's table for every function it moves; the page fills them when
the second module arrives (web/loader.js).

Moved: the functions the SQLite library defines and no other linked library does, except
  - functions of a few bytes: the optimiser merges identical bodies across libraries, so a
    small "SQLite" function may be another library's as well, and moving it gains nothing;
  - functions that code outside SQLite and the store calls directly (such a merged body),
    and, in turn, what those call: they may run before the second module is there.
Needs the app linked with its function names (--profiling-funcs); both outputs have none.
On a failure the app's script beside it (APP.js) is removed, so that the next build links again.

wasm-split.py WASM_SPLIT WASM_OPT NM APP.wasm SECONDARY.wasm SQLITE.a STORE.a OTHER.a...
"""
import collections
import os
import re
import subprocess
import sys
import tempfile

wasm_split, wasm_opt, nm, app, secondary, sqlite_lib, store_lib = sys.argv[1:8]
other_libs = sys.argv[8:]
features = ["--enable-mutable-globals"]
# Bodies up to this size stay: a call into the second module costs about as much.
SMALL = 24


def defined_functions(library, kinds="TtW", demangled=False):
    listing = subprocess.run([nm, "--defined-only"] + (["-C"] if demangled else []) + [library],
                             capture_output=True, text=True, check=True).stdout
    names = set()
    for line in listing.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in kinds:
            names.add(parts[2])
    return names


def leb(data, i):
    result = shift = 0
    while True:
        byte = data[i]
        i += 1
        result |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return result, i


def body_sizes(path):
    """Each named function's body size, from the code section and the name section."""
    data = open(path, "rb").read()
    i, sections, imported = 8, {}, 0
    while i < len(data):
        sid = data[i]
        size, i = leb(data, i + 1)
        body = data[i:i + size]
        if sid == 0:
            n, j = leb(body, 0)
            sections["custom:" + body[j:j + n].decode("utf-8", "replace")] = body[j + n:]
        else:
            sections[sid] = body
        i += size
    imports = sections.get(2, b"")
    if imports:
        count, j = leb(imports, 0)
        for _ in range(count):
            for _ in range(2):
                n, j = leb(imports, j)
                j += n
            kind = imports[j]
            j += 1
            if kind == 0:
                _, j = leb(imports, j)
                imported += 1
            elif kind in (1, 2):
                if kind == 1:
                    j += 1
                flags = imports[j]
                _, j = leb(imports, j + 1)
                if flags & 1:
                    _, j = leb(imports, j)
            elif kind == 3:
                j += 2
    names, j, table = {}, 0, sections.get("custom:name", b"")
    while j < len(table):
        sub = table[j]
        size, j = leb(table, j + 1)
        if sub == 1:
            k = j
            count, k = leb(table, k)
            for _ in range(count):
                index, k = leb(table, k)
                n, k = leb(table, k)
                names[index] = table[k:k + n].decode("utf-8", "replace")
                k += n
        j += size
    if not names:
        fail("wasm-split.py: %s has no function names (link with --profiling-funcs)" % path)
    code = sections[10]
    count, j = leb(code, 0)
    sizes = {}
    for f in range(count):
        size, k = leb(code, j)
        sizes[names.get(imported + f, "")] = size
        j = k + size
    return sizes


def direct_calls(path):
    """caller -> callees, from binaryen's call graph of the module."""
    dot = subprocess.run([wasm_opt, path] + features + ["--print-call-graph", "-o", os.devnull],
                         capture_output=True, text=True, check=True).stdout
    unescape = lambda s: re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), s)
    calls = collections.defaultdict(set)
    for line in dot.splitlines():
        m = re.match(r'\s*"(.*)" -> "(.*)"; // call', line)
        if m:
            calls[unescape(m.group(1))].add(unescape(m.group(2)))
    return calls


def fail(message):
    # The link's output is the split's input: without it the next build links anew.
    script = os.path.splitext(app)[0] + ".js"
    if os.path.exists(script):
        os.remove(script)
    sys.exit(message)


def main():
    others = set()
    for library in other_libs:
        others |= defined_functions(library)
    sizes = body_sizes(app)
    sqlite = defined_functions(sqlite_lib)
    candidates = {n for n in sqlite - others if sizes.get(n, 0) > SMALL}
    calls = direct_calls(app)
    # The store's own functions call SQLite only once the second module is there; everything else
    # may run before.
    store = {n for n in defined_functions(store_lib, "TtW", demangled=True) if n.startswith("lv::")}
    gated = lambda name: name in store
    reached = set()
    # binaryen's own helpers (merged bodies, "byn$...") run only as their callers do.
    work = [f for f in calls if f not in sqlite and not gated(f) and not f.startswith("byn$")]
    while work:
        for callee in calls.get(work.pop(), ()):
            if callee not in reached and not gated(callee):
                reached.add(callee)
                work.append(callee)
    kept = candidates & reached
    moved = sorted(candidates - kept)

    with tempfile.TemporaryDirectory() as tmp:
        listing = os.path.join(tmp, "moved.txt")
        with open(listing, "w") as out:
            out.write("\n".join(moved) + "\n")
        primary = os.path.join(tmp, "primary.wasm")
        run = subprocess.run([wasm_split, app] + features +
                             ["--split-funcs=@" + listing, "-o1", primary, "-o2", secondary],
                             capture_output=True, text=True)
        # It names every listed function the optimiser inlined away; nothing else is news.
        said = [l for l in (run.stdout + run.stderr).splitlines() if "does not exist" not in l]
        if run.returncode != 0 or not os.path.exists(primary):
            fail("wasm-split failed:\n" + "\n".join(said))
        os.replace(primary, app)
    print("SQLite's module: %d functions, %d bytes of code (%d kept in the app)" %
          (len(moved), sum(sizes.get(n, 0) for n in moved), len(kept)))


try:
    main()
except (OSError, subprocess.CalledProcessError) as e:
    fail("wasm-split.py: %s" % e)
