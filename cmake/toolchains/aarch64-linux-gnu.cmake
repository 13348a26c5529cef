# Linux aarch64 with Debian's g++-aarch64-linux-gnu; the executables run
# under qemu-aarch64 user emulation, so ctest works as on the host.
# GoogleTest comes from tools/install_deps.sh linux-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(MORVENDA_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${MORVENDA_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${MORVENDA_CROSS_TRIPLE}-g++)

set(MORVENDA_CROSS_NAME linux-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross_target.cmake)

# The target's loader and libraries come from the cross toolchain's folder.
# MORVENDA_QEMU_CPU picks the emulated processor (e.g. max); qemu's default
# otherwise.
set(MORVENDA_QEMU_CPU "" CACHE STRING "qemu-aarch64 -cpu value (empty: qemu's default)")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${MORVENDA_CROSS_TRIPLE})
if(MORVENDA_QEMU_CPU)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu ${MORVENDA_QEMU_CPU})
endif()

# The note that GCC 10 changed how some structures of doubles are passed on
# aarch64 concerns code built by older compilers only.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
