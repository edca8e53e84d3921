#!/bin/bash
# Builds the C libraries of the web build with emscripten from Debian's source packages at the
# versions in pins.txt, once per machine, into a cache outside the clone. Prints the install
# prefix (include/, lib/) on standard output; progress and logs go to standard error.
#
# A pin the archive no longer offers (Debian keeps only the newest version of a suite, so a
# security update drops the one before it) is built at the newest version of the same upstream
# release that the archive offers, and the script says so in one line; when it offers no
# version of that release, the script stops. The cache entry is named after what is built (the
# versions, this script, emscripten) and lists the versions in built.txt; a note per set of
# pins leads later runs to that entry without asking the archive again.
#
# The sources come through apt with a sources list of this script's own, handed to apt with -o
# options: the machine's apt configuration and package lists stay as they are.
#
# web/build-libs.sh [--resolve]: with --resolve it prints what it would build (NAME=VERSION
# lines, then "key KEY") and builds nothing. LUMIVARA_WEB_CACHE names another cache folder,
# LUMIVARA_WEB_PINS another pins file, LUMIVARA_WEB_SOURCES a sources list (deb-src lines) to
# take the sources from instead of Debian's servers.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
pins_file=${LUMIVARA_WEB_PINS:-$here/pins.txt}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
resolve_only=false
[ "${1:-}" = --resolve ] && resolve_only=true

cache_root=${LUMIVARA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumivara-web}
emcc_version=$(emcc --version 2>/dev/null | head -1 || true)
pins=$(grep -v -e '^#' -e '^[[:space:]]*$' "$pins_file")
if [ -n "${LUMIVARA_WEB_SOURCES:-}" ]; then
  sources=$(cat "$LUMIVARA_WEB_SOURCES")
else
  sources="deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main"
fi
hash16() { sha256sum | cut -c1-16; }
# What is built names the entry; the pins and where they are resolved name the note.
entry_key() { (echo "$1"; cat "$0"; echo "$emcc_version") | hash16; }
note=$cache_root/pins-$( (echo "$pins"; echo "$sources"; cat "$0"; echo "$emcc_version") | hash16)
log() { echo "web libraries: $*" >&2; }

noted() { [ -f "$note" ] && [ -f "$cache_root/$(cat "$note")/complete" ]; }
if ! $resolve_only && noted; then
  echo "$cache_root/$(cat "$note")/prefix"
  exit 0
fi

mkdir -p "$cache_root"
exec 9>"$cache_root/lock"
flock 9  # another build of the same machine finishes first
if ! $resolve_only && noted; then
  echo "$cache_root/$(cat "$note")/prefix"
  exit 0
fi

# --- What the archive offers -----------------------------------------------------------------
index=$(mktemp -d "$cache_root/index.XXXXXX")
trap 'rm -rf "$index"' EXIT
mkdir -p "$index"/{lists/partial,cache/archives/partial}
echo "$sources" >"$index/sources.list"
apt_options() {
  apt_opts=(-o "Dir::Etc::SourceList=$index/sources.list" -o "Dir::Etc::SourceParts=$index/none"
    -o "Dir::State::Lists=$index/lists" -o "Dir::Cache=$index/cache"
    -o "APT::Sandbox::User=$(id -un)" -o "Debug::NoLocking=1")
}
apt_options
log "fetching the source packages' index"
apt-get "${apt_opts[@]}" -qq update >&2

offered() { apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/{print $2}' | sort -u; }
# The pinned version when offered, else the newest offered of its upstream release (the
# version without its Debian revision); nothing when there is neither.
resolve() {
  local name=$1 pinned=$2 best="" v versions
  versions=$(offered "$name")
  if grep -qxF -- "$pinned" <<<"$versions"; then
    echo "$pinned"
    return
  fi
  for v in $versions; do
    [ "${v%-*}" = "${pinned%-*}" ] || continue
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done
  echo "$best"
}
built=""
for pin in $pins; do
  name=${pin%%=*}
  pinned=${pin#*=}
  version=$(resolve "$name" "$pinned")
  if [ -z "$version" ]; then
    log "$name $pinned is not offered, nor any other version of ${pinned%-*}; the archive" \
        "offers: $(offered "$name" | tr '\n' ' ')- pin one of them in $pins_file."
    exit 1
  fi
  [ "$version" = "$pinned" ] ||
    log "$name $pinned is no longer offered: building $version instead, the newest of ${pinned%-*} offered"
  built+="$name=$version"$'\n'
done
built=${built%$'\n'}
key=$(entry_key "$built")
if $resolve_only; then
  echo "$built"
  echo "key $key"
  exit 0
fi
dest=$cache_root/$key
if [ -f "$dest/complete" ]; then
  echo "$key" >"$note"
  echo "$dest/prefix"
  exit 0
fi

work=$cache_root/$key.partial
rm -rf "$work"
mkdir -p "$work"/{apt,src,logs,prefix/lib,prefix/include}
prefix=$work/prefix
mv "$index" "$work/apt/index"
trap - EXIT
index=$work/apt/index
apt_options

# --- Sources -------------------------------------------------------------------------------
cd "$work/src"
for pin in $built; do
  name=${pin%%=*}
  version=${pin#*=}
  log "fetching $name $version"
  # Some packages list an upstream signature (.asc) the mirror does not serve; apt then exits
  # non-zero although the files themselves arrived. Each file the .dsc lists is checked below
  # against its checksum, and the .dsc itself came with the signed index.
  apt-get "${apt_opts[@]}" -qq source --download-only "$pin" >"$work/logs/fetch-$name.log" 2>&1 || true
  dsc=$(ls "${name}_${version#*:}.dsc" 2>/dev/null) || {
    cat "$work/logs/fetch-$name.log" >&2
    log "$name $version is listed but could not be fetched; pin another version in $pins_file."
    exit 1
  }
  awk '/^Checksums-Sha256:/{on=1;next} /^[^ ]/{on=0} on&&NF==3{print $1"  "$3}' "$dsc" |
    grep -v '\.asc$' | sha256sum --quiet -c - >&2
  dpkg-source --no-check -x "$dsc" "$name" >>"$work/logs/fetch-$name.log" 2>&1
done

# --- Builds ---------------------------------------------------------------------------------
export NODE_PATH=/usr/share/nodejs  # emcc's own scripts need acorn from Debian's node modules
cflags="-O2"
# Libraries that no sound runs through are built for size: the page downloads every byte.
small_cflags="-Oz"
# CMake's try-run checks go through node; its built-in fetch breaks the old loader.
cmake_em=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
  "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch"
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix")

build_freetype() {
  # Only the modules a TrueType face takes with light hinting and anti-aliased rendering: the
  # other font drivers, hinters and renderers would only add to the page's download.
  cat >freetype/include/freetype/config/ftmodule.h <<'EOF'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
EOF
  # Nor the options the app's two fonts never meet: the app asks for light hinting, which the
  # autofitter does (the TrueType bytecode interpreter is never run); the fonts are plain
  # TrueType files (no compressed, Mac, variable, colour, SVG or bitmap fonts, no CJK or Indic
  # scripts).
  local off="USE_LZW|USE_ZLIB|MAC_FONTS|GUESSING_EMBEDDED_RFORK|INCREMENTAL|SVG|EMBEDDED_BITMAPS"
  off="$off|COLOR_LAYERS|BYTECODE_INTERPRETER|SUBPIXEL_HINTING|GX_VAR_SUPPORT|BDF|CJK|INDIC"
  sed -i -E "s@^#define ((FT|TT|AF)_CONFIG_OPTION_($off))\\b.*\$@/* & */@" \
    freetype/include/freetype/config/ftoption.h
  emcmake cmake -S freetype -B freetype/b "${cmake_em[@]}" -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DCMAKE_C_FLAGS_RELEASE="$small_cflags -DNDEBUG"
  cmake --build freetype/b -j "$jobs"
  cmake --install freetype/b
}

build_sqlite() {
  cd sqlite3
  # Without the parts no statement of the app uses: JSON, shared cache, progress callbacks,
  # declared types, deprecated calls; and the SQL the app never writes (triggers, views, window
  # functions, common table expressions, compound selects, ALTER, ANALYZE, REINDEX, EXPLAIN,
  # generated columns, foreign keys, virtual tables, TEMP tables), the
  # interfaces it never calls (authoriser, tracing, incremental blobs, get_table, complete,
  # deserialize, UTF-16, loadable extensions) and the write-ahead log (the page's files are
  # never in WAL mode). What the store relies on stays: upsert, subqueries, CAST, CHECK,
  # AUTOINCREMENT, ATTACH, VACUUM, integrity_check, table_info, page_size, synchronous; and the
  # date functions, whose stand-ins without them would bring in the C library's strftime.
  local omit=(LOAD_EXTENSION JSON SHARED_CACHE PROGRESS_CALLBACK DECLTYPE DEPRECATED
    ALTERTABLE ANALYZE AUTHORIZATION AUTOMATIC_INDEX BETWEEN_OPTIMIZATION BLOB_LITERAL
    CASE_SENSITIVE_LIKE_PRAGMA COMPILEOPTION_DIAGS COMPLETE COMPOUND_SELECT CTE DESERIALIZE
    EXPLAIN FLAG_PRAGMAS FOREIGN_KEY GENERATED_COLUMNS GET_TABLE INCRBLOB
    INTROSPECTION_PRAGMAS LIKE_OPTIMIZATION LOCALTIME OR_OPTIMIZATION QUICKBALANCE REINDEX
    SCHEMA_VERSION_PRAGMAS TCL_VARIABLE TEMPDB TRACE TRIGGER TRUNCATE_OPTIMIZATION UTF16 VIEW
    VIRTUALTABLE WAL WINDOWFUNC XFER_OPT)
  local options="-DSQLITE_UNTESTABLE ${omit[*]/#/-DSQLITE_OMIT_}"
  # OMIT options change the grammar and the keywords: the amalgamation is generated with them
  # (lemon and mkkeywordhash take OPTS), with the host's compiler and tclsh, then compiled with
  # emcc with the same options.
  ./configure >/dev/null
  make sqlite3.c OPTS="$options"
  emcc $small_cflags -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_MAX_EXPR_DEPTH=0 \
    $options -c sqlite3.c -o sqlite3.o
  emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$prefix/include/"
}

build_sdl() {
  # Only the subsystems the app uses: no joysticks, haptics, sensors or power reports; and no
  # YUV formats, run-length encoded surfaces or the generated blitters for modulated and
  # scaled blits (the software renderer, kept as a fallback, blits through the generic one).
  emcmake cmake -S libsdl2 -B libsdl2/b "${cmake_em[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF -DSDL_CCACHE=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DCMAKE_C_FLAGS_RELEASE="$small_cflags -DNDEBUG -DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_AUTO=0"
  cmake --build libsdl2/b -j "$jobs"
  cmake --install libsdl2/b
}

# The two SDL companions are a handful of files each: compiled directly, with the formats the
# app uses (PNG and JPEG through stb_image; FreeType without optional codecs).
build_sdl_image() {
  cd libsdl2-image
  local objs=()
  for f in IMG.c IMG_stb.c IMG_png.c IMG_jpg.c; do
    emcc $cflags -DUSE_STBIMAGE -DLOAD_PNG -DLOAD_JPG -I"$prefix/include/SDL2" -c $f -o ${f%.c}.o
    objs+=(${f%.c}.o)
  done
  for f in IMG_*.c; do
    case $f in IMG_stb.c | IMG_png.c | IMG_jpg.c | IMG_WIC.c | IMG_ImageIO.m) continue ;; esac
    emcc $cflags -I"$prefix/include/SDL2" -c $f -o ${f%.c}.o
    objs+=(${f%.c}.o)
  done
  emar rcs "$prefix/lib/libSDL2_image.a" "${objs[@]}"
  cp SDL_image.h "$prefix/include/SDL2/"
}

build_sdl_ttf() {
  cd libsdl2-ttf
  emcc $cflags -I"$prefix/include/SDL2" -I"$prefix/include/freetype2" -c SDL_ttf.c -o SDL_ttf.o
  emar rcs "$prefix/lib/libSDL2_ttf.a" SDL_ttf.o
  cp SDL_ttf.h "$prefix/include/SDL2/"
}

step() {
  local name=$1
  shift
  log "building $name"
  local start=$SECONDS
  if ! (set -e; "$@") >"$work/logs/$name.log" 2>&1; then
    tail -40 "$work/logs/$name.log" >&2
    log "$name failed; the whole log is $work/logs/$name.log"
    return 1
  fi
  log "built $name in $((SECONDS - start)) s"
}

# SDL's configuration runs one check at a time and takes longest: the others build beside it.
(step sdl2 build_sdl && step sdl2-image build_sdl_image) &
sdl_pid=$!
(step freetype build_freetype) &
ft_pid=$!
(step sqlite build_sqlite) &
sq_pid=$!
status=0
for pid in $ft_pid $sq_pid $sdl_pid; do wait $pid || status=1; done
[ $status = 0 ] && step sdl2-ttf build_sdl_ttf || status=1
if [ $status != 0 ]; then
  log "failed; sources and logs are kept in $work"
  exit 1
fi

# What was built, beside it.
echo "$built" >"$work/built.txt"
rm -rf "$dest"
mv "$work" "$dest"
rm -rf "$dest/src" "$dest/apt/index/cache"
touch "$dest/complete"
echo "$key" >"$note"
log "done: $dest/prefix ($(echo $built))"
echo "$dest/prefix"
