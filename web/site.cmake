# Writes the site after the app is linked: the packages of the resources the page loads after
# the first frame, every file the page loads under a name with its content's hash (so a host
# and the service worker may keep it for good), the page and the service worker naming them,
# and a brotli and a gzip rendering beside each compressible file for hosts that serve them.
# Run by the web build with OUT, STAGE, SITE, WEB, PACKAGER, PYTHON, BROTLI, GZIP, ESBUILD and
# SCRIPTS (where the bundled scripts are written) set.
# Files of earlier builds, and the unhashed names builds before these used.
file(GLOB old "${SITE}/*.????????.*" "${SITE}/first/*" "${SITE}/lumivara.*")
if(old)
  file(REMOVE ${old})
endif()
file(MAKE_DIRECTORY "${SITE}/first")

set(entries "")
set(hashed "")
# Copies FILE to the site as DIR/NAME.HASH.EXT and lists it under KEY (with EXTRA fields).
function(publish key file dir)
  file(MD5 "${file}" sum)
  string(SUBSTRING "${sum}" 0 8 sum)
  get_filename_component(name "${file}" NAME)
  string(REGEX REPLACE "^([^.]+)\\.(.+)$" "\\1.${sum}.\\2" published "${name}")
  if(dir)
    set(published "${dir}/${published}")
  endif()
  file(COPY_FILE "${file}" "${SITE}/${published}")
  set(published "${published}" PARENT_SCOPE)
  file(SIZE "${file}" size)
  set(entries "${entries}${sep}\"${key}\":{\"url\":\"${published}\",\"size\":${size}${ARGN}}" PARENT_SCOPE)
  set(hashed "${hashed}${sep}\"${published}\"" PARENT_SCOPE)
  # What every device loads; the renderings for 2x and 3x are kept by the page that uses them.
  if(NOT key MATCHES "@[23]x|-[23]x\\.")
    set(core "${core}${core_sep}\"${published}\"" PARENT_SCOPE)
    set(core_sep "," PARENT_SCOPE)
  endif()
  set(sep "," PARENT_SCOPE)
endfunction()

publish(lumivara.js "${OUT}/lumivara.js" "")
publish(lumivara.wasm "${OUT}/lumivara.wasm" "")
# SQLite's code, which the page fetches after the first frame (web/wasm-split.py).
if(EXISTS "${OUT}/lumivara-sqlite.wasm")
  publish(lumivara-sqlite.wasm "${OUT}/lumivara-sqlite.wasm" "")
endif()
foreach(package rest rest-2x rest-3x)
  file(GLOB contents "${STAGE}/${package}/resources/*")
  if(NOT contents)
    continue()
  endif()
  set(pkg "${STAGE}/packages")
  file(MAKE_DIRECTORY "${pkg}")
  execute_process(COMMAND "${PYTHON}" "${PACKAGER}" "${pkg}/${package}.data"
                          --preload "${STAGE}/${package}@/" "--js-output=${pkg}/${package}.js"
                          --separate-metadata --no-node
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE said)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "file_packager failed on ${package}: ${said}")
  endif()
  file(RENAME "${pkg}/${package}.js.metadata" "${pkg}/${package}.json")
  file(READ "${STAGE}/${package}.names" names)
  publish(${package}.data "${pkg}/${package}.data" "" ",\"names\":${names}")
  publish(${package}.json "${pkg}/${package}.json" "")
endforeach()
file(GLOB_RECURSE first RELATIVE "${STAGE}/first" "${STAGE}/first/*")
foreach(f ${first})
  publish("/${f}" "${STAGE}/first/${f}" first)
  string(MAKE_C_IDENTIFIER "${f}" id)
  set(url_${id} "${published}")
endforeach()

# The page's head asks for the loading screen's photo at the rendering the loader takes for
# the device's density (web/loader.js: from 1.5 the 2x, from 2.5 the 3x, else the sharpest
# one up to it).
set(LV_PRELOADS "")
set(ranges "(max-resolution: 1.49dppx)" "(min-resolution: 1.5dppx) and (max-resolution: 2.49dppx)"
    "(min-resolution: 2.5dppx)")
foreach(density 1 2 3)
  set(chosen "")
  foreach(d RANGE 1 ${density})
    set(name "resources/foto5.jpg")
    if(d GREATER 1)
      set(name "resources/foto5@${d}x.jpg")
    endif()
    string(MAKE_C_IDENTIFIER "${name}" id)
    if(DEFINED url_${id})
      set(chosen "${url_${id}}")
    endif()
  endforeach()
  math(EXPR index "${density} - 1")
  list(GET ranges ${index} range)
  if(chosen)
    string(APPEND LV_PRELOADS "<link rel=\"preload\" as=\"fetch\" crossorigin href=\"${chosen}\" media=\"${range}\">\n")
  endif()
endforeach()
string(STRIP "${LV_PRELOADS}" LV_PRELOADS)

# The loader inline in the page and the service worker, each bundled with what it must know of
# this build (its names are esbuild's defines, declared in web/globals.d.ts).
function(bundle entry out)
  execute_process(COMMAND "${ESBUILD}" "${WEB}/${entry}" --bundle --format=iife --target=es2020
                          --minify-whitespace --log-level=warning "--outfile=${out}" ${ARGN}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "esbuild failed on ${entry}")
  endif()
endfunction()
file(READ "${STAGE}/sound-versions.json" sound_versions)
file(READ "${STAGE}/session-sounds.txt" session_sounds)
# The build's name: what it publishes under hashed names and the versions of its sounds.
string(MD5 build "${hashed}${sound_versions}")
string(SUBSTRING "${build}" 0 12 build)
bundle(loader.js "${SCRIPTS}/loader.js" "--define:LUMIVARA_FILES={${entries}}"
       "--define:LUMIVARA_BUILD=\"${build}\"")
file(READ "${SCRIPTS}/loader.js" LV_LOADER)
string(STRIP "${LV_LOADER}" LV_LOADER)
configure_file("${WEB}/index.html" "${SITE}/index.html" @ONLY)
bundle(service-worker.js "${SITE}/service-worker.js"
       "--define:LUMIVARA_SERVICE_WORKER={\"build\":\"${build}\",\"appFiles\":[${core}],\"sessionSounds\":[${session_sounds}],\"hashed\":[${hashed}],\"sounds\":${sound_versions}}")

# Compressed renderings of what compresses; images and sounds are compressed already.
file(GLOB_RECURSE stale "${SITE}/*.br" "${SITE}/*.gz")
if(stale)
  file(REMOVE ${stale})
endif()
file(GLOB_RECURSE all "${SITE}/*")
foreach(f ${all})
  file(SIZE "${f}" size)
  if(size LESS 1024 OR NOT f MATCHES "\\.(html|js|wasm|data|json|ttf|webmanifest)$")
    continue()
  endif()
  execute_process(COMMAND "${BROTLI}" -f -q 11 -o "${f}.br" "${f}" RESULT_VARIABLE b)
  execute_process(COMMAND "${GZIP}" -9 -n -c "${f}" OUTPUT_FILE "${f}.gz" RESULT_VARIABLE g)
  if(NOT b EQUAL 0 OR NOT g EQUAL 0)
    message(FATAL_ERROR "compressing ${f} failed")
  endif()
endforeach()
