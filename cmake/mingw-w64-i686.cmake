# Cross-compiles the 32-bit Windows program with mingw-w64; tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
# The -posix compilers: GoogleTest needs their std::mutex. handover.exe links
# no runtime at all (handover/CMakeLists.txt), so their winpthreads never
# reaches it, and the thread model makes no difference to it.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Programs run under Wine in the build tree's own prefix (cmake/wine-run), never the user's.
find_program(HANDOVER_WINE NAMES wine)
if(HANDOVER_WINE)
  set(HANDOVER_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine/prefix)
  # Every program gets a console, as when run from a console window on Windows.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${HANDOVER_WINE_PREFIX} --console)
endif()
