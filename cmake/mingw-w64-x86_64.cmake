# Cross-builds the Windows host and its tests with MinGW-w64 (posix threads,
# so std::thread and std::mutex work) from a Debian machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNWICK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNWICK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNWICK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNWICK_MINGW_PREFIX}-windres)

# Libraries and headers come from the MinGW sysroot only; build tools from
# the machine itself.
# TARNWICK_MINGW_ROOTS adds cross-built libraries (the Windows dependencies,
# Qt for Windows) as further roots; it is also read from the environment so
# that toolchain files chained to this one (Qt's) see it.
if(NOT DEFINED TARNWICK_MINGW_ROOTS)
  set(TARNWICK_MINGW_ROOTS "$ENV{TARNWICK_MINGW_ROOTS}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNWICK_MINGW_ROOTS)
set(CMAKE_FIND_ROOT_PATH /usr/${TARNWICK_MINGW_PREFIX} ${TARNWICK_MINGW_ROOTS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
