# Linux on another architecture ($ENV{TORVANE_CROSS_ARCH}: aarch64 or s390x) with Debian's
# cross g++. The executables run under qemu-ARCH, which finds the target's loader and
# libraries through QEMU_LD_PREFIX=/usr/ARCH-linux-gnu (set for the build too:
# gtest_discover_tests runs the test binary). An environment variable rather than a cache
# entry, so that CMake's try-compile projects see it as well.
set(arch $ENV{TORVANE_CROSS_ARCH})
if(NOT arch)
  message(FATAL_ERROR "set TORVANE_CROSS_ARCH to the target architecture (aarch64, s390x)")
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${arch})
set(CMAKE_C_COMPILER ${arch}-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${arch}-linux-gnu-g++)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${arch}-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${arch})
