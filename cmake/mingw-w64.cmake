# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QF_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QF_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QF_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QF_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QF_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One file a program: no mingw run-time DLLs to carry to Wine or Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Tests run under Wine.
find_program(QF_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QF_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QF_WINE64})
endif()
