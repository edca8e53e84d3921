# The web build: the app as WebAssembly with emscripten (emcmake), on the C libraries that
# web/build-libs.sh builds into LUMIVARA_WEB_PREFIX. Writes the page to LUMIVARA_WEB_SITE.

set(LUMIVARA_WEB_PREFIX "" CACHE PATH "install prefix of the web build's C libraries")
set(LUMIVARA_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "where the page is written")
if(NOT EXISTS "${LUMIVARA_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "LUMIVARA_WEB_PREFIX must name the libraries built by web/build-libs.sh")
endif()
set(site "${LUMIVARA_WEB_SITE}")
set(web "${CMAKE_SOURCE_DIR}/web")
set(fonts_dir /usr/share/fonts/truetype/dejavu)

set(CMAKE_C_FLAGS_RELEASE "-Oz -flto")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -flto")

# One library of the prefix, with the libraries it needs after it.
function(lv_web_import name file)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${LUMIVARA_WEB_PREFIX}/lib/${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${LUMIVARA_WEB_PREFIX}/include")
  if(ARGN)
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${ARGN})
  endif()
endfunction()
lv_web_import(web_sqlite libsqlite3.a)
lv_web_import(web_freetype libfreetype.a)
lv_web_import(web_sdl2 libSDL2.a)
lv_web_import(web_sdl2_image libSDL2_image.a web_sdl2)
lv_web_import(web_sdl2_ttf libSDL2_ttf.a web_sdl2 web_freetype)

lv_library(lv_engine engine)
# nlohmann-json is header-only: Debian's headers, seen through a folder of their own so that
# nothing else of the system's include folder comes into the build.
find_path(LV_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT LV_NLOHMANN_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian package nlohmann-json3-dev)")
endif()
set(lv_nlohmann_include "${CMAKE_BINARY_DIR}/nlohmann-include")
file(MAKE_DIRECTORY "${lv_nlohmann_include}")
file(CREATE_LINK "${LV_NLOHMANN_DIR}/nlohmann" "${lv_nlohmann_include}/nlohmann" SYMBOLIC)
target_include_directories(lv_engine SYSTEM PUBLIC "${lv_nlohmann_include}")
lv_library(lv_common platform/common)
target_link_libraries(lv_common PUBLIC lv_engine)
lv_library(lv_sqlite platform/sqlite)
target_link_libraries(lv_sqlite PUBLIC lv_engine web_sqlite)
file(GLOB_RECURSE app_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
add_library(lv_app STATIC ${app_srcs})
target_include_directories(lv_app PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lv_app PUBLIC lv_engine)
target_compile_definitions(lv_app PRIVATE LUMIVARA_IOS_APP_STORE_ID="${LUMIVARA_IOS_APP_STORE_ID}")

# The SDL platform without the desktop's own pieces (fontconfig, the desktop window's loop,
# its audio: the page plays through the browser's audio graph, which decodes MP3 and Ogg
# itself), and the page's services beside it.
file(GLOB sdl_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/sdl/*.cpp
     ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
list(FILTER sdl_srcs EXCLUDE REGEX "/platform/sdl/(system_fonts|desktop_[a-z_]+|single_instance|[^/]*audio[^/]*)\\.cpp$")
add_library(lv_web STATIC ${sdl_srcs})
target_include_directories(lv_web PUBLIC ${CMAKE_SOURCE_DIR} "${LUMIVARA_WEB_PREFIX}/include/SDL2")
target_link_libraries(lv_web PUBLIC lv_common lv_sqlite web_sdl2_image web_sdl2_ttf)
target_compile_definitions(lv_web PRIVATE LUMIVARA_APP_ID="${LUMIVARA_APP_ID}")

# The page's files (web/stage.cmake): the start screen's images and the fonts the page fetches
# before the app starts, the rest packed to load after the first frame. Each sound is a file
# of length zero there, fetched from sounds/ when first played.
find_program(LV_PYFTSUBSET pyftsubset REQUIRED)
find_program(LV_BROTLI brotli REQUIRED)
find_program(LV_GZIP gzip REQUIRED)
find_program(LV_PYTHON python3 REQUIRED)
find_program(LV_ESBUILD esbuild REQUIRED)
set(LV_FILE_PACKAGER "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py")
if(NOT EXISTS "${LV_FILE_PACKAGER}")
  message(FATAL_ERROR "emscripten's file packager is missing: ${LV_FILE_PACKAGER}")
endif()
file(GLOB resources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
set(stage "${CMAKE_BINARY_DIR}/stage")
set(stage_stamp "${CMAKE_BINARY_DIR}/stage.stamp")
add_custom_command(OUTPUT ${stage_stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/resources -DSTAGE=${stage}
          -DSITE=${site} -DFONTS=${fonts_dir} -DWEB=${web} -DAPP=${CMAKE_SOURCE_DIR}/app
          -DSUBSET=${LV_PYFTSUBSET} -P ${web}/stage.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${stage_stamp}
  DEPENDS ${resources} ${web}/stage.cmake ${web}/manifest.webmanifest
          ${web}/icons/icon-32.png ${web}/icons/icon-192.png ${web}/icons/icon-512.png ${web}/icons/icon-maskable-512.png
          ${app_srcs}
  COMMENT "Staging the page's files")
add_custom_target(web_stage DEPENDS ${stage_stamp})

# The page's scripts are ES modules around web/bridge.js; esbuild bundles them into classic
# scripts: the page's part of the app's script here (linked in front of the app's code), the
# loader inline in the page and the service worker when the site is written (web/site.cmake).
file(GLOB web_scripts CONFIGURE_DEPENDS ${web}/*.js)
set(runtime_js "${CMAKE_BINARY_DIR}/scripts/runtime.js")
add_custom_command(OUTPUT ${runtime_js}
  COMMAND ${LV_ESBUILD} ${web}/runtime.js --bundle --format=iife --target=es2020
          --log-level=warning --outfile=${runtime_js}
  DEPENDS ${web_scripts}
  COMMENT "Bundling the page's part of the app's script")
add_custom_target(web_runtime DEPENDS ${runtime_js})

# Asyncify instruments only the app's own code: no function of the C libraries is ever on the
# stack while the app waits for the page (web/asyncify-remove.py).
set(lv_c_libraries SDL2 SDL2_image SDL2_ttf freetype sqlite3)
set(lv_asyncify_inputs "")
foreach(lib ${lv_c_libraries})
  list(APPEND lv_asyncify_inputs "${LUMIVARA_WEB_PREFIX}/lib/lib${lib}.a")
endforeach()
set(sysroot_libs "${EMSCRIPTEN_SYSROOT}/lib/wasm32-emscripten")
foreach(lib c dlmalloc compiler_rt)
  if(EXISTS "${sysroot_libs}/lib${lib}.a")
    list(APPEND lv_asyncify_inputs "${sysroot_libs}/lib${lib}.a")
  endif()
endforeach()
set(asyncify_remove "${CMAKE_BINARY_DIR}/asyncify-remove.json")
set(LV_NM "${EMSCRIPTEN_ROOT_PATH}/emnm")
execute_process(COMMAND ${LV_PYTHON} ${web}/asyncify-remove.py ${LV_NM} ${asyncify_remove}
                        ${lv_asyncify_inputs} RESULT_VARIABLE asyncify_status)
if(NOT asyncify_status EQUAL 0)
  message(FATAL_ERROR "web/asyncify-remove.py failed")
endif()
set(lv_web_link_options -Oz -flto -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    "-sASYNCIFY_REMOVE=@${asyncify_remove}" -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1
    -sENVIRONMENT=web -sMINIFY_HTML=0 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    "--pre-js=${runtime_js}" "--js-library=${CMAKE_SOURCE_DIR}/platform/web/density.js")

# The app is linked beside the site; web/site.cmake publishes it under hashed names.
set(app_out "${CMAKE_BINARY_DIR}/app")
add_executable(lumivara main/web_main.cpp)
add_dependencies(lumivara web_stage web_runtime)
target_link_libraries(lumivara PRIVATE lv_app lv_web)
set_target_properties(lumivara PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${app_out}")
# make would mangle the '$' of these names on a command line: they go through a file.
file(WRITE "${CMAKE_BINARY_DIR}/link-flags.rsp"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']\n")
# Linked with its functions' names, which web/wasm-split.py needs and leaves out of both modules.
target_link_options(lumivara PRIVATE
  "@${CMAKE_BINARY_DIR}/link-flags.rsp" ${lv_web_link_options} -sINITIAL_MEMORY=33554432
  --profiling-funcs)
set_property(TARGET lumivara APPEND PROPERTY LINK_DEPENDS "${runtime_js}" "${stage_stamp}"
             "${asyncify_remove}" "${CMAKE_SOURCE_DIR}/platform/web/density.js")
# SQLite's code in a module of its own, fetched after the first frame (web/wasm-split.py).
find_program(LV_WASM_SPLIT wasm-split REQUIRED)
find_program(LV_WASM_OPT wasm-opt REQUIRED)
set(lv_split_others ${lv_asyncify_inputs})
list(REMOVE_ITEM lv_split_others "${LUMIVARA_WEB_PREFIX}/lib/libsqlite3.a")
foreach(lib c++ c++abi)
  if(EXISTS "${sysroot_libs}/lib${lib}.a")
    list(APPEND lv_split_others "${sysroot_libs}/lib${lib}.a")
  endif()
endforeach()
add_custom_command(TARGET lumivara POST_BUILD
  COMMAND ${LV_PYTHON} ${web}/wasm-split.py ${LV_WASM_SPLIT} ${LV_WASM_OPT} ${LV_NM}
          ${app_out}/lumivara.wasm ${app_out}/lumivara-sqlite.wasm
          "${LUMIVARA_WEB_PREFIX}/lib/libsqlite3.a" $<TARGET_FILE:lv_sqlite> ${lv_split_others}
  COMMENT "Moving SQLite's code into a module of its own")
# The page and the service worker are written with the published names.
set(site_stamp "${CMAKE_BINARY_DIR}/site.stamp")
add_custom_command(OUTPUT ${site_stamp}
  COMMAND ${CMAKE_COMMAND} -DOUT=${app_out} -DSTAGE=${stage} -DSITE=${site} -DWEB=${web}
          -DPACKAGER=${LV_FILE_PACKAGER} -DPYTHON=${LV_PYTHON} -DBROTLI=${LV_BROTLI}
          -DGZIP=${LV_GZIP} -DESBUILD=${LV_ESBUILD} -DSCRIPTS=${CMAKE_BINARY_DIR}/scripts
          -P ${web}/site.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${site_stamp}
  DEPENDS lumivara ${stage_stamp} ${web}/index.html ${web_scripts} ${web}/site.cmake
  COMMENT "Publishing the site")
add_custom_target(web_site ALL DEPENDS ${site_stamp})

# The platform's pieces no screen uses yet, for the browser test: a page of its own beside
# the build tree, never in the site. Its sounds are the site's.
set(check_dir "${CMAKE_BINARY_DIR}/check")
add_executable(web_platform_check tests/webpage/platform_check.cpp)
target_link_libraries(web_platform_check PRIVATE lv_web)
set_target_properties(web_platform_check PROPERTIES OUTPUT_NAME platform_check SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY "${check_dir}")
target_link_options(web_platform_check PRIVATE
  "@${CMAKE_BINARY_DIR}/link-flags.rsp" ${lv_web_link_options})
set_property(TARGET web_platform_check APPEND PROPERTY LINK_DEPENDS "${runtime_js}")
add_custom_command(TARGET web_platform_check POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/tests/webpage/index.html
          ${check_dir}/index.html
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${site}/sounds ${check_dir}/sounds)
add_dependencies(web_platform_check web_stage web_runtime)
set_property(TARGET lumivara web_platform_check PROPERTY RULE_LAUNCH_LINK "${web}/link-quietly.sh")
