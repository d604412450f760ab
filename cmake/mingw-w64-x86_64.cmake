# Cross-building for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64-posix): the
# POSIX thread model, for std::thread. Programs are linked statically, so they need no DLLs
# beyond Windows' own, and run under Wine when it is installed (tests, discovery).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CME_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${CME_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CME_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CME_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CME_MINGW_TRIPLE})
# Prefixes of other libraries built for the target (Qt): searched as the MinGW root is.
list(APPEND CMAKE_FIND_ROOT_PATH ${CME_TARGET_PREFIXES})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CME_TARGET_PREFIXES)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(CME_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
if(CME_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CME_WINE})
endif()
