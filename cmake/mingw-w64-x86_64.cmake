# Cross-building the programs for 64-bit Windows with Debian's MinGW-w64
# (package g++-mingw-w64-x86-64-posix), statically linked so that each .exe
# runs on its own. Tests run under Wine, in a Wine prefix inside the build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# nlohmann-json is header-only: the host's copy (nlohmann-json3-dev) serves.
set(QBBS_JSON_HEADERS /usr/include/nlohmann CACHE PATH "Folder of nlohmann/json.hpp for the cross build")
set(QBBS_RAPIDJSON_HEADERS /usr/include/rapidjson CACHE PATH "Folder of rapidjson/reader.h for the cross build")

# Debian ships no MinGW GoogleTest; its source builds along with the tests.
set(QBBS_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree built with the tests")

# A crash must not end with status 0 through the debugger Wine would start,
# and Wine's own messages stay out of the captured output.
set(QBBS_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "Wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${QBBS_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=winedbg.exe=d wine)
