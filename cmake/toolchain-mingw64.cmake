# Cross-build for 64-bit Windows with Debian's mingw-w64
# (packages g++-mingw-w64-x86-64, binutils-mingw-w64-x86-64, mingw-w64-tools):
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(ZEVIZ_MINGW_TRIPLE x86_64-w64-mingw32)
# The win32 thread variant of the compiler has no std::thread or std::mutex.
set(CMAKE_C_COMPILER ${ZEVIZ_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEVIZ_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEVIZ_MINGW_TRIPLE}-windres)

# Libraries and headers come from the mingw-w64 sysroot only; build tools (the Python that
# runs our build scripts) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZEVIZ_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No compiler runtime DLL (libgcc_s, libstdc++, libwinpthread) may be needed at run time: a
# .pyd can only count on python311.dll, msvcrt.dll and KERNEL32.dll being there.
set(_zeviz_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_zeviz_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_zeviz_static_runtime}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_zeviz_static_runtime}")
unset(_zeviz_static_runtime)
