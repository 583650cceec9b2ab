# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which std::thread and std::mutex need with GCC 12):
#   cmake -S native -B build/windows --toolchain cmake/mingw-w64-x86_64.cmake
# (a relative path is looked up in the build folder, then in native/).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORVEL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORVEL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVEL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVEL_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained programs: no libstdc++, libgcc or winpthread DLLs to carry.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest runs the cross-built programs through wine with address space
# randomisation off (setarch -R; the processes a test starts inherit it).
# Debian's wine loader is not position-independent and comes without the
# preloader that reserves the fixed addresses of a Windows process, so where
# the kernel places a program's heap anywhere within a gigabyte of it, about
# one start in 4,500 finds its heap over the shared user data page and ends
# before it runs: CreateProcess fails with error 1359.
find_program(QUORVEL_WINE NAMES wine64 wine)
find_program(QUORVEL_SETARCH setarch)
if(QUORVEL_WINE AND QUORVEL_SETARCH)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_SETARCH} -R ${QUORVEL_WINE})
elseif(QUORVEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_WINE})
endif()
