# Cross-building for 64-bit Windows with MinGW-w64 (posix threads) on Debian, against the
# toolchain that scripts/windows/setup builds: pass its folder as KVK_WIN_TOOLCHAIN (or in the
# environment). Qt's moc, uic and rcc there are Linux programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(NOT KVK_WIN_TOOLCHAIN)
    set(KVK_WIN_TOOLCHAIN "$ENV{KVK_WIN_TOOLCHAIN}")
endif()
if(NOT KVK_WIN_TOOLCHAIN)
    message(FATAL_ERROR "KVK_WIN_TOOLCHAIN is not set: run scripts/windows/setup and pass the folder it prints")
endif()
# try_compile projects see only the cache, so hand the folder on.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KVK_WIN_TOOLCHAIN)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH "${KVK_WIN_TOOLCHAIN}/qt" "${KVK_WIN_TOOLCHAIN}/deps" /usr/x86_64-w64-mingw32)
set(CMAKE_PREFIX_PATH "${KVK_WIN_TOOLCHAIN}/qt" "${KVK_WIN_TOOLCHAIN}/deps")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and helpers run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
